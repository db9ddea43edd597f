#pragma once
// Display formats of data fields and sums, printed with Brazilian separators
// ("1.234,500").
//
// Numbers: up to three sections "positive;negative;zero". In a section '0' is
// a required digit, '#' an optional digit, the first '.' places the decimal
// separator, a ',' in the integer part turns on thousands grouping, text in
// single or double quotes and any other character print as they stand. The
// value is rounded to the section's decimals first; a value that rounds to
// zero takes the zero section when there is one, else the positive section
// (never "-0,000"). A negative value with a negative section prints its
// absolute value in that section (the section supplies any sign); without
// one, the positive section is used with a leading '-'.
//
// Dates: "dd/mm/yyyy", "dd/mm/yyyy hh:mm:ss" and their family (d dd m mm yy
// yyyy h hh n nn s ss; "m"/"mm" right after an hour means minutes).
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace ded::engine {

QString formatNumber(double value, const QString &format);
QString formatDateTime(const QDateTime &value, const QString &format);

// A value without a display format: numbers in the shortest form with a
// decimal comma (no grouping), dates "dd/mm/yyyy" (with " hh:mm:ss" when the
// time is not midnight), text as it stands, null as "". Text that reads as an
// ISO date ("2025-03-01" or "2025-03-01 10:00:00[.fff]") is shown as a date.
QString formatPlain(const QVariant &value);

// A value with a display format: numeric formats for numbers (and numeric
// text), date formats for dates (and ISO date text). An empty format is
// formatPlain().
QString formatValue(const QVariant &value, const QString &format);

// True when the variant holds a date (or ISO date text); out receives it.
bool asDateTime(const QVariant &value, QDateTime *out);

// True when the variant holds a value of a numeric type (not numeric text).
bool isNumber(const QVariant &v);

} // namespace ded::engine
