#pragma once
// The convention for tests that run on both engines, and a fresh ERP database
// for one test on either of them.
//
//   class MyTest : public testing::TestWithParam<ded::db::Engine> {...};
//   TEST_P(MyTest, ...) { ded::test::ErpTestDb erp(GetParam()); ... }
//   INSTANTIATE_TEST_SUITE_P(Engines, MyTest, ded::test::bothEngines(),
//                            ded::test::engineName);
//
// PostgreSQL cases use the server of DED063_PG_CONNINFO (PgEnv.h): they skip
// without it, or fail when DED063_REQUIRE_PG is set.
#include "PgEnv.h"
#include "db/ConnectionSetup.h"
#include "erp/erp_connect.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

namespace ded::db {
inline void PrintTo(Engine e, std::ostream *os)
{
    *os << (e == Engine::Sqlite ? "SQLite" : "PostgreSQL");
}
} // namespace ded::db

namespace ded::test {

inline auto bothEngines()
{
    return testing::Values(db::Engine::Sqlite, db::Engine::PostgreSql);
}

inline std::string engineName(const testing::TestParamInfo<db::Engine> &i)
{
    return i.param == db::Engine::Sqlite ? "Sqlite" : "Pg";
}

// At the top of a test or SetUp of a parameterised test.
#define DED_REQUIRE_ENGINE(engine)                                                                                     \
    do {                                                                                                               \
        if ((engine) == ::ded::db::Engine::PostgreSql)                                                                 \
            DED_REQUIRE_PG();                                                                                          \
    } while (0)

// A new ERP database of one test: SQLite files in a temporary folder, or a
// scratch database on the PostgreSQL server (dropped at the end). The ERP's
// connection setup hooks are installed on the database layer. Throws on
// failure.
class ErpTestDb {
public:
    // withSchema: create the ERP schema (and routines); without it the
    // database is empty (a test builds its own tables).
    explicit ErpTestDb(db::Engine engine, bool withSchema = true);
    ~ErpTestDb();
    ErpTestDb(const ErpTestDb &) = delete;
    ErpTestDb &operator=(const ErpTestDb &) = delete;

    db::Engine engine() const { return m_engine; }
    // SQLite: the main file; PostgreSQL: the connection string.
    QString where() const { return m_where; }

    // A new session on the database, opened as the ERP opens it. SQLite:
    // `user` is the session's login ("" gives KELMO); PostgreSQL: the login
    // role to connect as ("" keeps the server string's).
    std::unique_ptr<erp::NativeConnection> connect(const QString &user = QString(), bool beginSession = true) const;

    // The demo data of the substitute ERP (on a database with the schema).
    void loadDemo() const;

private:
    db::Engine m_engine;
    QTemporaryDir m_dir;
    std::unique_ptr<erp::PgScratchDatabase> m_pg;
    QString m_where;
};

// Runs SQL on a native connection; throws std::runtime_error with the
// engine's message.
void exec(const erp::NativeConnection &conn, const QString &sql);
// First column of the first row as text ("" for NULL or no row).
QString scalar(const erp::NativeConnection &conn, const QString &sql);

} // namespace ded::test
