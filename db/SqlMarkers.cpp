/*
 * Edits SQL text by finding marker comments and replacing what lies between them, without parsing
 * the SQL. replaceOrderBy and replaceWhere work on whole lines; the ORDER BY section has to come
 * last, since replaceOrderBy drops everything from its marker on. switchSections works on one
 * joined text, because a section may start and end inside lines, and its list and Query forms both
 * go through the string form.
 */
#include "SqlMarkers.h"

#include "Query.h"

namespace ded::db {

QStringList replaceOrderBy(const QStringList &sql, const QString &orderLine, const QStringList &addedWhenNoMarker)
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

QString orderByColumn(const QString &fieldName, const QStringList &fields)
{
    QString quoted = fieldName;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("ORDER BY \"%1\" NULLS LAST").arg(quoted) + orderTieBreakers(fields, fieldName);
}

QString orderTieBreakers(const QStringList &fields, const QString &fieldName, const QString &direction)
{
    QString out;
    // Stays -1 when the name is not among the fields, which excludes nothing: every column becomes
    // a tie-breaker.
    const qsizetype clicked = fields.indexOf(fieldName);
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (i != clicked)
            out += QStringLiteral(", %1%2").arg(i + 1).arg(direction);
    return out;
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

QString replaceAll(const QString &text, const QString &find, const QString &replacement)
{
    if (find.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(find, from); at >= 0; at = text.indexOf(find, from)) {
        out += QStringView(text).mid(from, at - from);
        out += replacement;
        // Moves past the match in the source text, so a replacement that contains `find`, such as
        // "::" for ":", is not matched again.
        from = at + find.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

void switchSections(QString &sql, const QStringList &names, SectionState state)
{
    const bool on = state == SectionState::On;
    for (const QString &n : names) {
        const QString openOn = QStringLiteral("/*") + n + QStringLiteral("(I)*/");
        const QString closeOn = QStringLiteral("/*") + n + QStringLiteral("(F)*/");
        const QString openOff = QStringLiteral("/*") + n + QStringLiteral("(R)");
        const QString closeOff = n + QStringLiteral("(R)*/");
        // Switching off looks only for the (I) and (F) markers, so a section already off is not
        // found and its colons are not doubled a second time: :x becomes ::x once, and :x again
        // when switched on.
        const QString &openFrom = on ? openOff : openOn;
        const QString &closeFrom = on ? closeOff : closeOn;
        const QString &openTo = on ? openOn : openOff;
        const QString &closeTo = on ? closeOn : closeOff;

        // One section per round, from the first opening marker to the first
        // closing marker after it; every marker rewritten leaves the text,
        // so the loop ends.
        for (;;) {
            const qsizetype open = sql.indexOf(openFrom);
            if (open < 0)
                break;
            // Starts after the opening marker, because in the off form both markers hold the text
            // N(R) and could otherwise overlap.
            const qsizetype close = sql.indexOf(closeFrom, open + openFrom.size());
            // An opening marker without a closing one ends the work for this name; sections
            // already switched stay switched.
            if (close < 0)
                break;
            const qsizetype end = close + closeFrom.size();
            QString span = sql.mid(open, end - open);
            span = replaceAll(span, openFrom, openTo);
            span = replaceAll(span, closeFrom, closeTo);
            span = on ? replaceAll(span, QStringLiteral("::"), QStringLiteral(":"))
                      : replaceAll(span, QStringLiteral(":"), QStringLiteral("::"));
            sql = sql.left(open) + span + sql.mid(end);
        }
    }
}

QStringList switchSections(const QStringList &sql, const QStringList &names, SectionState state)
{
    QString text = sql.join(QLatin1Char('\n'));
    switchSections(text, names, state);
    return text.split(QLatin1Char('\n'));
}

void switchSections(Query &q, const QStringList &names, SectionState state)
{
    QString text = q.sqlText();
    switchSections(text, names, state);
    q.setSql(text);
}

} // namespace ded::db
