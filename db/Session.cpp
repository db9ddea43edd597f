#include "Session.h"
#include "Dialect.h"
#include "Query.h"

#include <QLocale>

namespace ded::db {

QString rolePasswordSetting(const Database &database) {
    const QString fromParams = database.param(QStringLiteral("ROLE PASSWORD"));
    if (!fromParams.isNull())
        return fromParams;
    return qEnvironmentVariable("DED063_ROLE_PASSWORD");
}

double defaultCompany(const Database &database) {
    const QString text = database.param(QStringLiteral("DEFAULT COMPANY")).trimmed();
    bool ok = false;
    const double v = QLocale().toDouble(text, &ok);
    return ok ? v : 1.0;
}

void runAfterConnect(Database &database, const QString &rolePassword) {
    // No engine here takes the password with the role; an engine that does
    // would get it from the dialect's statement.
    (void)rolePassword;
    Query q(database.alias());
    const QString role = database.dialect().enableRole(QStringLiteral("KELMO_USER"));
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

void setEmpresa(double empresa) {
    Query q(QString::fromLatin1(kDataBase));
    q.setSql(QStringLiteral("{call KELMO.PKG_KELMO.SET_EMPRESA(:empresa)}"));
    q.setFloat(QStringLiteral("empresa"), empresa);
    q.execSql();
}

} // namespace ded::db
