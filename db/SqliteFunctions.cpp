/*
 * Replaces SQLite's upper, lower and like with versions that work on Unicode text through Qt.
 * registerTextFunctions hands the callbacks to SQLite; each one gives null for a null argument and
 * otherwise turns its UTF-8 arguments into QString. likeFn goes on to UCS-4 arrays and leaves the
 * comparison to likeMatch, which knows nothing of SQLite and keeps no state between calls.
 */
#include "SqliteFunctions.h"

#include <QList>
#include <QString>
#include <sqlite3.h>

#include <vector>

namespace ded::db {

namespace {

QString argText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy at once, which is needed because b is
    // destroyed on return.
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void upperFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, argText(argv[0]).toUpper());
}

void lowerFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, argText(argv[0]).toLower());
}

void likeFn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    char32_t escape = 0;
    if (argc == 3) {
        const QList<uint> e = argText(argv[2]).toUcs4();
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.front();
    }
    // SQLite turns x LIKE y into like(y, x), so the pattern arrives first. UCS-4 has one element
    // per code point, so '_' also matches a character that takes two UTF-16 units.
    const QList<uint> pattern = argText(argv[0]).toUcs4();
    const QList<uint> text = argText(argv[1]).toUcs4();
    sqlite3_result_int(ctx, likeMatch(reinterpret_cast<const char32_t *>(pattern.constData()), long(pattern.size()),
                                      reinterpret_cast<const char32_t *>(text.constData()), long(text.size()), escape)
                                ? 1
                                : 0);
}

} // namespace

bool likeMatch(const char32_t *p, long pn, const char32_t *t, long tn, char32_t escape)
{
    // Iterative match with one back-tracking point for the last '%'.
    long pi = 0, ti = 0, starP = -1, starT = 0;
    while (ti < tn) {
        if (pi < pn) {
            const char32_t c = p[pi];
            if (c == U'%') {
                starP = ++pi;
                starT = ti;
                continue;
            }
            // An escape that ends the pattern has nothing to protect and is compared as an
            // ordinary character below.
            if (escape && c == escape && pi + 1 < pn) {
                if (p[pi + 1] == t[ti]) {
                    pi += 2;
                    ++ti;
                    continue;
                }
            } else if (c == U'_' || c == t[ti]) {
                ++pi;
                ++ti;
                continue;
            }
        }
        if (starP < 0)
            return false;
        // Lets the last '%' take one more character and retries. With "%ab" and "aab" the b fails
        // against the second a, so starT goes from 0 to 1 and "ab" then matches.
        pi = starP;
        ti = ++starT;
    }
    while (pi < pn && p[pi] == U'%')
        ++pi;
    return pi == pn;
}

int registerTextFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, upperFn, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, lowerFn, nullptr, nullptr, nullptr);
    // LIKE calls the two-argument form and LIKE with ESCAPE the three-argument one, so both are
    // replaced.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFn, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFn, nullptr, nullptr, nullptr);
    return rc;
}

} // namespace ded::db
