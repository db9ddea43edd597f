/*
 * Builds a throwaway ERP database on SQLite or PostgreSQL and runs plain SQL on it for tests. The
 * constructor settles the engine and the location, and later sessions are opened from those two,
 * so they all reach the same database. The free functions pick the engine by whether the
 * connection has a SQLite handle. Failures they detect are thrown as std::runtime_error.
 */
#include "ErpTestDb.h"

#include "db/DbError.h"
#include "erp/erp_db.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QDir>
#include <stdexcept>

namespace ded::test {

ErpTestDb::ErpTestDb(db::Engine engine, bool withSchema) : m_engine(engine)
{
    erp::installConnectionSetup();
    if (engine == db::Engine::Sqlite) {
        if (!m_dir.isValid())
            throw std::runtime_error("cannot create a temporary folder");
        m_where = QDir(m_dir.path()).filePath(QStringLiteral("erp.db"));
        erp::ConnectOptions o;
        o.where = m_where;
        // Only this first open asks for creation; connect() leaves the option at its default.
        o.create = true;
        const auto conn = erp::openNative(o);
        if (withSchema)
            erp::createSchema(conn->lite());
        return;
    }
    if (pgConninfo().empty())
        throw std::runtime_error("DED063_PG_CONNINFO is not set");
    m_pg = std::make_unique<erp::PgScratchDatabase>(pgConninfo(), "ded_test");
    m_where = QString::fromStdString(m_pg->conninfo());
    if (withSchema) {
        // connect() reads m_engine and m_where, so both must be set by now. No ERP session is
        // begun, as the schema does not exist yet.
        const auto conn = connect(QString(), false);
        erp::createSchema(conn->pg());
    }
}

ErpTestDb::~ErpTestDb() = default;

std::unique_ptr<erp::NativeConnection> ErpTestDb::connect(const QString &user, bool beginSession) const
{
    erp::ConnectOptions o;
    o.engine = m_engine;
    o.where = m_where;
    o.user = user;
    o.beginSession = beginSession;
    try {
        return erp::openNative(o);
    } catch (const db::DbError &e) {
        throw std::runtime_error(e.message().toStdString());
    }
}

void ErpTestDb::loadDemo() const
{
    const auto conn = connect(QString(), false);
    if (m_engine == db::Engine::Sqlite)
        erp::loadDemoData(conn->lite());
    else
        erp::loadDemoData(conn->pg());
}

void exec(const erp::NativeConnection &conn, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3 *lite = conn.lite()) {
        char *err = nullptr;
        if (sqlite3_exec(lite, text.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            // The text is copied before sqlite3_free releases it.
            const std::string msg = err ? err : sqlite3_errmsg(lite);
            sqlite3_free(err);
            throw std::runtime_error("SQLite: " + msg + " in: " + text.toStdString());
        }
        return;
    }
    PGresult *r = PQexec(conn.pg(), text.constData());
    const ExecStatusType s = PQresultStatus(r);
    // The message belongs to the result, so it is copied before PQclear.
    const std::string msg = PQresultErrorMessage(r);
    PQclear(r);
    // Rows are accepted too, so a select run for its side effect passes.
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw std::runtime_error("PostgreSQL: " + msg + " in: " + text.toStdString());
}

QString scalar(const erp::NativeConnection &conn, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    QString out;
    if (sqlite3 *lite = conn.lite()) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(lite, text.constData(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(lite));
        const int rc = sqlite3_step(st);
        // For SQL NULL the column text is a null pointer, and out stays empty.
        if (rc == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        // Finalized before the check, so that a throw does not leak the statement.
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(lite));
        return out;
    }
    PGresult *r = PQexec(conn.pg(), text.constData());
    // Only a statement that returns rows counts as a success here, unlike in exec(); zero rows
    // still pass and give the empty string.
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    if (ok && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
        out = QString::fromUtf8(PQgetvalue(r, 0, 0));
    const std::string msg = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw std::runtime_error("PostgreSQL: " + msg);
    return out;
}

} // namespace ded::test
