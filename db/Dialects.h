#pragma once
// The two engines' dialects.
#include "Dialect.h"

namespace ded::db {

// SQLite: dates are text; ERP routines are connection functions named
// schema_pkg_name; the session user is the ERP function kelmo_user(); there
// are no roles (access is the file's), so enableRole() is empty.
class SqliteDialect : public Dialect {
public:
    QString name() const override;
    QString currentUser() const override;
    QString currentTimestamp() const override;
    QString truncDay(const QString &expr) const override;
    QString routineName(const QString &oracleName) const override;
    QString functionCall(const QString &oracleName, const QString &args) const override;
    QString procedureCall(const QString &oracleName, const QString &args) const override;
    QString firstRowOnly() const override;
    QString enableRole(const QString &role) const override;
    QString sessionSchema() const override;
};

// PostgreSQL: the login name is session_user (current_user would name the
// role after SET ROLE); {now} is the statement's local time to the second; a role is
// enabled with SET ROLE, which takes no password on this engine.
class PgDialect : public Dialect {
public:
    QString name() const override;
    QString currentUser() const override;
    QString currentTimestamp() const override;
    QString truncDay(const QString &expr) const override;
    QString routineName(const QString &oracleName) const override;
    QString functionCall(const QString &oracleName, const QString &args) const override;
    QString procedureCall(const QString &oracleName, const QString &args) const override;
    QString firstRowOnly() const override;
    QString enableRole(const QString &role) const override;
    QString sessionSchema() const override;
};

} // namespace ded::db
