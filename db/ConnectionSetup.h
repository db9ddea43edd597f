#pragma once
// Preparation of every connection the database layer works on: a handle
// adopted from the host and a connection of its own login. The layer knows no
// ERP database; the program that links it (the module's shell, the
// command-line tool, the tests) installs, per engine, what its ERP database
// needs on a connection (routines, session work tables, schema files).
#include <QString>
#include <functional>

namespace ded::db {

// The engines of the database layer. The values are those of the module's
// public handle (Ded063Engine), so the shell passes a host's value through.
enum class Engine { Sqlite = 1, PostgreSql = 2 };

// A native connection of one engine: sqlite3* or PGconn*.
struct NativeHandle {
    Engine engine;
    void *native;
};

enum class Origin {
    Adopted, // the host's connection: prepare it without replacing what the host set up
    Own,     // opened by this layer from its parameter list
};

struct ConnectionSetup {
    Engine engine;
    void *native; // sqlite3* or PGconn*
    Origin origin;
    QString user; // own login: the USER NAME parameter; adopted: empty
};

using SetupHook = std::function<void(const ConnectionSetup &)>;

// Installs the hook of one engine (an empty function removes it). A hook
// throws DbError to refuse the connection.
void setConnectionSetupHook(Engine engine, SetupHook hook);

// Runs the installed hook of the connection's engine, if any.
void runConnectionSetup(const ConnectionSetup &setup);

} // namespace ded::db
