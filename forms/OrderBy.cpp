#include "forms/Forms5.h"

#include <QStringList>

namespace ded {

QStringList rewriteOrderBy(const QStringList &sql, const QString &fieldName)
{
    static const QString orderMarker = QStringLiteral("/* Clausula ORDER BY */");
    static const QString whereMarker = QStringLiteral("/* Clausula WHERE */");

    int last = -1;
    for (int i = 0; i < sql.size(); ++i)
        if (sql.at(i).contains(orderMarker))
            last = i;

    QStringList out = sql;
    if (last >= 0)
        out.erase(out.begin() + last, out.end());
    else
        out << whereMarker;

    QString quoted = fieldName;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    out << orderMarker << QStringLiteral("ORDER BY \"%1\"").arg(quoted);
    return out;
}

} // namespace ded
