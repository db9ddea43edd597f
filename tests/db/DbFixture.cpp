#include "DbFixture.h"

#include "erp/erp_sqlite.h"

#include <QDir>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace ded::test {

namespace {

const char *const kSqliteSchema = R"(
CREATE TABLE main.dual (dummy TEXT);
INSERT INTO main.dual VALUES ('X');
CREATE TABLE kelmo_fis.empresa (codigo_empresa INTEGER PRIMARY KEY, razao_social TEXT,
  logotipo BLOB, sif TEXT, codigo_texto TEXT);
CREATE TABLE kelmo.clausula_in (chave INTEGER NOT NULL, numero NUMERIC, data TIMESTAMP,
  caracter TEXT);
CREATE TABLE kelmo.kelmo_session (name TEXT, c_value TEXT, n_value NUMERIC);
CREATE TABLE kelmo.evento (id INTEGER, quando TIMESTAMP, valor NUMERIC, nome TEXT);
)";

const char *const kPgSchema = R"(
DROP SCHEMA IF EXISTS kelmo CASCADE;
DROP SCHEMA IF EXISTS kelmo_fis CASCADE;
DROP TABLE IF EXISTS public.dual;
CREATE SCHEMA kelmo;
CREATE SCHEMA kelmo_fis;
CREATE TABLE public.dual (dummy varchar(1));
INSERT INTO public.dual VALUES ('X');
CREATE TABLE kelmo_fis.empresa (codigo_empresa numeric(4) PRIMARY KEY, razao_social varchar(60),
  logotipo bytea, sif varchar(10), codigo_texto varchar(10));
CREATE TABLE kelmo.clausula_in (chave integer NOT NULL, numero numeric, data timestamp,
  caracter varchar(100));
CREATE TABLE kelmo.kelmo_session (name varchar(100), c_value varchar(4000), n_value numeric);
CREATE TABLE kelmo.evento (id integer, quando timestamp, valor numeric(12,3), nome varchar(40));
CREATE TABLE kelmo.session_log (what varchar(20));
CREATE FUNCTION kelmo.log_session_delete() RETURNS trigger LANGUAGE plpgsql AS
  'BEGIN INSERT INTO kelmo.session_log VALUES (''delete''); RETURN NULL; END';
CREATE TRIGGER session_delete AFTER DELETE ON kelmo.kelmo_session
  FOR EACH STATEMENT EXECUTE FUNCTION kelmo.log_session_delete();
CREATE FUNCTION kelmo.pkg_kelmo_set_empresa(p double precision) RETURNS integer LANGUAGE plpgsql AS
  'BEGIN PERFORM set_config(''kelmo.empresa'', CAST(p AS text), false); RETURN 0; END';
CREATE FUNCTION kelmo.pkg_kelmo_get_empresa() RETURNS numeric LANGUAGE sql AS
  'SELECT CAST(NULLIF(current_setting(''kelmo.empresa'', true), '''') AS numeric)';
CREATE FUNCTION kelmo.set_nls_parameters() RETURNS integer LANGUAGE sql AS 'SELECT 0';
GRANT USAGE ON SCHEMA kelmo, kelmo_fis TO kelmo_user;
GRANT ALL ON ALL TABLES IN SCHEMA kelmo, kelmo_fis TO kelmo_user;
GRANT SELECT ON public.dual TO kelmo_user;
)";

void pgCheck(PGconn *c, PGresult *r) {
    const ExecStatusType s = PQresultStatus(r);
    const std::string msg = PQresultErrorMessage(r);
    PQclear(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw std::runtime_error("PostgreSQL fixture: " + msg + PQerrorMessage(c));
}

} // namespace

const std::string &pgTestDatabase() {
    static const std::string name = "ded_dbtest_" + std::to_string(::getpid());
    return name;
}

namespace {
bool g_pgCreated = false;

void ensurePgDatabase() {
    if (g_pgCreated)
        return;
    PGconn *c = PQconnectdb(pgConninfo().c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot connect to PostgreSQL: " + msg);
    }
    PQclear(PQexec(c, "SET client_min_messages = warning"));
    PQclear(PQexec(c, ("DROP DATABASE IF EXISTS " + pgTestDatabase()).c_str()));
    pgCheck(c, PQexec(c, ("CREATE DATABASE " + pgTestDatabase()).c_str()));
    // The role enabled by an own login's after-connect step (cluster-wide;
    // another test process may create it at the same moment).
    PQclear(PQexec(c, "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = "
                      "'kelmo_user') THEN CREATE ROLE kelmo_user; END IF; END $$"));
    PQfinish(c);
    g_pgCreated = true;
}
} // namespace

bool pgTestDatabaseCreated() { return g_pgCreated; }

std::string pgTestConninfo() { return pgConninfo() + " dbname=" + pgTestDatabase(); }

PGconn *pgConnect() {
    ensurePgDatabase();
    PGconn *c = PQconnectdb(pgTestConninfo().c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot connect to the test database: " + msg);
    }
    PQclear(PQexec(c, "SET client_min_messages = warning"));
    return c;
}

NativeDb::NativeDb(Engine engine) : m_engine(engine) {
    if (engine == Engine::Sqlite) {
        m_path = QDir(m_dir.path()).filePath(QStringLiteral("erp.db"));
        char *err = nullptr;
        if (erp_sqlite_open(m_path.toUtf8().constData(), nullptr, 1, &m_lite, &err) != SQLITE_OK) {
            const std::string msg = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error("cannot create the SQLite test database: " + msg);
        }
        exec(QString::fromUtf8(kSqliteSchema));
        sqlite3_trace_v2(m_lite, SQLITE_TRACE_STMT, &NativeDb::trace, this);
    } else {
        m_pg = pgConnect();
        exec(QString::fromUtf8(kPgSchema));
    }
}

NativeDb::~NativeDb() {
    if (m_lite)
        sqlite3_close_v2(m_lite);
    if (m_pg)
        PQfinish(m_pg);
}

int NativeDb::trace(unsigned, void *ctx, void *stmt, void *) {
    auto *self = static_cast<NativeDb *>(ctx);
    if (const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(stmt)))
        self->m_traced << QString::fromUtf8(sql);
    return 0;
}

Ded063DbHandle NativeDb::handle() const {
    return m_engine == Engine::Sqlite ? Ded063DbHandle{DED063_ENGINE_SQLITE, m_lite}
                                      : Ded063DbHandle{DED063_ENGINE_POSTGRESQL, m_pg};
}

void NativeDb::exec(const QString &sql) {
    const QByteArray text = sql.toUtf8();
    if (m_lite) {
        char *err = nullptr;
        if (sqlite3_exec(m_lite, text.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string msg = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error("SQLite fixture: " + msg);
        }
    } else {
        pgCheck(m_pg, PQexec(m_pg, text.constData()));
    }
}

QString NativeDb::scalar(const QString &sql) {
    const QByteArray text = sql.toUtf8();
    QString out;
    if (m_lite) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_lite, text.constData(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_lite));
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    } else {
        PGresult *r = PQexec(m_pg, text.constData());
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
            out = QString::fromUtf8(PQgetvalue(r, 0, 0));
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        const std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        if (!ok)
            throw std::runtime_error(msg);
    }
    return out;
}

bool NativeDb::sessionDeleteRan() {
    if (m_lite) {
        for (const QString &s : m_traced)
            if (s.simplified().startsWith(QLatin1String("delete from kelmo.kelmo_session"),
                                          Qt::CaseInsensitive))
                return true;
        return false;
    }
    return scalar(QStringLiteral("SELECT count(*) FROM kelmo.session_log")).toInt() > 0;
}

void DbTest::SetUp() {
    if (GetParam() == Engine::Pg)
        DED_REQUIRE_PG();
    native = std::make_unique<NativeDb>(GetParam());
    database = std::make_unique<db::Database>(QString::fromLatin1(db::kDataBase));
}

void DbTest::TearDown() {
    database.reset();
    native.reset();
}

} // namespace ded::test
