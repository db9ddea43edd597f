// The ERP database on SQLite: one main file plus one attached file per ERP
// schema, and the ERP's routines as functions registered on the connection.
// Session state (login name, current company, pending accounting
// inconsistencies) lives in TEMP tables of the connection, so every piece of
// code that registers the routines on the same handle sees the same state.
#include "erp_sqlite.h"
#include "erp_messages.h"

#include <cstring>
#include <map>
#include <string>

namespace {

const char *const kSchemas[] = {"kelmo", "kelmo_fis", "kelmo_ven", "kelmo_pec", "kelmo_pcp", "kelmo_mat", "kelmo_fin"};

// Session state of the routines, and the work tables private to the session
// (KELMO.CLAUSULA_IN, KELMO.KELMO_SESSION, KELMO_VEN.MAPA_SIF_DED063_TMP,
// which the module reaches as temp.<name>). TEMP tables belong to one
// connection and vanish when it closes.
const char *const kStateDdl = "CREATE TEMP TABLE IF NOT EXISTS erp_sessao ("
                              " nome TEXT PRIMARY KEY, c_valor TEXT, n_valor REAL);"
                              "CREATE TEMP TABLE IF NOT EXISTS erp_inconsistencia_pendente ("
                              " codigo_empresa INTEGER, data TEXT, chave INTEGER, especie TEXT,"
                              " documento TEXT, descricao_erro TEXT);"
                              "CREATE TEMP TABLE IF NOT EXISTS clausula_in ("
                              " chave INTEGER NOT NULL, numero NUMERIC, data TEXT, caracter TEXT);"
                              "CREATE INDEX IF NOT EXISTS temp.ix_clausula_in_chave ON clausula_in (chave);"
                              "CREATE TEMP TABLE IF NOT EXISTS kelmo_session ("
                              " name TEXT NOT NULL, c_value TEXT, n_value NUMERIC);"
                              "CREATE TEMP TABLE IF NOT EXISTS mapa_sif_ded063_tmp ("
                              " data DATE, id_categoria_sif NUMERIC, descricao TEXT, codigo_inspecao NUMERIC,"
                              " descricao_sif TEXT, comestivel TEXT, peso NUMERIC);";

void setError(char **errmsg, const std::string &text)
{
    if (errmsg)
        *errmsg = sqlite3_mprintf("%s", text.c_str());
}

bool isMemoryPath(const char *path)
{
    return path == nullptr || *path == '\0' || std::strcmp(path, ":memory:") == 0;
}

// "dir/demo.db" -> "dir/demo.kelmo.db"; "dir/demo" -> "dir/demo.kelmo.db".
std::string schemaFile(const std::string &mainPath, const char *schema)
{
    std::string base = mainPath;
    const size_t slash = base.find_last_of("/\\");
    const size_t dot = base.find_last_of('.');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // "demo.db" loses ".db"; a name that only starts with a dot keeps it
    if (dot != std::string::npos && dot > nameStart)
        base.erase(dot);
    return base + "." + schema + ".db";
}

// Runs one statement with up to two text/real arguments on the function's
// connection; returns the SQLite result code and reports errors on ctx.
int runOnContext(sqlite3_context *ctx, const char *sql, int nArgs, sqlite3_value **args)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return rc;
    }
    for (int i = 0; i < nArgs; ++i)
        sqlite3_bind_value(st, i + 1, args[i]);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        sqlite3_finalize(st);
        return rc;
    }
    sqlite3_finalize(st);
    return SQLITE_OK;
}

// The login name of the session (the value erp_sqlite_open was given).
std::string sessionUser(sqlite3 *db)
{
    std::string user = "KELMO";
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT c_valor FROM temp.erp_sessao WHERE nome = 'USER'", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        user = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return user;
}

// Statements call the user and permission routines once per row, so their
// answers are kept while nothing they come from can have changed. The user
// lives in a TEMP table that only this connection writes: any write of the
// connection drops it. The grants live in the kelmo file, which other
// connections may change between two read transactions: answers are only
// reused inside one read transaction on that file (whose data version then
// tells whether anything changed since they were given). A cache is owned by
// one registration of one function and dies with it.
struct Answers {
    bool userValid = false;
    sqlite3_int64 userChanges = 0;
    std::string user;

    bool grantsValid = false;
    sqlite3_int64 grantsChanges = 0;
    unsigned int kelmoVersion = 0;
    std::map<double, int> permission;

    static unsigned int dataVersion(sqlite3 *db)
    {
        unsigned int version = 0;
        if (sqlite3_file_control(db, "kelmo", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
            version = 0;
        return version;
    }

    const std::string &sessionUserOf(sqlite3 *db)
    {
        const sqlite3_int64 changes = sqlite3_total_changes64(db);
        if (!userValid || changes != userChanges) {
            user = sessionUser(db);
            userChanges = changes;
            userValid = true;
        }
        return user;
    }

    // Forgets the permissions unless this read transaction on kelmo already
    // gave them and nothing was written since.
    void checkGrants(sqlite3 *db)
    {
        const bool reading = sqlite3_txn_state(db, "kelmo") != SQLITE_TXN_NONE;
        if (!reading || !grantsValid || sqlite3_total_changes64(db) != grantsChanges ||
            dataVersion(db) != kelmoVersion) {
            permission.clear();
            grantsValid = false;
        }
    }

    // Called after a lookup, which holds a read transaction on kelmo for as
    // long as the calling statement runs.
    void grantsRead(sqlite3 *db)
    {
        grantsValid = true;
        grantsChanges = sqlite3_total_changes64(db);
        kelmoVersion = dataVersion(db);
    }
};

void destroyAnswers(void *p)
{
    delete static_cast<Answers *>(p);
}

void fnUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    auto *answers = static_cast<Answers *>(sqlite3_user_data(ctx));
    const std::string &user = answers->sessionUserOf(sqlite3_context_db_handle(ctx));
    sqlite3_result_text(ctx, user.c_str(), -1, SQLITE_TRANSIENT);
}

void fnPermissaoEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    auto *answers = static_cast<Answers *>(sqlite3_user_data(ctx));
    answers->checkGrants(db);
    const double company = sqlite3_value_double(argv[0]);
    if (auto it = answers->permission.find(company); it != answers->permission.end()) {
        sqlite3_result_int(ctx, it->second);
        return;
    }
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "SELECT 1 FROM kelmo.usuario_empresa"
                                " WHERE upper(usuario) = upper(?1) AND codigo_empresa = ?2",
                                -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return;
    }
    const std::string user = answers->sessionUserOf(db);
    sqlite3_bind_text(st, 1, user.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 2, company);
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        const int allowed = rc == SQLITE_ROW ? 1 : 0;
        sqlite3_finalize(st);
        st = nullptr;
        if (!answers->grantsValid)
            answers->grantsRead(db);
        answers->permission.emplace(company, allowed);
        sqlite3_result_int(ctx, allowed);
    } else {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
    }
    sqlite3_finalize(st);
}

void fnSetEmpresa(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (runOnContext(ctx, "INSERT OR REPLACE INTO temp.erp_sessao (nome, n_valor) VALUES ('EMPRESA', ?1)", argc,
                     argv) == SQLITE_OK)
        sqlite3_result_int(ctx, 0);
}

void fnGetEmpresa(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT n_valor FROM temp.erp_sessao WHERE nome = 'EMPRESA'", -1, &st, nullptr) !=
        SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return;
    }
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
        const double v = sqlite3_column_double(st, 0);
        if (v == static_cast<double>(static_cast<sqlite3_int64>(v)))
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
        else
            sqlite3_result_double(ctx, v);
    } else {
        sqlite3_result_null(ctx);
    }
    sqlite3_finalize(st);
}

// Nothing to set: SQLite has no national-language session parameters.
void fnSetNls(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int(ctx, 0);
}

void fnMensagemErro(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const char *raw = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!raw) {
        sqlite3_result_null(ctx);
        return;
    }
    const char *msg = erp_message_for(raw);
    sqlite3_result_text(ctx, msg ? msg : raw, -1, SQLITE_TRANSIENT);
}

void fnGravaInconsistencia(sqlite3_context *ctx, int, sqlite3_value **)
{
    if (runOnContext(ctx,
                     "INSERT INTO kelmo_fis.inconsistencia_contabilizacao"
                     " (codigo_empresa, data, chave, especie, documento, descricao_erro)"
                     " SELECT codigo_empresa, data, chave, especie, documento, descricao_erro"
                     " FROM temp.erp_inconsistencia_pendente ORDER BY rowid",
                     0, nullptr) == SQLITE_OK)
        sqlite3_result_int(ctx, 0);
}

void fnZeraInconsistencia(sqlite3_context *ctx, int, sqlite3_value **)
{
    if (runOnContext(ctx, "DELETE FROM temp.erp_inconsistencia_pendente", 0, nullptr) == SQLITE_OK)
        sqlite3_result_int(ctx, 0);
}

// What the online accounting does when it finds a problem: keeps it in the
// session until grava_inconsistencia records it.
void fnAdicionaInconsistencia(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (runOnContext(ctx,
                     "INSERT INTO temp.erp_inconsistencia_pendente"
                     " (codigo_empresa, data, chave, especie, documento, descricao_erro)"
                     " VALUES (?1, CASE WHEN length(?2) = 10 THEN ?2 || ' 00:00:00' ELSE ?2 END,"
                     " ?3, ?4, ?5, ?6)",
                     argc, argv) == SQLITE_OK)
        sqlite3_result_int(ctx, 0);
}

// The error the online accounting raises after adding inconsistencies.
void fnErroContabil(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    std::string msg = "CTB_ONLINE: ";
    msg += text ? text : "inconsistência na contabilização";
    sqlite3_result_error(ctx, msg.c_str(), -1);
}

struct Routine {
    const char *name;
    int nArg;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
    bool cached = false; // gets an Answers of its own
};

const Routine kRoutines[] = {
    {"kelmo_user", 0, fnUser, true},
    {"kelmo_permissao_empresa", 1, fnPermissaoEmpresa, true},
    {"kelmo_pkg_kelmo_set_empresa", 1, fnSetEmpresa},
    {"kelmo_pkg_kelmo_get_empresa", 0, fnGetEmpresa},
    {"kelmo_set_nls_parameters", 0, fnSetNls},
    {"kelmo_pkg_erro_mensagem_erro", 1, fnMensagemErro},
    {"kelmo_fis_pkg_inconsistencia_contabil_grava_inconsistencia", 0, fnGravaInconsistencia},
    {"kelmo_fis_pkg_inconsistencia_contabil_zera_inconsistencia", 0, fnZeraInconsistencia},
    {"kelmo_fis_pkg_inconsistencia_contabil_adiciona_inconsistencia", 6, fnAdicionaInconsistencia},
    {"kelmo_fis_pkg_inconsistencia_contabil_erro_contabil", 1, fnErroContabil},
};

int setUser(sqlite3 *db, const char *user)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO temp.erp_sessao (nome, c_valor) VALUES ('USER', ?1)", -1,
                                &st, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_bind_text(st, 1, user ? user : "KELMO", -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Whether the connection already has a function of that name taking nArg
// arguments (a function is resolved when a statement is compiled).
bool hasFunction(sqlite3 *db, const char *name, int nArg)
{
    std::string sql = std::string("SELECT ") + name + "(";
    for (int i = 0; i < nArg; ++i)
        sql += i ? ",?" : "?";
    sql += ")";
    sqlite3_stmt *st = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
}

int registerRoutines(sqlite3 *db, bool keepExisting)
{
    if (!db)
        return SQLITE_MISUSE;
    int rc = sqlite3_exec(db, kStateDdl, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    for (const Routine &r : kRoutines) {
        if (keepExisting && hasFunction(db, r.name, r.nArg))
            continue;
        if (r.cached)
            rc = sqlite3_create_function_v2(db, r.name, r.nArg, SQLITE_UTF8, new Answers, r.fn, nullptr, nullptr,
                                            destroyAnswers);
        else
            rc = sqlite3_create_function_v2(db, r.name, r.nArg, SQLITE_UTF8, nullptr, r.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

} // namespace

extern "C" int erp_sqlite_register_routines(sqlite3 *db)
{
    return registerRoutines(db, false);
}

extern "C" int erp_sqlite_prepare_adopted(sqlite3 *db)
{
    return registerRoutines(db, true);
}

extern "C" int erp_sqlite_prepare_own(sqlite3 *db, const char *user, char **errmsg)
{
    if (errmsg)
        *errmsg = nullptr;
    if (!db)
        return SQLITE_MISUSE;
    const char *mainFile = sqlite3_db_filename(db, "main");
    const bool memory = isMemoryPath(mainFile);
    // SQLite reads the main file only when first asked to: read it now, so
    // that a damaged main file is reported under its own name rather than
    // under the name of the first schema file attached.
    if (sqlite3_exec(db, "SELECT count(*) FROM main.sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int code = sqlite3_errcode(db);
        setError(errmsg, std::string("cannot open ") + (memory ? ":memory:" : mainFile) + ": " + sqlite3_errmsg(db));
        return code == SQLITE_OK ? SQLITE_ERROR : code;
    }
    for (const char *schema : kSchemas) {
        const std::string file = memory ? std::string(":memory:") : schemaFile(mainFile, schema);
        sqlite3_stmt *st = nullptr;
        const std::string sql = std::string("ATTACH DATABASE ?1 AS ") + schema;
        int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(st, 1, file.c_str(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_OK) {
            setError(errmsg, "cannot attach " + file + ": " + sqlite3_errmsg(db));
            return rc;
        }
    }
    int rc = sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = erp_sqlite_register_routines(db);
    if (rc == SQLITE_OK)
        rc = setUser(db, user);
    if (rc != SQLITE_OK)
        setError(errmsg, std::string("cannot prepare the ERP session: ") + sqlite3_errmsg(db));
    return rc;
}

extern "C" int erp_sqlite_open(const char *path, const char *user, int create, sqlite3 **out, char **errmsg)
{
    if (errmsg)
        *errmsg = nullptr;
    if (!out)
        return SQLITE_MISUSE;
    *out = nullptr;
    const bool memory = isMemoryPath(path);
    const std::string mainPath = memory ? std::string(":memory:") : std::string(path);
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(mainPath.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        setError(errmsg, "cannot open " + mainPath + (db ? std::string(": ") + sqlite3_errmsg(db) : std::string()));
        sqlite3_close(db);
        return rc;
    }
    sqlite3_busy_timeout(db, 5000);
    rc = erp_sqlite_prepare_own(db, user, errmsg);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        return rc;
    }
    *out = db;
    return SQLITE_OK;
}

extern "C" int erp_sqlite_set_user(sqlite3 *db, const char *user)
{
    if (!db)
        return SQLITE_MISUSE;
    int rc = sqlite3_exec(db, kStateDdl, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? setUser(db, user) : rc;
}

extern "C" const char *erp_sqlite_schema_names(int i)
{
    return i >= 0 && i < static_cast<int>(sizeof kSchemas / sizeof kSchemas[0]) ? kSchemas[i] : nullptr;
}

extern "C" char *erp_sqlite_schema_file(const char *path, const char *schema)
{
    if (isMemoryPath(path) || !schema)
        return sqlite3_mprintf(":memory:");
    return sqlite3_mprintf("%s", schemaFile(path, schema).c_str());
}
