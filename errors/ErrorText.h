#pragma once
// From an exception to the texts of the error dialog: the technical text (the
// error's own words, with every secret taken out), the readable text the ERP's
// message function returns for it, and the built-in Portuguese text used when
// that function cannot be reached. Every kind of error the module raises is
// turned into text here, in one place.
#include <QString>
#include <exception>

namespace ded::errors {

// What kind of failure an exception reports, as far as the dialog cares.
enum class ErrorKind { Database, ConnectionLost, Report, Output, Other };

ErrorKind errorKind(const std::exception &e);

// The error's own text (the module's errors: the message with the engine's
// native code in front; anything else: what()), without secrets
// (removeSecrets).
QString technicalText(const std::exception &e);

// Takes out of a text every password, connection string and URI with
// credentials: "password=..." (and "pwd", "passwd", quoted or not), a
// key=value connection string as a whole ("host=... port=... dbname=..."),
// "postgresql://user:secret@host/db" and other URIs with a user part. What
// is taken out is replaced by "***".
QString removeSecrets(const QString &text);

// The accounting marker is case-sensitive.
bool isAccountingError(const QString &technical);

// Built-in readable text, for when the ERP's message function failed.
QString builtInMessage(ErrorKind kind);

// Asks the ERP's message function (kelmo.pkg_erro.mensagem_erro) for the
// readable text of `technical`, bound as a parameter. Throws what the
// database throws (the connection is gone, the function is missing).
QString mensagemErro(const QString &technical);

// The readable text to show: the message function's answer (secrets taken
// out as well), or builtInMessage() when it fails or returns nothing.
QString readableText(const std::exception &e, const QString &technical);

} // namespace ded::errors
