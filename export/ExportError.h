#pragma once
// A file that could not be written. The message names the file and the cause.
#include <QString>
#include <stdexcept>

namespace ded::exporter {

class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace ded::exporter
