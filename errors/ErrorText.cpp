#include "ErrorText.h"

#include "core/Error.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "engine/EngineError.h"
#include "export/ExportError.h"

#include <QRegularExpression>

namespace ded::errors {

namespace {

// What the database client says when the server went away or cannot be
// reached (libpq, SQLite, Oracle), compared without regard to case.
const char *const kConnectionLostFragments[] = {
    "server closed the connection",
    "no connection to the server",
    "terminating connection",
    "connection to server",
    "could not connect to server",
    "could not receive data from server",
    "could not send data to server",
    "connection lost",
    "conexão com o banco de dados foi perdida",
    "ORA-03113",
    "ORA-03114",
    "ORA-03135",
};

// The error's own text as the ERP's message function receives it: with the
// engine's native code in front ("SQLSTATE 23505: ...", "SQLITE 19/2067: ..."),
// as the server's own texts carry theirs.
QString rawText(const std::exception &e)
{
    if (const auto *d = dynamic_cast<const ded::Error *>(&e))
        return d->rawText();
    return QString::fromUtf8(e.what());
}

} // namespace

ErrorKind errorKind(const std::exception &e)
{
    const auto *d = dynamic_cast<const ded::Error *>(&e);
    if (!d)
        return ErrorKind::Other;
    switch (d->kind()) {
    case ded::ErrorKind::ConnectionLost:
        return ErrorKind::ConnectionLost;
    case ded::ErrorKind::Database: {
        // A client that did not say so in its code (a text of another layer)
        // is still recognised by its words.
        const QString text = d->message();
        for (const char *f : kConnectionLostFragments)
            if (text.contains(QString::fromUtf8(f), Qt::CaseInsensitive))
                return ErrorKind::ConnectionLost;
        return ErrorKind::Database;
    }
    case ded::ErrorKind::Report:
        return ErrorKind::Report;
    case ded::ErrorKind::Output:
        return ErrorKind::Output;
    case ded::ErrorKind::InvalidInput:
        break;
    }
    return ErrorKind::Other;
}

QString technicalText(const std::exception &e)
{
    return removeSecrets(rawText(e));
}

QString removeSecrets(const QString &text)
{
    static const QString kHidden = QStringLiteral("***");
    QString out = text;
    // URIs with a user part: scheme://user[:password]@host...
    static const QRegularExpression uri(QStringLiteral(R"([A-Za-z][A-Za-z0-9+.\-]*://[^\s/@'"]*@[^\s'"]*)"));
    out.replace(uri, kHidden);
    // Any URI of a database client, with or without credentials (its query
    // part may carry a password).
    static const QRegularExpression dbUri(QStringLiteral(R"((?:postgres(?:ql)?|sqlite|oracle|jdbc:[a-z]+)://[^\s'"]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    out.replace(dbUri, kHidden);
    // A key=value connection string: two or more known keys in a row.
    static const QRegularExpression conninfo(
        QStringLiteral(R"((?:\b(?:host|hostaddr|port|dbname|user|password|passfile|sslmode|connect_timeout|)"
                       R"(application_name|options|service)\s*=\s*(?:'(?:[^'\\]|\\.)*'|\S+)\s*){2,})"),
        QRegularExpression::CaseInsensitiveOption);
    out.replace(conninfo, kHidden + QLatin1Char(' '));
    // A password on its own, whatever separates it from its name.
    static const QRegularExpression password(
        QStringLiteral(R"(\b(password|passwd|pwd|senha)\s*[=:]\s*(?:'(?:[^'\\]|\\.)*'|"[^"]*"|[^\s;,&]+))"),
        QRegularExpression::CaseInsensitiveOption);
    out.replace(password, QStringLiteral("\\1=") + kHidden);
    return out;
}

bool isAccountingError(const QString &technical)
{
    return technical.contains(QLatin1String("CTB_ONLINE"), Qt::CaseSensitive);
}

QString builtInMessage(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::ConnectionLost:
        return QStringLiteral("A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.");
    case ErrorKind::Database:
        return QStringLiteral("Ocorreu um erro no banco de dados e a mensagem do sistema não pôde ser obtida.\n"
                              "Use \"Copiar informações técnicas\" para enviar os detalhes ao suporte.");
    case ErrorKind::Report:
        return QStringLiteral("Não foi possível gerar o relatório.\n"
                              "Use \"Copiar informações técnicas\" para enviar os detalhes ao suporte.");
    case ErrorKind::Output:
        return QStringLiteral("Não foi possível gravar o arquivo.\n"
                              "Use \"Copiar informações técnicas\" para ver os detalhes.");
    case ErrorKind::Other:
        break;
    }
    return QStringLiteral("Ocorreu um erro inesperado.\n"
                          "Use \"Copiar informações técnicas\" para enviar os detalhes ao suporte.");
}

QString mensagemErro(const QString &technical)
{
    db::Query q;
    q.setSql(QStringLiteral("select {fn kelmo.pkg_erro.mensagem_erro(:1)} mensagem from dual"));
    q.setText(QStringLiteral("1"), technical);
    q.open();
    return q.isEmpty() ? QString() : q.asString(QStringLiteral("mensagem"));
}

QString readableText(const std::exception &e, const QString &technical)
{
    QString shown;
    try {
        shown = removeSecrets(mensagemErro(technical));
    } catch (...) {
        shown.clear();
    }
    // A lost connection is said in the module's own words even when the
    // message function answered with the client's raw text.
    const ErrorKind kind = errorKind(e);
    if (shown.trimmed().isEmpty() || (kind == ErrorKind::ConnectionLost && shown == technical))
        return builtInMessage(kind);
    return shown;
}

} // namespace ded::errors
