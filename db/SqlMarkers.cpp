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

QStringList replaceWhere(const QStringList &sql, const QStringList &whereLines)
{
    int where = -1, order = -1;
    for (int i = 0; i < sql.size(); ++i) {
        if (sql.at(i).contains(kWhereMarker))
            where = i;
        if (sql.at(i).contains(kOrderByMarker))
            order = i;
    }
    QStringList out = sql;
    int at;
    if (where >= 0 && order > where) {
        out.erase(out.begin() + where, out.begin() + order);
        at = where;
    } else if (where >= 0 && order < 0) {
        // No ORDER BY marker: the filter runs to the end.
        out.erase(out.begin() + where, out.end());
        at = where;
    } else {
        at = order >= 0 ? order : int(out.size());
    }
    QStringList insert;
    insert << kWhereMarker << whereLines;
    for (int i = 0; i < insert.size(); ++i)
        out.insert(at + i, insert.at(i));
    return out;
}

} // namespace ded::db
