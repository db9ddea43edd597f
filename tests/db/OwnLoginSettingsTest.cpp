// Settings of the own login (the module used without DOVovo): a settings
// file and the environment; the password only from the environment or a file
// that no one but its owner may read.
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ded::db;

namespace {

// Checks how the own login gathers its parameters and its password from a settings file and from
// environment variables, and when it refuses the password. SetUp saves and clears the variables,
// so the machine's own settings cannot change a result, and TearDown puts them back. Tests write
// their file with chosen permissions into a temporary directory and then read it through
// ownLoginSettings and ownLoginPassword. The last test hands both to a Database to see the refusal
// stop a login.
class OwnLoginSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char *v : kVars) {
            saved.push_back({v, qgetenv(v), qEnvironmentVariableIsSet(v)});
            qunsetenv(v);
        }
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        for (const auto &s : saved)
            s.wasSet ? qputenv(s.name, s.value) : qunsetenv(s.name);
    }
    // Permissions are set explicitly after closing, because those of a newly created file depend
    // on the process's umask.
    QString write(const QString &name, const QByteArray &text, QFile::Permissions perms)
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        EXPECT_TRUE(QFile::setPermissions(path, perms));
        return path;
    }

    static constexpr const char *kVars[] = {"DED063_SETTINGS", "DED063_ENGINE",          "DED063_SERVER",
                                            "DED063_USER",     "DED063_DEFAULT_COMPANY", "DED063_PASSWORD"};
    // wasSet is kept apart because qgetenv gives an empty value both for an unset variable and for
    // one set to nothing. TearDown must unset the first and restore the second.
    struct Saved {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> saved;
    QTemporaryDir dir;
};

const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
// The server line has further equals signs in its value, so a line may only be split at the first
// one. The comment and the empty line must yield no parameter.
const QByteArray kFile = "# own login\n"
                         "ENGINE=POSTGRESQL\n"
                         "SERVER NAME=host=db.planta port=5432 dbname=erp\n"
                         "USER NAME=operador\n"
                         "PASSWORD=Segredo 42\n"
                         "\n";

TEST_F(OwnLoginSettingsTest, FileBesideTheHostThenEnvironmentWithoutThePassword)
{
    write("ded063.conf", kFile, kOwnerOnly);
    OwnLoginSettings s = ownLoginSettings(dir.path());
    EXPECT_EQ(s.file, QDir(dir.path()).filePath("ded063.conf"));
    // The company appears with its default although the file does not give it. The password line
    // is left out of the list and has to be asked for separately.
    EXPECT_EQ(s.params, (QStringList{"DEFAULT COMPANY=1", "ENGINE=POSTGRESQL",
                                     "SERVER NAME=host=db.planta port=5432 dbname=erp", "USER NAME=operador"}));
    EXPECT_EQ(ownLoginPassword(s.file), "Segredo 42");

    // A variable replaces the file's value for its own name only.
    qputenv("DED063_USER", "kelmo");
    qputenv("DED063_DEFAULT_COMPANY", "3");
    qputenv("DED063_PASSWORD", "Outro");
    s = ownLoginSettings(dir.path());
    EXPECT_TRUE(s.params.contains("USER NAME=kelmo"));
    EXPECT_TRUE(s.params.contains("DEFAULT COMPANY=3"));
    EXPECT_FALSE(s.params.join('\n').contains("Segredo"));
    EXPECT_EQ(ownLoginPassword(s.file), "Outro");

    // DED063_SETTINGS names another file; none at all gives the defaults.
    qputenv("DED063_SETTINGS", QDir(dir.path()).filePath("nao-existe.conf").toUtf8());
    qunsetenv("DED063_USER");
    qunsetenv("DED063_DEFAULT_COMPANY");
    qunsetenv("DED063_PASSWORD");
    s = ownLoginSettings(dir.path());
    // A named file that does not exist is not replaced by ded063.conf, which still lies in the
    // directory: its engine and server would otherwise show up here.
    EXPECT_EQ(s.params, QStringList{"DEFAULT COMPANY=1"});
    EXPECT_EQ(ownLoginPassword(s.file), "");
}

// One extra right for group or others is enough for a refusal, even if it is only the right to
// write.
TEST_F(OwnLoginSettingsTest, APasswordInAFileOthersMayReadIsRefused)
{
    struct Case {
        QFile::Permissions perms;
        bool refused;
    } cases[] = {
        {kOwnerOnly, false},
        {kOwnerOnly | QFile::ReadGroup, true},
        {kOwnerOnly | QFile::ReadOther, true},
        {kOwnerOnly | QFile::WriteOther, true},
    };
    for (const Case &c : cases) {
        const QString path = write("s.conf", kFile, c.perms);
        try {
            const QString pw = ownLoginPassword(path);
            EXPECT_FALSE(c.refused) << "accepted with permissions " << int(c.perms);
            EXPECT_EQ(pw, "Segredo 42");
        } catch (const DbError &e) {
            EXPECT_TRUE(c.refused) << e.what();
            // The message has to name the file so that the user can correct it, but must not quote
            // the password line.
            EXPECT_TRUE(e.message().contains(path)) << e.what();
            EXPECT_FALSE(e.message().contains("Segredo")) << e.what();
        }
    }
    // Without a password line any file may be read by others.
    const QString open = write("aberto.conf", "USER NAME=kelmo\n", kOwnerOnly | QFile::ReadOther);
    // Permissions matter only when there is a password to protect, so this file is accepted and
    // simply yields none.
    EXPECT_EQ(ownLoginPassword(open), "");
}

// The refusal reaches the query that logs in, before anything is sent.
TEST_F(OwnLoginSettingsTest, RefusalStopsTheLogin)
{
    const QString path = write("s.conf", kFile, kOwnerOnly | QFile::ReadOther);
    qputenv("DED063_SETTINGS", path.toUtf8());
    // With an empty directory argument, the file can be found only through DED063_SETTINGS.
    const OwnLoginSettings s = ownLoginSettings(QString());
    Database database(QString::fromLatin1(kDataBase));
    database.setParams(s.params);
    int asked = 0;
    // The password is fetched by a callback during the login, not stored with the parameters. The
    // counter shows whether it was asked for.
    database.setPasswordSource([&] {
        ++asked;
        return ownLoginPassword(s.file);
    });
    try {
        database.ensureConnected();
        ADD_FAILURE() << "logged in";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains("chmod 600")) << e.what();
    }
    // One attempt asks exactly once. The exception leaves the Database unconnected.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(database.connected());
}

} // namespace
