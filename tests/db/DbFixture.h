#pragma once
// A small ERP-like database on either engine, opened natively as a host
// would, with the Data_Base connection attached to it.
#include "ErpTestDb.h"
#include "db/Database.h"
#include "db/DbError.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

// Readable failure output for Qt strings.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace ded::test {

using Engine = db::Engine;

class NativeDb {
public:
    explicit NativeDb(Engine engine);
    ~NativeDb();
    NativeDb(const NativeDb &) = delete;
    NativeDb &operator=(const NativeDb &) = delete;

    Engine engine() const { return m_engine; }
    ded::db::NativeHandle handle() const;
    // Main file of the SQLite database (ERP layout: schema files beside it).
    QString sqlitePath() const { return m_path; }
    // SQLite: the main file; PostgreSQL: the connection string.
    QString where() const { return m_erp.where(); }
    sqlite3 *lite() const { return m_lite; }
    PGconn *pg() const { return m_pg; }

    void exec(const QString &sql);
    // First column of the first row, as text ("" for null or no row).
    QString scalar(const QString &sql);
    // Whether a DELETE on kelmo.kelmo_session has run since the fixture was
    // built, also when it deleted nothing.
    bool sessionDeleteRan();

    // The session's own table of a session work table ("kelmo_session"), as
    // the host names it in raw SQL.
    QString sessionTable(const QString &name) const
    {
        return (m_engine == Engine::Sqlite ? QStringLiteral("temp.") : QStringLiteral("pg_temp.")) + name;
    }
    // A second session on the same database.
    std::unique_ptr<erp::NativeConnection> connectAgain() const { return m_erp.connect(); }

private:
    Engine m_engine;
    ErpTestDb m_erp;
    std::unique_ptr<erp::NativeConnection> m_conn;
    QString m_path;
    sqlite3 *m_lite = nullptr;
    PGconn *m_pg = nullptr;
    QStringList m_traced;
    static int trace(unsigned, void *ctx, void *stmt, void *);
};

// Parameterised over the engines by the convention of ErpTestDb.h.
class DbTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;
    void attach() { database->attachHandle(native->handle()); }

    std::unique_ptr<NativeDb> native;
    std::unique_ptr<db::Database> database;
};

} // namespace ded::test
