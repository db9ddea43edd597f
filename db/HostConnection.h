#pragma once
// The state of a native connection handed over by the host: whether it is
// still usable and which server session it is on, so that a connection the
// host lost is reported as such and one the host reset (PQreset) is prepared
// again before it is used.
#include "ConnectionSetup.h"

#include <QString>

namespace ded::db {

// True when the engine says the connection is gone (PostgreSQL: PQstatus is
// CONNECTION_BAD). An SQLite handle is never lost.
bool nativeConnectionLost(const NativeHandle &handle);

// The server session the connection is on now (PostgreSQL: the backend's
// process id; it changes when the host resets the connection). 0 for SQLite.
long long nativeSessionId(const NativeHandle &handle);

// The error text of a lost connection; `detail` is the engine's own text, if
// any.
QString connectionLostText(const QString &detail = QString());

} // namespace ded::db
