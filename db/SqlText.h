#pragma once
// Helpers over statement text and the textual date form shared by the backends.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace ded::db {

// Walks a statement and rewrites its ":name" parameters. Names are letters,
// digits and underscores (":1" is a name). Text inside '...' literals,
// "..." identifiers, "--" line comments and "/* */" comments is copied as it
// stands; elsewhere "::" becomes one literal colon and a colon not followed by
// a name stays a colon. `replace` gets each name as written and returns what
// stands in its place; `names`, when given, receives the distinct names in
// order of first appearance (compared without regard to case).
QString rewriteParams(const QString &sql, const std::function<QString(const QString &name)> &replace,
                      QStringList *names = nullptr);

// Distinct parameter names of a statement, in order of first appearance.
QStringList paramNamesOf(const QString &sql);

// Dates and date-times are calendar values: a day and a time of day as the
// ERP stores them, never an instant of the local clock (local midnight does
// not exist on some daylight-saving days, so a local QDateTime of such a day
// is invalid). The layer keeps them in QDateTimes set to Qt::UTC, used only
// as a neutral carrier of the fields; it never converts between zones.

// The calendar value of a day and a time of day.
QDateTime calendarDateTime(const QDate &day, const QTime &time = QTime(0, 0));

// The same fields as a calendar value, whatever the time zone setting of `dt` (the day
// and time it shows are taken as they stand).
QDateTime asCalendar(const QDateTime &dt);

// The textual form of a date-time on engines that keep dates as text:
// "YYYY-MM-DD HH:MM:SS", followed by ".fff" only when the milliseconds are
// not zero, from the fields `dt` shows. One value therefore has one text, and
// text order is time order.
QString toSqlDateText(const QDateTime &dt);

// Parses "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.f...]]" (a 'T' may stand for
// the blank) into a calendar value. A trailing "+HH[:MM]"/"-HH[:MM]"/"Z"
// offset is accepted and dropped: the day and time stay as written. Returns
// an invalid QDateTime for anything else.
QDateTime parseSqlDateTime(const QString &text);

// True for the full date-time text form (date, blank, time with seconds).
bool looksLikeSqlDateTime(const QString &text);

// The last counted moment of a period's final day, as a calendar value:
// midnight plus 0.99999 of a day (23:59:59.136).
QDateTime finalDayEnd(const QDate &day);

} // namespace ded::db
