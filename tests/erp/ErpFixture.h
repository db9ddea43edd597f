#pragma once
// One small interface over a SQLite or PostgreSQL connection so that the
// same test runs on both engines.
#include "ErpTestDb.h"
#include "erp_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace ded::erp::test {

class Conn {
public:
    virtual ~Conn() = default;
    // Runs a statement; returns the engine's error text, or nothing on success.
    virtual std::optional<std::string> tryExec(const std::string &sql) = 0;
    // First column of the first row as text; nullopt for NULL or no row.
    // Fails the test on an error.
    virtual std::optional<std::string> scalar(const std::string &sql) = 0;
    // Routine name in this engine: "KELMO.PKG_KELMO.GET_EMPRESA" -> ...
    virtual std::string routine(const std::string &oracleName) const = 0;
    virtual Engine engine() const = 0;

    void exec(const std::string &sql)
    {
        auto err = tryExec(sql);
        ASSERT_FALSE(err) << *err << "\n  in: " << sql;
    }
    // A statement as the module writes it, as the module sends it: the
    // database layer's dialect reaches the session's private work tables.
    std::string asModule(const std::string &sql) const;
    std::string call(const std::string &oracleName, const std::string &args = "")
    {
        return "SELECT " + routine(oracleName) + "(" + args + ")";
    }
    long long count(const std::string &table)
    {
        auto v = scalar("SELECT COUNT(*) FROM " + table);
        return v ? std::stoll(*v) : -1;
    }
};

// A temporary folder removed at the end of the test.
struct TempDir {
    std::filesystem::path path;
    TempDir();
    ~TempDir();
};

std::unique_ptr<Conn> openSqlite(const std::string &path, const char *user = nullptr);
// PostgreSQL: erpSession starts the ERP session (its private work tables),
// which needs the ERP schema.
std::unique_ptr<Conn> openPg(const std::string &conninfo, bool erpSession = false);

// A demo database created once per engine and process (an ErpTestDb); each
// test connects to it. On PostgreSQL it is a database of its own, dropped at
// exit, so that test processes running side by side do not meet.
class DemoDb {
public:
    static DemoDb &sqlite();
    static DemoDb &postgres(); // requires DED063_PG_CONNINFO
    // A new connection; on SQLite logged in as `user` (nullptr: KELMO), on
    // PostgreSQL as the superuser of DED063_PG_CONNINFO.
    std::unique_ptr<Conn> connect(const char *user = nullptr);

    DemoDb() = default;
    ~DemoDb();
    const std::string &where() const { return where_; }

private:
    Engine engine_ = Engine::Sqlite;
    std::string where_;
    std::unique_ptr<ded::test::ErpTestDb> erp_;
};

} // namespace ded::erp::test

namespace ded::erp::test {
// The parameter of the engine-parametrised tests: the convention of
// ErpTestDb.h.
using ded::test::engineName;
} // namespace ded::erp::test
