#pragma once
// Preparing a database session on an own login, and the session's company.
#include "Database.h"

#include <QString>
#include <QStringList>

namespace ded::db {

// The role password: the connection parameter "ROLE PASSWORD" when present,
// else the environment variable DED063_ROLE_PASSWORD, else empty. Never
// written to a log or a message.
QString rolePasswordSetting(const Database &database);

// The company of the parameter "DEFAULT COMPANY", read with the locale's
// decimal separator; 1 when it is missing or not a number.
double defaultCompany(const Database &database);

// The after-connect hook of an own login, with one statement object on the
// database, in this order (a failure stops it and propagates):
//   1. enables the role KELMO_USER (PostgreSQL: SET ROLE kelmo_user, which
//      takes no password there, so rolePassword is not sent; SQLite has no
//      roles and skips the step);
//   2. KELMO.SET_NLS_PARAMETERS;
//   3. KELMO.PKG_KELMO.SET_EMPRESA(defaultCompany(database)), bound as float.
void runAfterConnect(Database &database, const QString &rolePassword);

// Settings of an own login (the module used without DOVovo): what Database
// needs to log in by itself (Database.h), from a settings file and the
// environment.
//
// Settings file: the file that DED063_SETTINGS names, else "ded063.conf" in
// the host executable's folder when it exists. One "NAME=value" line per
// setting, names as in Database.h (ENGINE, SERVER NAME, USER NAME, DEFAULT
// COMPANY, PASSWORD); blank lines and lines starting with '#' are skipped.
// Environment, which wins over the file: DED063_ENGINE, DED063_SERVER,
// DED063_USER, DED063_DEFAULT_COMPANY; DED063_PASSWORD for the password.
struct OwnLoginSettings {
    QStringList params; // "NAME=value" lines without any password
    QString file;       // the settings file read, or empty
};
OwnLoginSettings ownLoginSettings(const QString &hostExecutableDir);

// The password of an own login, asked only when logging in: DED063_PASSWORD
// when set; else the PASSWORD line of the settings file, which is refused
// (DbError naming the file, never the password) when the file may be read by
// anyone but its owner; else empty (the server's own authentication).
QString ownLoginPassword(const QString &settingsFile);

// Makes `empresa` the current company of the Data_Base session
// (KELMO.PKG_KELMO.SET_EMPRESA, bound as float).
void setEmpresa(double empresa);

} // namespace ded::db
