#include "erp_messages.h"

#include <cctype>
#include <cstring>

namespace {

const char *const kDuplicate = "Registro duplicado: já existe um registro com esta chave.";
const char *const kParentMissing = "Registro relacionado não encontrado: o código informado não existe no cadastro.";
const char *const kChildExists = "O registro não pode ser excluído ou alterado porque é usado por outros registros.";
const char *const kReference = "Violação de integridade: o registro faz referência a um cadastro inexistente "
                               "ou é usado por outros registros.";
const char *const kNotNull = "Campo obrigatório não informado.";
const char *const kCheck = "Valor não permitido para o campo.";
const char *const kConnection = "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.";
const char *const kLocked = "O registro está bloqueado por outro usuário. Aguarde e tente novamente.";
const char *const kPermission = "Usuário sem permissão para esta operação no banco de dados.";
const char *const kAccess = "Não foi possível acessar o banco de dados.";

bool containsNoCase(const char *hay, const char *needle)
{
    const size_t n = std::strlen(needle);
    if (n == 0)
        return true;
    for (const char *p = hay; *p; ++p) {
        size_t i = 0;
        while (i < n && p[i] &&
               std::tolower(static_cast<unsigned char>(p[i])) == std::tolower(static_cast<unsigned char>(needle[i])))
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

} // namespace

extern "C" const ErpMessageRule erp_message_rules[] = {
    // The engines' own codes come first: the module's raw texts carry them in
    // front of the message ("SQLSTATE 23505: ...", "SQLITE 19/2067: ..."), so
    // that a server answering in another language still gets its readable
    // text. PostgreSQL's foreign-key code covers both sides; its English
    // texts tell them apart, so those two fragments are tried before it.
    {"SQLSTATE 23505:", kDuplicate},
    {"update or delete on table", kChildExists},
    {"insert or update on table", kParentMissing},
    {"SQLSTATE 23503:", kReference},
    {"SQLSTATE 23502:", kNotNull},
    {"SQLSTATE 23514:", kCheck},
    {"SQLSTATE 08", kConnection}, // the whole connection-exception class
    {"SQLSTATE 57P01:", kConnection},
    {"SQLSTATE 57P02:", kConnection},
    {"SQLSTATE 57P03:", kConnection},
    {"SQLSTATE 40P01:", kLocked}, // deadlock
    {"SQLSTATE 55P03:", kLocked}, // lock not available
    {"SQLSTATE 42501:", kPermission},
    // SQLite: "SQLITE <primary>/<extended>:"; a primary code alone covers
    // every extended code of its kind.
    {"SQLITE 19/2067:", kDuplicate}, // SQLITE_CONSTRAINT_UNIQUE
    {"SQLITE 19/1555:", kDuplicate}, // SQLITE_CONSTRAINT_PRIMARYKEY
    {"SQLITE 19/787:", kReference},  // SQLITE_CONSTRAINT_FOREIGNKEY
    {"SQLITE 19/1299:", kNotNull},   // SQLITE_CONSTRAINT_NOTNULL
    {"SQLITE 19/275:", kCheck},      // SQLITE_CONSTRAINT_CHECK
    {"SQLITE 5/", kLocked},          // SQLITE_BUSY
    {"SQLITE 6/", kLocked},          // SQLITE_LOCKED
    {"SQLITE 8/", kPermission},      // SQLITE_READONLY
    {"SQLITE 23/", kPermission},     // SQLITE_AUTH
    {"SQLITE 14/", kAccess},         // SQLITE_CANTOPEN
    {"SQLITE 10/", kAccess},         // SQLITE_IOERR
    {"SQLITE 11/", kAccess},         // SQLITE_CORRUPT
    {"SQLITE 26/", kAccess},         // SQLITE_NOTADB
    // English fragments of the engines' texts, for raw texts without a code
    // unique and primary keys
    {"UNIQUE constraint failed", kDuplicate},            // SQLite
    {"duplicate key value violates unique", kDuplicate}, // PostgreSQL
    {"ORA-00001", kDuplicate},
    // foreign keys: PostgreSQL and Oracle tell both sides apart, SQLite does not
    {"update or delete on table", kChildExists},
    {"ORA-02292", kChildExists},
    {"insert or update on table", kParentMissing},
    {"ORA-02291", kParentMissing},
    {"FOREIGN KEY constraint failed", kReference},
    {"violates foreign key constraint", kReference},
    // mandatory columns and checks
    {"NOT NULL constraint failed", kNotNull},
    {"violates not-null constraint", kNotNull},
    {"ORA-01400", kNotNull},
    {"CHECK constraint failed", kCheck},
    {"violates check constraint", kCheck},
    {"ORA-02290", kCheck},
    // lost or refused connections
    {"server closed the connection unexpectedly", kConnection},
    {"no connection to the server", kConnection},
    {"terminating connection", kConnection},
    {"connection to server", kConnection},
    {"could not connect to server", kConnection},
    {"could not receive data from server", kConnection},
    {"could not send data to server", kConnection},
    {"ORA-03113", kConnection},
    {"ORA-03114", kConnection},
    {"ORA-03135", kConnection},
    // locks
    {"database is locked", kLocked},
    {"database table is locked", kLocked},
    {"deadlock detected", kLocked},
    {"could not obtain lock", kLocked},
    {"canceling statement due to lock timeout", kLocked},
    {"ORA-00054", kLocked},
    {"ORA-00060", kLocked},
    // permissions and access
    {"permission denied", kPermission},
    {"attempt to write a readonly database", kPermission},
    {"ORA-01031", kPermission},
    {"unable to open database file", kAccess},
    {"disk I/O error", kAccess},
    {"database disk image is malformed", kAccess},
    {nullptr, nullptr},
};

extern "C" const char *erp_message_for(const char *raw)
{
    if (!raw)
        return nullptr;
    for (const ErpMessageRule *r = erp_message_rules; r->fragment; ++r)
        if (containsNoCase(raw, r->fragment))
            return r->message;
    return nullptr;
}
