#pragma once
// A small ERP-like database on either engine, opened natively as a host
// would, with the Data_Base connection attached to it.
#include "PgEnv.h"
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
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) {
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace ded::test {

enum class Engine { Sqlite, Pg };

inline void PrintTo(Engine e, std::ostream *os) { *os << (e == Engine::Sqlite ? "SQLite" : "PostgreSQL"); }

inline std::string engineName(const testing::TestParamInfo<Engine> &i) {
    return i.param == Engine::Sqlite ? "Sqlite" : "Pg";
}

// Name and connection string of the throwaway PostgreSQL database of this
// test process (created on first use, dropped by main at exit).
const std::string &pgTestDatabase();
bool pgTestDatabaseCreated();
std::string pgTestConninfo();

// Opens a new native connection to the test database.
PGconn *pgConnect();

class NativeDb {
public:
    explicit NativeDb(Engine engine);
    ~NativeDb();
    NativeDb(const NativeDb &) = delete;
    NativeDb &operator=(const NativeDb &) = delete;

    Engine engine() const { return m_engine; }
    Ded063DbHandle handle() const;
    // Main file of the SQLite database (ERP layout: schema files beside it).
    QString sqlitePath() const { return m_path; }
    sqlite3 *lite() const { return m_lite; }
    PGconn *pg() const { return m_pg; }

    void exec(const QString &sql);
    // First column of the first row, as text ("" for null or no row).
    QString scalar(const QString &sql);
    // Whether a DELETE on kelmo.kelmo_session has run since the fixture was
    // built, also when it deleted nothing.
    bool sessionDeleteRan();

private:
    Engine m_engine;
    QTemporaryDir m_dir;
    QString m_path;
    sqlite3 *m_lite = nullptr;
    PGconn *m_pg = nullptr;
    QStringList m_traced;
    static int trace(unsigned, void *ctx, void *stmt, void *);
};

class DbTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;
    void attach() { database->attachHandle(native->handle()); }

    std::unique_ptr<NativeDb> native;
    std::unique_ptr<db::Database> database;
};

} // namespace ded::test
