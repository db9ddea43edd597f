#pragma once
// A fresh ERP database on either engine (ErpTestDb.h) with the module's
// Data_Base connection attached to a session on it: what the tests of the
// maps, the window and the code checks run on.
#include "ErpTestDb.h"
#include "db/Database.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace ded::test {

class MapsDb {
public:
    explicit MapsDb(db::Engine engine); // creates the schema and attaches Data_Base
    ~MapsDb();
    void exec(const QStringList &statements);
    db::Engine engine() const { return m_engine; }

private:
    db::Engine m_engine;
    ErpTestDb m_erp;
    std::unique_ptr<erp::NativeConnection> m_conn;
    std::unique_ptr<db::Database> m_database;
};

} // namespace ded::test
