#pragma once
// Rewrites of marked sections in a statement's text (a list of lines). A
// marker is a comment line such as "/* Clausula ORDER BY */"; the text after
// the last marker line is the section that the rewrite replaces. The order
// switch of the maps and the column-title sort of the consult windows and
// search dialogs all go through here; so does the switch of named optional
// sections (switchSections below).
#include <QString>
#include <QStringList>

namespace ded::db {

class Query;

inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");
inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");

// Every line from the last line holding the ORDER BY marker to the end
// becomes the marker line and `orderLine`. A text without the marker keeps
// all its lines; `addedWhenNoMarker` is appended to it before the new
// section (the consult windows add the WHERE marker there).
QStringList replaceOrderBy(const QStringList &sql, const QString &orderLine, const QStringList &addedWhenNoMarker = {});

// Replaces the filter section: when the last line holding the ORDER BY
// marker comes after the last line holding the WHERE marker, the lines from
// the WHERE marker up to (not including) the ORDER BY marker are removed;
// then the WHERE marker and `whereLines` go in their place. Without a WHERE
// marker they are inserted before the ORDER BY marker (or appended when
// there is none), so a filter is never added twice. The search dialogs'
// word search goes through here.
QStringList replaceWhere(const QStringList &sql, const QStringList &whereLines);

// "ORDER BY "NAME" NULLS LAST": the order line of a column-title click. A
// double quote inside the name is doubled. Empty values sort last on every
// engine, as on the ERP's own database. With the statement's result columns
// (`fields`, in order) the other columns follow by position as tie-breakers
// ("ORDER BY "B" NULLS LAST, 1 NULLS LAST, 3 NULLS LAST"), so that rows equal
// on the clicked column come in the same order on every engine.
QString orderByColumn(const QString &fieldName, const QStringList &fields = {});

// The tie-breakers of a column-title sort: ", P<direction>" for the position
// P (1-based) of every column of `fields` but the first one named
// `fieldName`; empty without fields. Positions, not names, so that two
// result columns of one name stay two keys.
QString orderTieBreakers(const QStringList &fields, const QString &fieldName,
                         const QString &direction = QStringLiteral(" NULLS LAST"));

// Every non-overlapping occurrence of `find` in `text`, left to right, becomes
// `replacement`; a replacement is never searched again. An empty `find`
// leaves the text as it is.
QString replaceAll(const QString &text, const QString &find, const QString &replacement);

// Named optional sections of a statement. A section N stands between two
// markers and is either on or off:
//
//   on:   /*N(I)*/ live SQL, :param starts a parameter /*N(F)*/
//   off:  /*N(R) the same text, every ':' doubled N(R)*/
//
// Off, the whole section with its markers is one comment, so its conditions
// and parameters are gone from the statement; doubling the colons keeps them
// from being parameters even to a reader that looked inside. Switching on
// undoes exactly that. A name may mark several sections: they switch
// together. A name that marks nothing changes nothing. Markers are matched by
// name and suffix ("LINHA" does not touch "LINHA_PRODUCAO"; a name ending in
// another name in use would, so names must not end in one another). Sections
// must not contain block comments or other sections: an off section is one
// block comment, and SQLite ends a block comment at the first "*/".
enum class SectionState { Off, On };
void switchSections(QString &sql, const QStringList &names, SectionState state);
QStringList switchSections(const QStringList &sql, const QStringList &names, SectionState state);
// On a query: its text is read once and written back once, even when nothing
// changed (which closes it); values bound under names still in the text stay.
void switchSections(Query &q, const QStringList &names, SectionState state);

} // namespace ded::db
