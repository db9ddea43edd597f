#pragma once
// The report engine's failures: template errors, unknown components or fields,
// device failures (ded::Error of kind Report). The message names what failed.
#include "core/Error.h"

namespace ded::engine {

class EngineError : public Error {
public:
    explicit EngineError(const QString &message) : Error(ErrorKind::Report, message) {}
};

} // namespace ded::engine
