/* The substitute ERP database on SQLite: opening a database with its ERP
 * schemas attached, and the ERP routines registered on a connection.
 * Plain C API over sqlite3 so that the module, the demo host and the tools can
 * share it. */
#ifndef ERP_SQLITE_H
#define ERP_SQLITE_H

#include <sqlite3.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens (creating when asked) the ERP database whose main file is `path`:
 * attaches the schemas kelmo, kelmo_fis, kelmo_ven, kelmo_pec, kelmo_pcp,
 * kelmo_mat and kelmo_fin from the files beside it, and registers the ERP
 * routines. `user` is the database login name of the session (the value of
 * {user}); NULL means "KELMO". Returns SQLITE_OK or an error code; on error
 * *errmsg (when not NULL) gets a sqlite3_malloc'ed message. */
int erp_sqlite_open(const char *path, const char *user, int create, sqlite3 **db, char **errmsg);

/* Registers the ERP routines on a connection someone else opened (idempotent;
 * a function of the same name and argument count is replaced) and creates the
 * session's state and work tables when missing. State such as the session's
 * current company lives in the connection. */
int erp_sqlite_register_routines(sqlite3 *db);

/* Prepares a connection that another program opened and handed over: creates
 * the session's state and work tables when missing and registers only the
 * routines the connection lacks (a function that the connection already has
 * under the same name and argument count is kept as it is). */
int erp_sqlite_prepare_adopted(sqlite3 *db);

/* Makes a connection opened on the ERP's main file (sqlite3_open_v2, as the
 * module's own login does) an ERP session: attaches the schema files beside
 * the main file, turns foreign keys on, registers the routines and sets the
 * session's login name (NULL: "KELMO"). On error *errmsg (when not NULL) gets
 * a sqlite3_malloc'ed message. */
int erp_sqlite_prepare_own(sqlite3 *db, const char *user, char **errmsg);

/* The routines registered (SQLite names; Oracle KELMO.PKG_KELMO.GET_EMPRESA is
 * kelmo_pkg_kelmo_get_empresa). Procedures return 0 so that SELECT can call them.
 *
 *   kelmo_user()                    login name of the session: the `user` given
 *                                   to erp_sqlite_open, or "KELMO" ({user})
 *   kelmo_permissao_empresa(code)   1 when kelmo.usuario_empresa has a row for the
 *                                   session's user (case-insensitive) and code, else 0
 *   kelmo_pkg_kelmo_set_empresa(code), kelmo_pkg_kelmo_get_empresa()
 *                                   current company of the connection (NULL until set)
 *   kelmo_set_nls_parameters()      nothing to do on SQLite
 *   kelmo_pkg_erro_mensagem_erro(raw)  readable Portuguese text for a raw engine
 *                                   error (erp_messages.h), else raw itself
 *   kelmo_fis_pkg_inconsistencia_contabil_adiciona_inconsistencia(
 *       codigo_empresa, data, chave, especie, documento, descricao_erro)
 *                                   keeps one inconsistency pending in the session
 *   kelmo_fis_pkg_inconsistencia_contabil_grava_inconsistencia()
 *                                   inserts the pending ones into
 *                                   kelmo_fis.inconsistencia_contabilizacao
 *   kelmo_fis_pkg_inconsistencia_contabil_zera_inconsistencia()
 *                                   forgets the pending ones
 *   kelmo_fis_pkg_inconsistencia_contabil_erro_contabil(text)
 *                                   fails with "CTB_ONLINE: " followed by text
 *
 * Session state is kept in the TEMP tables erp_sessao and
 * erp_inconsistencia_pendente of the connection. The work tables private to a
 * session are TEMP tables too: temp.clausula_in, temp.kelmo_session and
 * temp.mapa_sif_ded063_tmp (what KELMO.CLAUSULA_IN, KELMO.KELMO_SESSION and
 * KELMO_VEN.MAPA_SIF_DED063_TMP are in the module's statements). */

/* Changes the session's login name on an open connection ("log in as"). */
int erp_sqlite_set_user(sqlite3 *db, const char *user);

/* i-th ERP schema name (0..6: kelmo, kelmo_fis, kelmo_ven, kelmo_pec, kelmo_pcp,
 * kelmo_mat, kelmo_fin), NULL past the end. */
const char *erp_sqlite_schema_names(int i);

/* File holding `schema` for the main file `path`: "dir/demo.db" gives
 * "dir/demo.kelmo.db" (the main file's last extension replaced); ":memory:" or
 * NULL gives ":memory:". The result is sqlite3_malloc'ed (sqlite3_free it). */
char *erp_sqlite_schema_file(const char *path, const char *schema);

#ifdef __cplusplus
}
#endif

#endif
