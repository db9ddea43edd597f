#pragma once
// Lexical helper shared by the parameter and escape scanners.
#include <QString>

namespace ded::db::scan {

// When sql[i] opens a '...' literal, a "..." identifier, a "--" comment or a
// "/* */" comment, returns the index just past its end (the text's length when
// it is not closed); otherwise returns -1. Doubled quotes inside literals and
// identifiers are part of them.
inline qsizetype skipQuoted(const QString &sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        qsizetype j = i + 1;
        while (j < n) {
            if (sql[j] == c) {
                if (j + 1 < n && sql[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
        qsizetype j = sql.indexOf(QLatin1Char('\n'), i + 2);
        return j < 0 ? n : j; // the line break itself is ordinary text
    }
    if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
        qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
        return j < 0 ? n : j + 2;
    }
    return -1;
}

inline bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace ded::db::scan
