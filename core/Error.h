#pragma once
// The one error type of the module. Every failure that reaches a caller says
// what kind of failure it is, carries the engine's own code when a database
// gave one (PostgreSQL's SQLSTATE, SQLite's extended result code) and the
// message. What follows from a failure (the command-line tool's exit code, the
// error dialog's texts) is decided from the kind alone.
//
// The layers keep their own names for it (db::DbError, engine::EngineError,
// exporter::ExportError): each is this type with its kind set.
#include <QString>
#include <stdexcept>

namespace ded {

enum class ErrorKind {
    Database,       // a statement or connection attempt failed
    ConnectionLost, // the connection the module worked on is gone
    Report,         // a template, component or field of a report, a device
    Output,         // a file that could not be written
    InvalidInput,   // a value given by the user that cannot be used
};

class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const QString &message, const QString &nativeCode = QString())
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_code(nativeCode)
    {
    }

    ErrorKind kind() const { return m_kind; }
    // The text of the failure (the engine's own for a database error); it
    // never contains a password.
    const QString &message() const { return m_message; }
    // "SQLSTATE 23505" or "SQLITE 19/2067" (primary / extended result
    // code); empty when no database gave a code.
    const QString &nativeCode() const { return m_code; }
    // The text the ERP's message function receives: the native code in front
    // of the message, as the server's own texts carry theirs
    // ("SQLSTATE 23505: duplicate key value ..."); the message alone without
    // a code.
    QString rawText() const { return m_code.isEmpty() ? m_message : m_code + QStringLiteral(": ") + m_message; }

private:
    ErrorKind m_kind;
    QString m_message;
    QString m_code;
};

// The native codes as rawText() writes them.
inline QString sqlStateCode(const QString &sqlState)
{
    return QStringLiteral("SQLSTATE ") + sqlState;
}
inline QString sqliteCode(int extendedResultCode)
{
    return QStringLiteral("SQLITE %1/%2").arg(extendedResultCode & 0xff).arg(extendedResultCode);
}

} // namespace ded
