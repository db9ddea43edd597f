#pragma once
// Creating the substitute ERP database (schema, routines, roles) on SQLite
// and PostgreSQL, and loading its deterministic demo data.
//
// Every function throws ded::erp::ErpError on failure.
#include "db/ConnectionSetup.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

typedef struct pg_conn PGconn;

namespace ded::erp {

class ErpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The engines, as the database layer names them.
using Engine = db::Engine;

// The seven ERP schemas, lower case.
const std::vector<std::string> &schemaNames();

// The DDL of tables, views and indexes for one engine, in execution order
// (PostgreSQL: foreign keys come last as ALTER TABLE statements).
std::vector<std::string> schemaStatements(Engine engine);

// Drops every ERP object of the connection and creates the schema again.
// SQLite: the connection must have the ERP schemas attached (erp_sqlite_open);
// `dual` is created in main. PostgreSQL: the schemas are dropped with
// CASCADE and created, with the routines, `public.dual`, the role
// kelmo_user and the grants.
void createSchema(sqlite3 *db);
void createSchema(PGconn *conn);

// PostgreSQL in two steps, for loading much data: the schema without its
// foreign keys, then the keys (checked once over the loaded rows).
void createSchemaWithoutForeignKeys(PGconn *conn);
void addForeignKeys(PGconn *conn);

// Size of the generated slaughter data. Zero days: only the fixed demo data
// of November 2026. Otherwise `days` days ending on 2026-11-30 get
// `headPerDay` head each, in lots of at most 100, on top of the fixed data.
struct DemoSize {
    int days = 0;
    int headPerDay = 0;
    // A large catalogue for the search dialogs: kCatalogProducts products and
    // kCatalogEntities entities (ids from 1,000,000).
    bool largeCatalog = false;
    // Sales: `salesDays` days ending on 2026-11-30 with `salesItemsPerDay`
    // invoiced order items a day (300 customers, 20 states, 10 countries).
    int salesDays = 0;
    int salesItemsPerDay = 0;
    // Receipt maps: `receiptDays` days ending on 2026-11-30 with
    // `receiptItemsPerDay` received items a day (company 1, 40 senders).
    int receiptDays = 0;
    int receiptItemsPerDay = 0;
    int productionLotsPerDay = 0; // production map: lots a day
    int weighingsPerDay = 0;      // production map: product weighings a day
};
inline constexpr int kCatalogProducts = 20000;
inline constexpr int kCatalogEntities = 5000;

// Loads the demo data into a freshly created schema (one transaction).
void loadDemoData(sqlite3 *db, const DemoSize &size = {});
void loadDemoData(PGconn *conn, const DemoSize &size = {});

// Demo users: login names and the companies each may see.
struct DemoUser {
    const char *login;
    const char *name;
    std::vector<int> companies;
    std::vector<int> productionLines;
};
const std::vector<DemoUser> &demoUsers();

// PostgreSQL: creates (or keeps) the login roles of the demo users, members
// of kelmo_user. Their password is taken from DED063_DEMO_PASSWORD when set;
// without it they have none (the server's authentication decides).
void createDemoRoles(PGconn *conn);

// Whole demo database. SQLite: removes `path` and its schema files first.
void createSqliteDemo(const std::string &path, const DemoSize &size = {});
void createPgDemo(const std::string &conninfo, const DemoSize &size = {});

// A text as an SQL string literal (quotes doubled), valid on both engines.
std::string sqlLiteral(const std::string &s);

// The company logo stored in LOGOTIPO of the demo's first company (PNG).
std::vector<unsigned char> demoLogoPng();

} // namespace ded::erp
