#pragma once
// The one exception type of the report engine: template errors, unknown
// components or fields, device failures. The message names what failed.
#include <QString>
#include <stdexcept>

namespace ded::engine {

class EngineError : public std::runtime_error {
public:
    explicit EngineError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace ded::engine
