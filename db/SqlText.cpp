/*
 * Scans statement text for parameters and converts dates to and from their text form.
 * rewriteParams is the one scanner; paramNamesOf runs it just for the names and drops the text.
 * The functions that return a QDateTime build it through calendarDateTime, which marks it as UTC
 * and turns an invalid day or time into an invalid result.
 */
#include "SqlText.h"
#include "SqlScan.h"

#include <QRegularExpression>

namespace ded::db {

QString rewriteParams(const QString &sql, const std::function<QString(const QString &)> &replace, QStringList *names)
{
    QString out;
    out.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype end = scan::skipQuoted(sql, i);
        if (end >= 0) {
            out += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        const QChar c = sql[i];
        if (c != QLatin1Char(':')) {
            out += c;
            ++i;
            continue;
        }
        // Consumed as a pair, so in ":::x" the first two colons become one and ":x" is still a
        // parameter.
        if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            out += QLatin1Char(':');
            i += 2;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && scan::isNameChar(sql[j]))
            ++j;
        if (j == i + 1) {
            out += c;
            ++i;
            continue;
        }
        const QString name = sql.mid(i + 1, j - i - 1);
        // For ":Emp" and then ":EMP" only "Emp" is listed, yet `replace` is called with both
        // spellings.
        if (names && !names->contains(name, Qt::CaseInsensitive))
            names->append(name);
        out += replace ? replace(name) : sql.mid(i, j - i);
        i = j;
    }
    return out;
}

QStringList paramNamesOf(const QString &sql)
{
    QStringList names;
    rewriteParams(sql, nullptr, &names);
    return names;
}

QDateTime calendarDateTime(const QDate &day, const QTime &time)
{
    if (!day.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(day, time, Qt::UTC);
}

QDateTime asCalendar(const QDateTime &dt)
{
    return dt.isValid() ? calendarDateTime(dt.date(), dt.time()) : QDateTime();
}

QString toSqlDateText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    const QDateTime c = asCalendar(dt);
    return c.time().msec() != 0 ? c.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                : c.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime parseSqlDateTime(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?)?"
                       "\\s*(?:(Z)|([+-])(\\d{2})(?::?(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return QDateTime();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return QDateTime();
    int ms = 0;
    // Pads or cuts the fraction to milliseconds: "5" becomes "500", so 500 ms; "1239" becomes
    // "123", cut and not rounded.
    if (m.capturedLength(7) > 0)
        ms = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    // Groups that did not match convert to 0, so a date alone means midnight. An hour such as 25
    // makes the QTime invalid and with it the result.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    return calendarDateTime(date, time);
}

// Stricter than parseSqlDateTime: no trimming, no 'T', no offset. It checks the shape only, so
// month 13 passes here and is caught when the text is parsed.
bool looksLikeSqlDateTime(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}(\\.\\d+)?$"));
    return text.size() >= 19 && re.match(text).hasMatch();
}

QDateTime finalDayEnd(const QDate &day)
{
    // 86400000 ms times 0.99999 is 86399136 ms; the rounding absorbs the inexact binary fraction.
    return calendarDateTime(day).addMSecs(qRound64(0.99999 * 86400000.0));
}

} // namespace ded::db
