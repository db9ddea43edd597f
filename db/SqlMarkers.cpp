#include "SqlMarkers.h"

namespace ded::db {

QStringList replaceOrderBy(const QStringList &sql, const QString &orderLine,
                           const QStringList &addedWhenNoMarker)
{
    int last = -1;
    for (int i = 0; i < sql.size(); ++i)
        if (sql.at(i).contains(kOrderByMarker))
            last = i;

    QStringList out = sql;
    if (last >= 0)
        out.erase(out.begin() + last, out.end());
    else
        out << addedWhenNoMarker;
    out << kOrderByMarker << orderLine;
    return out;
}

QString orderByColumn(const QString &fieldName)
{
    QString quoted = fieldName;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("ORDER BY \"%1\" NULLS LAST").arg(quoted);
}

} // namespace ded::db
