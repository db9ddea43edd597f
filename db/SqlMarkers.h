#pragma once
// Rewrites of marked sections in a statement's text (a list of lines). A
// marker is a comment line such as "/* Clausula ORDER BY */"; the text after
// the last marker line is the section that the rewrite replaces. The order
// switch of the maps and the column-title sort of the consult windows and
// search dialogs all go through here.
#include <QString>
#include <QStringList>

namespace ded::db {

inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");
inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");

// Every line from the last line holding the ORDER BY marker to the end
// becomes the marker line and `orderLine`. A text without the marker keeps
// all its lines; `addedWhenNoMarker` is appended to it before the new
// section (the consult windows add the WHERE marker there).
QStringList replaceOrderBy(const QStringList &sql, const QString &orderLine,
                           const QStringList &addedWhenNoMarker = {});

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
// engine, as on the ERP's own database.
QString orderByColumn(const QString &fieldName);

} // namespace ded::db
