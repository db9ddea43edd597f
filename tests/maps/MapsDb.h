#pragma once
// A fresh ERP database on either engine (schema from the ERP description),
// with the Data_Base connection attached, for the map statements' tests.
#include "support/ErpTestDb.h"
#include "db/Database.h"

#include <QStringList>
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
    ErpTestDb m_erp;
    std::unique_ptr<erp::NativeConnection> m_conn;
    std::unique_ptr<db::Database> m_database;
};

} // namespace ded::test
