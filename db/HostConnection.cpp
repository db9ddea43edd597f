/*
 * Reads a native connection's health and server session from libpq, and words the error for a lost
 * one; other engines and null handles get false or 0.
 */
#include "HostConnection.h"

#include <libpq-fe.h>

namespace ded::db {

bool nativeConnectionLost(const NativeHandle &handle)
{
    if (handle.engine != Engine::PostgreSql || !handle.native)
        return false;
    // PQstatus sends nothing to the server; it reports what libpq already knows.
    return PQstatus(static_cast<PGconn *>(handle.native)) == CONNECTION_BAD;
}

long long nativeSessionId(const NativeHandle &handle)
{
    if (handle.engine != Engine::PostgreSql || !handle.native)
        return 0;
    return PQbackendPID(static_cast<PGconn *>(handle.native));
}

QString connectionLostText(const QString &detail)
{
    const QString text = QStringLiteral("A conexão com o banco de dados foi perdida");
    return detail.isEmpty() ? text : text + QStringLiteral(": ") + detail;
}

} // namespace ded::db
