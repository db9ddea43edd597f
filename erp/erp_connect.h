#pragma once
// Connections to the substitute ERP database as the ERP itself opens them,
// shared by the demo host, the command-line tool, the benchmarks and the
// tests; and the preparation that every connection the module works on gets
// (installConnectionSetup).
#include "db/ConnectionSetup.h"
#include "include/ded063.h"

#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct sqlite3 sqlite3;
typedef struct pg_conn PGconn;

namespace ded::erp {

struct ConnectOptions {
    db::Engine engine = db::Engine::Sqlite;
    // SQLite: the ERP's main file (schema files beside it). PostgreSQL: a
    // database name, a key=value connection string or a postgresql:// URI.
    QString where;
    // Login name. SQLite: the session user ({user}); empty gives "KELMO".
    // PostgreSQL: sent as its own keyword, empty keeps the string's.
    QString user;
    // PostgreSQL password given apart from the string (may be empty).
    QString password;
    // SQLite: create the files when they are missing.
    bool create = false;
    // Start the ERP session (its private work tables). Off for a PostgreSQL
    // database whose ERP schema does not exist yet, and for a connection
    // attached to the database layer at once (its connection setup begins
    // the session).
    bool beginSession = true;
};

// An open native connection, closed when destroyed.
class NativeConnection {
public:
    NativeConnection(sqlite3 *lite, PGconn *pg) : m_lite(lite), m_pg(pg) {}
    ~NativeConnection();
    NativeConnection(const NativeConnection &) = delete;
    NativeConnection &operator=(const NativeConnection &) = delete;

    db::Engine engine() const { return m_lite ? db::Engine::Sqlite : db::Engine::PostgreSql; }
    sqlite3 *lite() const { return m_lite; }
    PGconn *pg() const { return m_pg; }
    // What a host hands to DOVovo.
    Ded063DbHandle handle() const;
    // What a tool hands to Database::attachHandle.
    db::NativeHandle dbHandle() const;

private:
    sqlite3 *m_lite;
    PGconn *m_pg;
};

// Opens a connection. Throws db::DbError; its text never holds the
// connection string or a password. PostgreSQL connections get the default
// connect timeout of db/PgConnect.h unless the string sets one.
std::unique_ptr<NativeConnection> openNative(const ConnectOptions &options);

// The ERP's session start on PostgreSQL, created with the schema:
// kelmo.iniciar_sessao() creates the session's private work tables
// (pg_temp.clausula_in, pg_temp.kelmo_session, pg_temp.mapa_sif_ded063_tmp:
// what KELMO.CLAUSULA_IN, KELMO.KELMO_SESSION and
// KELMO_VEN.MAPA_SIF_DED063_TMP are in the module's statements) when they are
// missing, silently. The statement that creates the function:
const char *pgSessionStartRoutine();

// The ERP's session start on a PostgreSQL connection (kelmo.iniciar_sessao:
// the session's private work tables; idempotent). SQLite connections get
// theirs when the routines are registered. Throws db::DbError.
void beginSession(PGconn *conn);

// Leaves connection parameters for the module as the ERP does: one row per
// parameter in the session table (name "*BDE*" + NAME, the value as text,
// n_value 1, 2, ... in the given order). Throws db::DbError.
void leaveSessionParams(const NativeConnection &conn, const std::vector<std::pair<QString, QString>> &params);

// A PostgreSQL database of its own for one run of a tool or a test: created
// on the server of `serverConninfo` (key=value or URI form) under the name
// prefix_<process id>_<serial>, dropped (WITH FORCE) when destroyed. Throws
// db::DbError.
class PgScratchDatabase {
public:
    PgScratchDatabase(const std::string &serverConninfo, const std::string &prefix);
    ~PgScratchDatabase();
    PgScratchDatabase(const PgScratchDatabase &) = delete;
    PgScratchDatabase &operator=(const PgScratchDatabase &) = delete;
    const std::string &name() const { return m_name; }
    // The server's connection string with this database's name.
    std::string conninfo() const;

private:
    std::string m_server;
    std::string m_name;
};

// `conninfo` (key=value or URI form) with another database name, as a
// key=value string. Throws db::DbError without quoting the string.
std::string withDatabase(const std::string &conninfo, const std::string &dbname);

// Installs the connection setup hooks of the ERP database on the database
// layer, for both engines:
//   SQLite, adopted:  session state and work tables when missing; only the
//                     routines the connection lacks are registered, so the
//                     host's own functions are never replaced;
//   SQLite, own:      the schema files beside the main file are attached,
//                     the routines registered, the session user set;
//   PostgreSQL:       beginSession.
void installConnectionSetup();

} // namespace ded::erp
