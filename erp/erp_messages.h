/* Readable Portuguese messages for raw database error texts.
 * One table serves both engines: the SQLite routine reads it directly and the
 * PostgreSQL function kelmo.pkg_erro_mensagem_erro is generated from it. */
#ifndef ERP_MESSAGES_H
#define ERP_MESSAGES_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ErpMessageRule {
    const char *fragment; /* matched case-insensitively anywhere in the raw text */
    const char *message;  /* readable text, UTF-8 */
} ErpMessageRule;

/* Rules in the order they are tried; the list ends with a {NULL, NULL} entry. */
extern const ErpMessageRule erp_message_rules[];

/* The readable text for `raw`: the first rule whose fragment occurs in it, or
 * NULL when no rule applies (the caller then shows the raw text). */
const char *erp_message_for(const char *raw);

#ifdef __cplusplus
}
#endif

#endif
