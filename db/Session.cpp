/*
 * Gathers the settings for an own login and prepares the session after it. ownLoginSettings merges
 * the default, the file's lines and the environment into "NAME=value" params and leaves passwords
 * out; ownLoginPassword looks the password up separately, so it never travels in those params.
 * runAfterConnect reads the company back from the Database's parameters and sends the role, NLS
 * and company statements. setEmpresa repeats only the company call, on the kDataBase alias.
 */
#include "Session.h"
#include "Dialect.h"
#include "Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace ded::db {

QString rolePasswordSetting(const Database &database)
{
    const QString fromParams = database.param(QStringLiteral("ROLE PASSWORD"));
    // Only a null parameter falls through to the environment: one that is present but empty counts
    // as an answer and wins.
    if (!fromParams.isNull())
        return fromParams;
    return qEnvironmentVariable("DED063_ROLE_PASSWORD");
}

double defaultCompany(const Database &database)
{
    const QString text = database.param(QStringLiteral("DEFAULT COMPANY")).trimmed();
    bool ok = false;
    const double v = QLocale().toDouble(text, &ok);
    return ok ? v : 1.0;
}

void runAfterConnect(Database &database, const QString &rolePassword)
{
    // No engine here takes the password with the role; an engine that does
    // would get it from the dialect's statement.
    (void)rolePassword;
    Query q(database.alias());
    const QString role = database.dialect().enableRole(QStringLiteral("KELMO_USER"));
    // Empty text must not be run: the SQLite backend, for one, throws on a statement with nothing
    // in it.
    if (!role.isEmpty()) {
        q.setSql(role);
        q.execSql();
    }
    q.setSql(QStringLiteral("{call KELMO.SET_NLS_PARAMETERS}"));
    q.execSql();
    q.setSql(QStringLiteral("{call KELMO.PKG_KELMO.SET_EMPRESA(:empresa)}"));
    q.setFloat(QStringLiteral("empresa"), defaultCompany(database));
    q.execSql();
}

namespace {

const char *const kSettingsFileName = "ded063.conf";

QString settingsFilePath(const QString &hostExecutableDir)
{
    // A path named here is returned without a check that it exists, so callers test for the file
    // before reading it.
    const QString named = qEnvironmentVariable("DED063_SETTINGS");
    if (!named.isEmpty())
        return named;
    const QString beside = QDir(hostExecutableDir).filePath(QString::fromLatin1(kSettingsFileName));
    return QFileInfo::exists(beside) ? beside : QString();
}

bool isPasswordName(const QString &name)
{
    return name.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("ROLE PASSWORD"), Qt::CaseInsensitive) == 0;
}

// "NAME=value" lines of the file (names trimmed, values as written).
QList<QPair<QString, QString>> readSettings(const QString &path)
{
    QList<QPair<QString, QString>> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DbError(QStringLiteral("Cannot read the settings file %1").arg(path));
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
            continue;
        // The split is at the first '=', so "USER NAME=a=b" gives the value "a=b". A line without
        // '=' or starting with it is skipped, not an error.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        out.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return out;
}

// Rewrites in place the first line whose name matches, without regard to case, else appends one. A
// later call thus overrides an earlier one, which gives ownLoginSettings its precedence.
void setParam(QStringList &params, const QString &name, const QString &value)
{
    for (QString &line : params)
        if (line.section(QLatin1Char('='), 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            line = name + QLatin1Char('=') + value;
            return;
        }
    params << name + QLatin1Char('=') + value;
}

} // namespace

OwnLoginSettings ownLoginSettings(const QString &hostExecutableDir)
{
    OwnLoginSettings s;
    s.params << QStringLiteral("DEFAULT COMPANY=1");
    s.file = settingsFilePath(hostExecutableDir);
    if (!s.file.isEmpty() && QFileInfo::exists(s.file))
        for (const auto &[name, value] : readSettings(s.file))
            if (!isPasswordName(name))
                setParam(s.params, name, value);
    const struct {
        const char *env;
        const char *name;
    } fromEnv[] = {
        {"DED063_ENGINE", "ENGINE"},
        {"DED063_SERVER", "SERVER NAME"},
        {"DED063_USER", "USER NAME"},
        {"DED063_DEFAULT_COMPANY", "DEFAULT COMPANY"},
    };
    // A variable that is set but empty still overrides the file, with an empty value.
    for (const auto &e : fromEnv)
        if (qEnvironmentVariableIsSet(e.env))
            setParam(s.params, QString::fromLatin1(e.name), qEnvironmentVariable(e.env));
    return s;
}

QString ownLoginPassword(const QString &settingsFile)
{
    if (qEnvironmentVariableIsSet("DED063_PASSWORD"))
        return qEnvironmentVariable("DED063_PASSWORD");
    if (settingsFile.isEmpty() || !QFileInfo::exists(settingsFile))
        return QString();
    // The first PASSWORD line decides, and the permissions are looked at only then, so a file
    // without a password may stay readable by others.
    for (const auto &[name, value] : readSettings(settingsFile)) {
        if (name.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) != 0)
            continue;
        const QFile::Permissions p = QFileInfo(settingsFile).permissions();
        if (p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther))
            throw DbError(
                QStringLiteral("The settings file %1 holds a password and may be read or changed by other users;"
                               " it is not used (allow only its owner: chmod 600)")
                    .arg(settingsFile));
        return value;
    }
    return QString();
}

void setEmpresa(double empresa)
{
    Query q(QString::fromLatin1(kDataBase));
    q.setSql(QStringLiteral("{call KELMO.PKG_KELMO.SET_EMPRESA(:empresa)}"));
    q.setFloat(QStringLiteral("empresa"), empresa);
    q.execSql();
}

} // namespace ded::db
