#include "DbFixture.h"

#include "erp/erp_connect.h"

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
CREATE TABLE kelmo.evento (id INTEGER, quando TIMESTAMP, valor NUMERIC, nome TEXT);
)";

const char *const kPgSchema = R"(
DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kelmo_user') THEN
  CREATE ROLE kelmo_user; END IF;
EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$;
CREATE SCHEMA kelmo;
CREATE SCHEMA kelmo_fis;
CREATE TABLE public.dual (dummy varchar(1));
INSERT INTO public.dual VALUES ('X');
CREATE TABLE kelmo_fis.empresa (codigo_empresa numeric(4) PRIMARY KEY, razao_social varchar(60),
  logotipo bytea, sif varchar(10), codigo_texto varchar(10));
CREATE TABLE kelmo.evento (id integer, quando timestamp, valor numeric(12,3), nome varchar(40));
CREATE TABLE kelmo.session_log (what varchar(20));
CREATE FUNCTION kelmo.log_session_delete() RETURNS trigger LANGUAGE plpgsql AS
  'BEGIN INSERT INTO kelmo.session_log VALUES (''delete''); RETURN NULL; END';
CREATE FUNCTION kelmo.pkg_kelmo_set_empresa(p double precision) RETURNS integer LANGUAGE plpgsql AS
  'BEGIN PERFORM set_config(''kelmo.empresa'', CAST(p AS text), false); RETURN 0; END';
CREATE FUNCTION kelmo.pkg_kelmo_get_empresa() RETURNS numeric LANGUAGE sql AS
  'SELECT CAST(NULLIF(current_setting(''kelmo.empresa'', true), '''') AS numeric)';
CREATE FUNCTION kelmo.set_nls_parameters() RETURNS integer LANGUAGE sql AS 'SELECT 0';
GRANT USAGE ON SCHEMA kelmo, kelmo_fis TO kelmo_user;
GRANT ALL ON ALL TABLES IN SCHEMA kelmo, kelmo_fis TO kelmo_user;
GRANT SELECT ON public.dual TO kelmo_user;
)";

void pgCheck(PGconn *c, PGresult *r)
{
    const ExecStatusType s = PQresultStatus(r);
    const std::string msg = PQresultErrorMessage(r);
    PQclear(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw std::runtime_error("PostgreSQL fixture: " + msg + PQerrorMessage(c));
}

} // namespace

NativeDb::NativeDb(Engine engine) : m_engine(engine), m_erp(engine, false)
{
    // The database is the ERP's only in its session setup; the tables are
    // the few these tests need.
    m_conn = m_erp.connect(QString(), false);
    m_lite = m_conn->lite();
    m_pg = m_conn->pg();
    if (engine == Engine::Sqlite) {
        m_path = m_erp.where();
        exec(QString::fromUtf8(kSqliteSchema));
        sqlite3_trace_v2(m_lite, SQLITE_TRACE_STMT, &NativeDb::trace, this);
    } else {
        exec(QString::fromUtf8(kPgSchema));
        exec(QString::fromUtf8(erp::pgSessionStartRoutine()));
        erp::beginSession(m_pg);
        exec(QStringLiteral("CREATE TRIGGER session_delete AFTER DELETE ON pg_temp.kelmo_session"
                            " FOR EACH STATEMENT EXECUTE FUNCTION kelmo.log_session_delete()"));
    }
}

NativeDb::~NativeDb() = default;

int NativeDb::trace(unsigned, void *ctx, void *stmt, void *)
{
    auto *self = static_cast<NativeDb *>(ctx);
    if (const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(stmt)))
        self->m_traced << QString::fromUtf8(sql);
    return 0;
}

ded::db::NativeHandle NativeDb::handle() const
{
    return m_engine == Engine::Sqlite ? ded::db::NativeHandle{ded::db::Engine::Sqlite, m_lite}
                                      : ded::db::NativeHandle{ded::db::Engine::PostgreSql, m_pg};
}

void NativeDb::exec(const QString &sql)
{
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

QString NativeDb::scalar(const QString &sql)
{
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

bool NativeDb::sessionDeleteRan()
{
    if (m_lite) {
        for (const QString &s : m_traced)
            if (s.simplified().startsWith(QLatin1String("delete from temp.kelmo_session"), Qt::CaseInsensitive))
                return true;
        return false;
    }
    return scalar(QStringLiteral("SELECT count(*) FROM kelmo.session_log")).toInt() > 0;
}

void DbTest::SetUp()
{
    if (GetParam() == Engine::PostgreSql)
        DED_REQUIRE_PG();
    native = std::make_unique<NativeDb>(GetParam());
    database = std::make_unique<db::Database>(QString::fromLatin1(db::kDataBase));
}

void DbTest::TearDown()
{
    database.reset();
    native.reset();
}

} // namespace ded::test
