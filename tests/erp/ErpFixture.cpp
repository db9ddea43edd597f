/*
 * Gives the ERP tests one connection interface over SQLite and PostgreSQL, and one demo database
 * per engine. DemoDb builds its database on first use; connect then opens a session through
 * openSqlite or openPg and sets the user. Statements go through tryExec and scalar, which turn
 * engine errors into text or test failures, while routine and asModule adapt names and SQL to the
 * engine. Connection objects own their native handles, and a null pointer from an opener means
 * that the failure has already been reported.
 */
#include "ErpFixture.h"
#include "PgEnv.h"
#include "db/DbError.h"
#include "db/Dialects.h"
#include "db/PgConnect.h"
#include "erp_connect.h"
#include "erp_sqlite.h"

#include <libpq-fe.h>

#include <atomic>
#include <unistd.h>

namespace ded::erp::test {

namespace {

// Flattens the whole name: "KELMO.PKG_KELMO.GET_EMPRESA" becomes "kelmo_pkg_kelmo_get_empresa".
std::string sqliteRoutine(const std::string &oracle)
{
    std::string out;
    // std::tolower is undefined for negative values, hence the cast to unsigned char first.
    for (char c : oracle)
        out += c == '.' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Keeps the first dot as the schema separator and flattens the others:
// "KELMO.PKG_KELMO.GET_EMPRESA" becomes "kelmo.pkg_kelmo_get_empresa". The name must contain a
// dot.
std::string pgRoutine(const std::string &oracle)
{
    std::string lower;
    for (char c : oracle)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto dot = lower.find('.');
    std::string rest = lower.substr(dot + 1);
    for (char &c : rest)
        if (c == '.')
            c = '_';
    return lower.substr(0, dot) + "." + rest;
}

// Owns the handle and closes it. scalar finalizes its statement before returning, because
// sqlite3_close refuses a connection that still has open statements.
class SqliteConn : public Conn {
public:
    explicit SqliteConn(sqlite3 *db) : db_(db) {}
    ~SqliteConn() override { sqlite3_close(db_); }
    std::optional<std::string> tryExec(const std::string &sql) override
    {
        char *err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK)
            return std::nullopt;
        // The message is copied before sqlite3_free releases it; SQLite may leave err null, and
        // then the connection's last error is used.
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        return msg;
    }
    std::optional<std::string> scalar(const std::string &sql) override
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql;
            return std::nullopt;
        }
        std::optional<std::string> v;
        // One step is enough for the first row. SQLITE_DONE means no row and gives nullopt without
        // failing the test.
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
            v = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql;
        // Finalizing frees the column text, so v has to hold its own copy by now.
        sqlite3_finalize(st);
        return v;
    }
    std::string routine(const std::string &o) const override { return sqliteRoutine(o); }
    Engine engine() const override { return Engine::Sqlite; }
    sqlite3 *handle() const { return db_; }

private:
    sqlite3 *db_;
};

class PgConn : public Conn {
public:
    explicit PgConn(PGconn *c) : c_(c) {}
    ~PgConn() override { PQfinish(c_); }
    std::optional<std::string> tryExec(const std::string &sql) override
    {
        PGresult *r = PQexec(c_, sql.c_str());
        const auto st = PQresultStatus(r);
        std::optional<std::string> err;
        // Both states are success: an INSERT ends as COMMAND_OK, a routine called through SELECT
        // as TUPLES_OK.
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            err = PQresultErrorMessage(r);
        PQclear(r);
        return err;
    }
    std::optional<std::string> scalar(const std::string &sql) override
    {
        PGresult *r = PQexec(c_, sql.c_str());
        std::optional<std::string> v;
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            ADD_FAILURE() << PQresultErrorMessage(r) << " in " << sql;
        else if (PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
            v = PQgetvalue(r, 0, 0);
        // The value and the error text belong to the result, so clearing it comes last.
        PQclear(r);
        return v;
    }
    std::string routine(const std::string &o) const override { return pgRoutine(o); }
    Engine engine() const override { return Engine::PostgreSql; }

private:
    PGconn *c_;
};

} // namespace

TempDir::TempDir()
{
    static std::atomic<int> n{0};
    // The process id keeps parallel test processes apart, the counter keeps folders of one process
    // apart.
    path = std::filesystem::temp_directory_path() /
           ("ded-erp-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::create_directories(path);
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload does not throw on a failed removal, which a destructor must not do.
    std::filesystem::remove_all(path, ec);
}

std::unique_ptr<Conn> openSqlite(const std::string &path, const char *user)
{
    sqlite3 *db = nullptr;
    char *err = nullptr;
    if (erp_sqlite_open(path.c_str(), user, 1, &db, &err) != SQLITE_OK) {
        ADD_FAILURE() << (err ? err : "erp_sqlite_open failed");
        sqlite3_free(err);
        return nullptr;
    }
    return std::make_unique<SqliteConn>(db);
}

std::string Conn::asModule(const std::string &sql) const
{
    const QString text = QString::fromStdString(sql);
    return (engine() == Engine::Sqlite ? db::SqliteDialect().expand(text) : db::PgDialect().expand(text)).toStdString();
}

std::unique_ptr<Conn> openPg(const std::string &conninfo, bool erpSession)
{
    PGconn *c = nullptr;
    try {
        c = db::connectPg(QString::fromStdString(conninfo)); // the tools' own opener
    } catch (const db::DbError &e) {
        ADD_FAILURE() << e.what();
        return nullptr;
    }
    PQclear(PQexec(c, "SET client_min_messages = warning"));
    // Wrapped before beginSession runs, so the connection is closed even if that throws.
    auto conn = std::make_unique<PgConn>(c);
    if (erpSession)
        beginSession(c);
    return conn;
}

// Every database of these tests is made by ded::test::ErpTestDb (empty
// here; the demo writer creates its schema).
DemoDb &DemoDb::sqlite()
{
    // A static local is initialised once, even with several threads. where_ is filled before the
    // demo writer needs it.
    static const std::unique_ptr<DemoDb> db = [] {
        auto d = std::make_unique<DemoDb>();
        d->engine_ = Engine::Sqlite;
        d->erp_ = std::make_unique<ded::test::ErpTestDb>(Engine::Sqlite, /*withSchema=*/false);
        d->where_ = d->erp_->where().toStdString();
        createSqliteDemo(d->where_);
        return d;
    }();
    return *db;
}

DemoDb &DemoDb::postgres()
{
    static const std::unique_ptr<DemoDb> db = [] {
        auto d = std::make_unique<DemoDb>();
        d->engine_ = Engine::PostgreSql;
        d->erp_ = std::make_unique<ded::test::ErpTestDb>(Engine::PostgreSql, /*withSchema=*/false);
        d->where_ = d->erp_->where().toStdString();
        createPgDemo(d->where_);
        return d;
    }();
    return *db;
}

DemoDb::~DemoDb() = default;

std::unique_ptr<Conn> DemoDb::connect(const char *user)
{
    if (engine_ == Engine::Sqlite)
        return openSqlite(where_, user);
    // Opened without the ERP session: it is started below, after the role has changed, or its work
    // tables would belong to the login role.
    auto c = openPg(where_);
    if (c && user) {
        std::string role;
        for (const char *p = user; *p; ++p)
            role += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        // A failure in exec is recorded but returns here, so the connection is still handed out.
        c->exec("SET SESSION AUTHORIZATION " + role);
    }
    // The session's work tables belong to the role that works in it.
    if (c)
        c->exec("SELECT kelmo.iniciar_sessao()");
    return c;
}

} // namespace ded::erp::test
