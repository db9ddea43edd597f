#pragma once
// A fresh ERP database on either engine (schema from the ERP description),
// with the Data_Base connection attached, for the map statements' tests.
#include "support/PgEnv.h"
#include "db/Database.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace ded::test {

enum class MapsEngine { Sqlite, Pg };

inline std::string mapsEngineName(const testing::TestParamInfo<MapsEngine> &i)
{
    return i.param == MapsEngine::Sqlite ? "Sqlite" : "Pg";
}

class MapsDb {
public:
    explicit MapsDb(MapsEngine engine);   // creates the schema and attaches Data_Base
    ~MapsDb();
    void exec(const QStringList &statements);
    MapsEngine engine() const { return m_engine; }

private:
    MapsEngine m_engine;
    QTemporaryDir m_dir;
    sqlite3 *m_lite = nullptr;
    PGconn *m_pg = nullptr;
    std::string m_pgName;
    std::unique_ptr<db::Database> m_database;
};

} // namespace ded::test
