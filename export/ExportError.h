#pragma once
// A file that could not be written (ded::Error of kind Output). The message
// names the file and the cause.
#include "core/Error.h"

namespace ded::exporter {

class ExportError : public Error {
public:
    explicit ExportError(const QString &message) : Error(ErrorKind::Output, message) {}
};

} // namespace ded::exporter
