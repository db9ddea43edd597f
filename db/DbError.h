#pragma once
#include "core/Error.h"

namespace ded::db {

// A database failure (ded::Error of kind Database or ConnectionLost).
// message() is the engine's own text; nativeCode() the engine's code.
class DbError : public Error {
public:
    explicit DbError(const QString &message, const QString &nativeCode = QString(),
                     ErrorKind kind = ErrorKind::Database)
        : Error(kind, message, nativeCode)
    {
    }
};

} // namespace ded::db
