#pragma once
// Opening a PostgreSQL connection, shared by the layer's own login and by the
// tools that open a connection for the module to adopt.
#include <QString>

typedef struct pg_conn PGconn;

namespace ded::db {

// Seconds a connection attempt may take when neither the connection string
// (connect_timeout) nor PGCONNECT_TIMEOUT sets a limit: a server that accepts
// the connection and never answers must not hang the caller.
inline constexpr int kDefaultConnectTimeoutSeconds = 10;

// Connects with libpq. `conninfo` is a database name, a key=value string or a
// postgresql:// URI; `user` and `password`, when not empty, are sent as their
// own keywords and win over the string's. Returns an open connection owned by
// the caller. Throws DbError on failure; its text never holds the connection
// string, the URI or a password (a string libpq cannot parse is reported
// without its text, since libpq's own message quotes it).
PGconn *connectPg(const QString &conninfo, const QString &user = QString(), const QString &password = QString());

} // namespace ded::db
