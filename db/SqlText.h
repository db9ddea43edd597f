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
QString rewriteParams(const QString &sql,
                      const std::function<QString(const QString &name)> &replace,
                      QStringList *names = nullptr);

// Distinct parameter names of a statement, in order of first appearance.
QStringList paramNamesOf(const QString &sql);

// The textual form of a date-time on engines that keep dates as text:
// "YYYY-MM-DD HH:MM:SS", followed by ".fff" only when the milliseconds are
// not zero. One instant therefore has one text, and text order is time order.
QString toSqlDateText(const QDateTime &dt);

// Parses "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.f...]]" (a 'T' may stand for
// the blank) with an optional "+HH[:MM]"/"-HH[:MM]"/"Z" offset, which is then
// converted to local time. Returns an invalid QDateTime for anything else.
QDateTime parseSqlDateTime(const QString &text);

// True for the full date-time text form (date, blank, time with seconds).
bool looksLikeSqlDateTime(const QString &text);

// The last counted instant of a period's final day: midnight plus 0.99999 of
// a day (23:59:59.136).
QDateTime finalDayEnd(const QDate &day);

} // namespace ded::db
