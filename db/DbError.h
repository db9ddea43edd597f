#pragma once
#include <QString>
#include <stdexcept>

namespace ded::db {

// A database failure. message() is the engine's own text (the error dialog
// translates it later); it never contains a password.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }
private:
    QString m_message;
};

} // namespace ded::db
