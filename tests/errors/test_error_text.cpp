// Secrets never reach a text the user sees or copies, whatever the engine's
// message holds; ordinary texts pass unchanged.
#include "db/DbError.h"
#include "engine/EngineError.h"
#include "errors/ErrorText.h"
#include "export/ExportError.h"

#include <gtest/gtest.h>

using namespace ded;

namespace {

struct SecretCase {
    const char *raw;
    const char *secret; // must be gone
    const char *kept;   // must stay (the useful part of the message)
};

const SecretCase kSecretCases[] = {
    {"could not connect: postgresql://kelmo:s3cr3t@db.example:5432/erp", "s3cr3t", "could not connect"},
    {"connection to postgres://db.example/erp?password=s3cr3t&sslmode=require failed", "s3cr3t", "failed"},
    {"FATAL: host=db.example port=5432 dbname=erp user=kelmo password=s3cr3t: refused", "s3cr3t", "refused"},
    {"conninfo \"host=10.0.0.5 password='s 3cr3t' dbname=erp\" rejected", "3cr3t", "rejected"},
    {"login failed, PASSWORD = s3cr3t", "s3cr3t", "login failed"},
    {"senha: s3cr3t incorreta", "s3cr3t", "incorreta"},
    {"pwd=s3cr3t;uid=kelmo", "s3cr3t", "uid"},
    // the host of a conninfo is taken out with the rest of the string
    {"host=db.internal.example dbname=erp: timeout expired", "db.internal.example", "timeout expired"},
};

} // namespace

TEST(ErrorText, SecretsAreTakenOutOfEveryMessage)
{
    for (const SecretCase &c : kSecretCases) {
        const QString out = errors::removeSecrets(QString::fromUtf8(c.raw));
        EXPECT_FALSE(out.contains(QString::fromUtf8(c.secret))) << c.raw << " -> " << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.kept))) << c.raw << " -> " << out.toStdString();
    }
}

TEST(ErrorText, OrdinaryMessagesPassUnchanged)
{
    const char *const texts[] = {
        "UNIQUE constraint failed: usuario.usuario",
        "ERROR:  duplicate key value violates unique constraint \"usuario_pkey\"\nDETAIL:  Key (usuario)=(X) already "
        "exists.",
        "Relatório ppRelAbate: campo DATA_ABATE não encontrado",
        "no such column: host",
    };
    for (const char *t : texts)
        EXPECT_EQ(errors::removeSecrets(QString::fromUtf8(t)).toStdString(), std::string(t));
}

TEST(ErrorText, KindFollowsTheErrorTypeAndTheLostConnection)
{
    EXPECT_EQ(errors::errorKind(db::DbError(QStringLiteral("UNIQUE constraint failed"))), errors::ErrorKind::Database);
    EXPECT_EQ(errors::errorKind(db::DbError(QStringLiteral("server closed the connection unexpectedly"))),
              errors::ErrorKind::ConnectionLost);
    EXPECT_EQ(
        errors::errorKind(db::DbError(QStringLiteral("FATAL:  terminating connection due to administrator command"))),
        errors::ErrorKind::ConnectionLost);
    EXPECT_EQ(errors::errorKind(engine::EngineError(QStringLiteral("x"))), errors::ErrorKind::Report);
    EXPECT_EQ(errors::errorKind(exporter::ExportError(QStringLiteral("x"))), errors::ErrorKind::Output);
    EXPECT_EQ(errors::errorKind(std::runtime_error("x")), errors::ErrorKind::Other);
}

TEST(ErrorText, AccountingMarkerIsCaseSensitive)
{
    EXPECT_TRUE(errors::isAccountingError(QStringLiteral("ORA-20001: CTB_ONLINE: lançamento sem conta")));
    EXPECT_FALSE(errors::isAccountingError(QStringLiteral("ctb_online: lançamento sem conta")));
    EXPECT_FALSE(errors::isAccountingError(QStringLiteral("Ctb_Online")));
}

// Without a database the readable text is the built-in one, never the raw text.
TEST(ErrorText, WithoutDatabaseTheBuiltInTextIsShown)
{
    const db::DbError lost(QStringLiteral("server closed the connection unexpectedly\n\tThis probably means..."));
    const QString shown = errors::readableText(lost, errors::technicalText(lost));
    EXPECT_EQ(shown, errors::builtInMessage(errors::ErrorKind::ConnectionLost));
    EXPECT_FALSE(shown.contains(QLatin1String("server closed")));
}
