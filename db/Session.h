#pragma once
// Preparing a database session on an own login, and the session's company.
#include "Database.h"

#include <QString>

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

// Makes `empresa` the current company of the Data_Base session
// (KELMO.PKG_KELMO.SET_EMPRESA, bound as float).
void setEmpresa(double empresa);

} // namespace ded::db
