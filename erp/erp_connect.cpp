/*
 * Opens and prepares connections to the ERP database on SQLite or PostgreSQL, and reports failures
 * as db::DbError. openNative returns an owner holding exactly one native pointer, and the other
 * functions choose the engine by which pointer is set. On PostgreSQL the work tables come from a
 * server function, which must exist before beginSession calls it; session parameters are then
 * inserted into one of those tables. Scratch databases are made and dropped over short-lived
 * administrative connections that skip the session start. The hooks installed at the end apply the
 * same preparation to connections of the database layer.
 */
#include "erp_connect.h"
#include "erp_sqlite.h"

#include "db/DbError.h"
#include "db/PgConnect.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstring>
#include <unistd.h>

namespace ded::erp {

namespace {

// Takes ownership of err and frees it once its text is copied. Without err the text comes from the
// connection, or, with no connection either, from the result code alone.
[[noreturn]] void sqliteFail(sqlite3 *db, char *err, int rc)
{
    const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_free(err);
    throw db::DbError(msg);
}

// Runs a single statement, as PQexecParams accepts no more than one. Parameters go as text and the
// server infers their types. Result rows are discarded.
void pgRun(PGconn *conn, const char *sql, int n = 0, const char *const *values = nullptr)
{
    PGresult *r = PQexecParams(conn, sql, n, nullptr, values, nullptr, nullptr, 0);
    const ExecStatusType s = PQresultStatus(r);
    const QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    // A failure without a result carries no message of its own, so the connection's message is
    // used.
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw db::DbError(msg.isEmpty() ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : msg);
}

} // namespace

// sqlite3_close_v2 puts off the real close while statements are still open on the connection.
NativeConnection::~NativeConnection()
{
    if (m_lite)
        sqlite3_close_v2(m_lite);
    if (m_pg)
        PQfinish(m_pg);
}

// The handle only borrows the pointer: this object must outlive its use, and the receiver must not
// close it.
db::NativeHandle NativeConnection::dbHandle() const
{
    return m_lite ? db::NativeHandle{db::Engine::Sqlite, m_lite} : db::NativeHandle{db::Engine::PostgreSql, m_pg};
}

// Same borrowing as dbHandle, in the form of the module's C interface.
Ded063DbHandle NativeConnection::handle() const
{
    return m_lite ? Ded063DbHandle{DED063_ENGINE_SQLITE, m_lite} : Ded063DbHandle{DED063_ENGINE_POSTGRESQL, m_pg};
}

std::unique_ptr<NativeConnection> openNative(const ConnectOptions &o)
{
    if (o.engine == db::Engine::Sqlite) {
        if (o.where.isEmpty())
            throw db::DbError(QStringLiteral("No SQLite database file given"));
        const QByteArray path = o.where.toUtf8();
        // The UTF-8 copies are named variables because the pointers passed to the open call must
        // stay valid until it returns.
        const QByteArray user = o.user.toUtf8();
        sqlite3 *lite = nullptr;
        char *err = nullptr;
        const int rc = erp_sqlite_open(path.constData(), o.user.isEmpty() ? nullptr : user.constData(),
                                       o.create ? 1 : 0, &lite, &err);
        if (rc != SQLITE_OK)
            sqliteFail(nullptr, err, rc);
        return std::make_unique<NativeConnection>(lite, nullptr);
    }
    // The connection gets its owner at once, so it is closed if beginSession throws below.
    auto conn = std::make_unique<NativeConnection>(nullptr, db::connectPg(o.where, o.user, o.password));
    // Notices (for example of IF EXISTS statements) are not the caller's output.
    PQsetNoticeProcessor(
        conn->pg(), [](void *, const char *) {}, nullptr);
    if (o.beginSession)
        beginSession(conn->pg());
    return conn;
}

// The function can be called repeatedly: to_regclass yields NULL for a missing table instead of
// raising an error, so each table is created only when absent. Temporary tables are private to a
// connection and vanish with it, so every new connection has to call it.
const char *pgSessionStartRoutine()
{
    // The index on clausula_in is made in the same branch as its table, so later calls do not add
    // another.
    return R"(CREATE FUNCTION kelmo.iniciar_sessao() RETURNS integer
LANGUAGE plpgsql AS $fn$
BEGIN
  IF to_regclass('pg_temp.kelmo_session') IS NULL THEN
    CREATE TEMP TABLE kelmo_session (
      name varchar(100) NOT NULL, c_value varchar(4000), n_value numeric);
  END IF;
  IF to_regclass('pg_temp.clausula_in') IS NULL THEN
    CREATE TEMP TABLE clausula_in (
      chave integer NOT NULL, numero numeric, data timestamp(0), caracter varchar(4000));
    CREATE INDEX ON pg_temp.clausula_in (chave);
  END IF;
  IF to_regclass('pg_temp.mapa_sif_ded063_tmp') IS NULL THEN
    CREATE TEMP TABLE mapa_sif_ded063_tmp (
      data timestamp(0), id_categoria_sif numeric, descricao varchar(100),
      codigo_inspecao numeric, descricao_sif varchar(100), comestivel varchar(3),
      peso numeric);
  END IF;
  RETURN 0;
END
$fn$)";
}

void beginSession(PGconn *conn)
{
    pgRun(conn, "SELECT kelmo.iniciar_sessao()");
}

// Needs the session table to exist already. Rows are added without removing earlier ones. Two
// parameters A and B give the rows *BDE*A with 1 and *BDE*B with 2.
void leaveSessionParams(const NativeConnection &conn, const std::vector<std::pair<QString, QString>> &params)
{
    int order = 0;
    for (const auto &[name, value] : params) {
        const QByteArray key = QByteArrayLiteral("*BDE*") + name.toUtf8();
        const QByteArray text = value.toUtf8();
        // The counter advances here for both engines; SQLite binds the number, PostgreSQL gets its
        // text.
        const QByteArray n = QByteArray::number(++order);
        if (sqlite3 *lite = conn.lite()) {
            sqlite3_stmt *st = nullptr;
            int rc = sqlite3_prepare_v2(
                lite, "INSERT INTO temp.kelmo_session (name, c_value, n_value) VALUES (?1, ?2, ?3)", -1, &st, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_bind_text(st, 1, key.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, text.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(st, 3, order);
                rc = sqlite3_step(st);
            }
            // Runs after a failed prepare as well, where st is null and this does nothing. Success
            // is SQLITE_DONE, which only the step can give, so one check covers both calls.
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                sqliteFail(lite, nullptr, rc);
        } else {
            const char *values[3] = {key.constData(), text.constData(), n.constData()};
            pgRun(conn.pg(), "INSERT INTO pg_temp.kelmo_session (name, c_value, n_value) VALUES ($1, $2, $3)", 3,
                  values);
        }
    }
}

// Parses the string into options and writes the set ones back, so a URI comes out in key=value
// form.
std::string withDatabase(const std::string &conninfo, const std::string &dbname)
{
    char *err = nullptr;
    PQconninfoOption *opts = PQconninfoParse(conninfo.c_str(), &err);
    if (err)
        PQfreemem(err); // quotes the string
    if (!opts)
        throw db::DbError(QStringLiteral("PostgreSQL: the connection string is not valid"));
    // Inside single quotes libpq needs a backslash before a quote or a backslash: it's becomes
    // 'it\'s'. Quoting also keeps spaces and empty values intact.
    auto quoted = [](const char *v) {
        std::string q = "'";
        for (const char *c = v; *c; ++c) {
            if (*c == '\'' || *c == '\\')
                q += '\\';
            q += *c;
        }
        return q + "'";
    };
    std::string out;
    for (PQconninfoOption *o = opts; o->keyword; ++o) {
        // Options that were not given have a null value and are left out, so their defaults still
        // apply on connecting. The old dbname is skipped because the new one is appended at the
        // end.
        if (std::strcmp(o->keyword, "dbname") == 0 || !o->val)
            continue;
        out += std::string(o->keyword) + "=" + quoted(o->val) + " ";
    }
    PQconninfoFree(opts);
    return out + "dbname=" + quoted(dbname.c_str());
}

// The prefix goes unquoted into the SQL but unchanged into conninfo, so it must be a plain
// lower-case identifier.
PgScratchDatabase::PgScratchDatabase(const std::string &serverConninfo, const std::string &prefix)
    : m_server(serverConninfo)
{
    static int serial = 0;
    // The process id separates concurrent processes on one machine, the serial the databases
    // within one: prefix t in process 42 gives t_42_1, then t_42_2.
    m_name = prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(++serial);
    ConnectOptions admin;
    admin.engine = db::Engine::PostgreSql;
    admin.where = QString::fromStdString(m_server);
    admin.beginSession = false;
    const auto conn = openNative(admin);
    // Clears a leftover of an earlier process that had the same id. Each statement is sent on its
    // own because PostgreSQL refuses to create or drop a database inside a transaction block.
    pgRun(conn->pg(), ("DROP DATABASE IF EXISTS " + m_name).c_str());
    pgRun(conn->pg(), ("CREATE DATABASE " + m_name).c_str());
}

PgScratchDatabase::~PgScratchDatabase()
{
    // An exception leaving a destructor would end the program, so failures stop here.
    try {
        ConnectOptions admin;
        admin.engine = db::Engine::PostgreSql;
        admin.where = QString::fromStdString(m_server);
        admin.beginSession = false;
        const auto conn = openNative(admin);
        // FORCE ends sessions still connected to the database, which would otherwise make the drop
        // fail. The command runs from the server's own database, as the current one cannot be
        // dropped.
        pgRun(conn->pg(), ("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)").c_str());
    } catch (...) {
        // a database left behind is dropped with its server
    }
}

std::string PgScratchDatabase::conninfo() const
{
    return withDatabase(m_server, m_name);
}

void installConnectionSetup()
{
    db::setConnectionSetupHook(db::Engine::Sqlite, [](const db::ConnectionSetup &s) {
        auto *lite = static_cast<sqlite3 *>(s.native);
        if (s.origin == db::Origin::Adopted) {
            // This call returns only a code, so the error text is read from the connection; the
            // call for own connections hands back a message, which sqliteFail frees.
            const int rc = erp_sqlite_prepare_adopted(lite);
            if (rc != SQLITE_OK)
                sqliteFail(lite, nullptr, rc);
            return;
        }
        const QByteArray user = s.user.toUtf8();
        char *err = nullptr;
        const int rc = erp_sqlite_prepare_own(lite, s.user.isEmpty() ? nullptr : user.constData(), &err);
        if (rc != SQLITE_OK)
            sqliteFail(lite, err, rc);
    });
    db::setConnectionSetupHook(db::Engine::PostgreSql,
                               [](const db::ConnectionSetup &s) { beginSession(static_cast<PGconn *>(s.native)); });
}

} // namespace ded::erp
