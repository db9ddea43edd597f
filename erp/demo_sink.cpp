/*
 * Turns typed rows into inserts for one of two database engines. A table is loaded by begin, then
 * a row call per record, then end; exec runs separate statements. On SQLite each row is bound to
 * one prepared statement and stepped at once. On PostgreSQL rows are encoded as COPY text in a
 * buffer that is sent in chunks, so a rejected row may only be reported at end. Failures are
 * thrown as ErpError naming the table or the SQL. The date helpers at the top do plain calendar
 * arithmetic, with no time zones.
 */
#include "demo_sink.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdio>

namespace ded::erp {

namespace {

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool leap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Months count from 1, so m must be 1 to 12; it indexes the array as m - 1.
int daysIn(int y, int m)
{
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : d[m - 1];
}

// to_chars gives the shortest text that reads back as the same double and ignores the locale, so
// the decimal mark is a point, as COPY expects.
std::string numberText(double v)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}

} // namespace

// Zero padding keeps the text a fixed 19 characters for four-digit years, so it also sorts by
// time.
std::string DateTime::text() const
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, mi, ss);
    return buf;
}

// Steps one day at a time, so the cost grows with the distance; at most one of the two loops runs,
// and the time of day is kept. For example, 2026-02-28 plus 1 reaches day 29, past the 28 of that
// month, and becomes 2026-03-01.
DateTime DateTime::plusDays(int days) const
{
    DateTime r = *this;
    while (days > 0) {
        if (++r.d > daysIn(r.y, r.m)) {
            r.d = 1;
            if (++r.m > 12) {
                r.m = 1;
                ++r.y;
            }
        }
        --days;
    }
    while (days < 0) {
        if (--r.d < 1) {
            // The month must be stepped back before its length is looked up: 2026-03-01 less one
            // day gives day 0, then month 2, then day 28.
            if (--r.m < 1) {
                r.m = 12;
                --r.y;
            }
            r.d = daysIn(r.y, r.m);
        }
        ++days;
    }
    return r;
}

// ------------------------------------------------------------------ SQLite

SqliteSink::~SqliteSink()
{
    sqlite3_finalize(stmt_);
}

// Table and column names are pasted into the SQL as they come, since only values can be bound;
// they must already be valid SQL names.
void SqliteSink::begin(const std::string &table, const std::vector<std::string> &columns)
{
    std::string sql = "INSERT INTO " + table + " (";
    std::string marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + columns[i];
        marks += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    // Drops a statement left by an earlier begin; finalizing null does nothing. Clearing the
    // pointer keeps the destructor from finalizing it twice.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    table_ = table;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
        throw ErpError("SQLite: " + std::string(sqlite3_errmsg(db_)) + " in " + sql);
}

void SqliteSink::row(const std::vector<Value> &values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers its parameters from 1, the vector from 0.
        const int n = static_cast<int>(i + 1);
        const Value &v = values[i];
        if (std::holds_alternative<Null>(v))
            sqlite3_bind_null(stmt_, n);
        else if (auto p = std::get_if<std::int64_t>(&v))
            sqlite3_bind_int64(stmt_, n, *p);
        else if (auto d = std::get_if<double>(&v))
            sqlite3_bind_double(stmt_, n, *d);
        else if (auto s = std::get_if<std::string>(&v))
            sqlite3_bind_text(stmt_, n, s->c_str(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else if (auto b = std::get_if<Blob>(&v))
            sqlite3_bind_blob(stmt_, n, b->data(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(stmt_) != SQLITE_DONE)
        throw ErpError("SQLite: " + std::string(sqlite3_errmsg(db_)) + " inserting into " + table_);
    // A stepped statement must be reset before it takes new bindings. Clearing them means a
    // shorter next row gets NULLs, not values of this row.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void SqliteSink::end()
{
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

void SqliteSink::exec(const std::string &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "";
        sqlite3_free(err);
        throw ErpError("SQLite: " + msg + " in " + sql);
    }
}

// ------------------------------------------------------------------ PostgreSQL

void PgSink::begin(const std::string &table, const std::vector<std::string> &columns)
{
    std::string sql = "COPY " + table + " (";
    for (size_t i = 0; i < columns.size(); ++i)
        sql += (i ? ", " : "") + columns[i];
    sql += ") FROM STDIN";
    table_ = table;
    PGresult *r = PQexec(conn_, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
    // The message belongs to the result, so it is copied before PQclear.
    const std::string msg = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw ErpError("PostgreSQL: " + msg + " in " + sql);
    // Set only once the server has accepted the COPY, so that end does nothing after a failed
    // begin.
    copying_ = true;
    buffer_.clear();
}

void PgSink::row(const std::vector<Value> &values)
{
    static const char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            buffer_ += '\t';
        const Value &v = values[i];
        if (std::holds_alternative<Null>(v)) {
            // COPY's mark for NULL. A string holding the same two characters stays distinct,
            // because its backslash is doubled below.
            buffer_ += "\\N";
        } else if (auto p = std::get_if<std::int64_t>(&v)) {
            buffer_ += std::to_string(*p);
        } else if (auto d = std::get_if<double>(&v)) {
            buffer_ += numberText(*d);
        } else if (auto s = std::get_if<std::string>(&v)) {
            // Tab and line ends separate fields and rows in COPY text, and backslash starts an
            // escape, so these four are escaped; other bytes pass unchanged.
            for (char c : *s) {
                switch (c) {
                case '\\':
                    buffer_ += "\\\\";
                    break;
                case '\t':
                    buffer_ += "\\t";
                    break;
                case '\n':
                    buffer_ += "\\n";
                    break;
                case '\r':
                    buffer_ += "\\r";
                    break;
                default:
                    buffer_ += c;
                }
            }
        } else if (auto b = std::get_if<Blob>(&v)) {
            // Puts two backslashes and an x in the buffer. COPY reads the pair as one, leaving the
            // \x prefix of bytea's hex form; a byte 0xAB follows as "ab".
            buffer_ += "\\\\x";
            for (unsigned char c : *b) {
                buffer_ += hex[c >> 4];
                buffer_ += hex[c & 15];
            }
        }
    }
    buffer_ += '\n';
    // Sends once the buffer passes 1 MiB, which bounds memory without a library call for each row.
    if (buffer_.size() > (1 << 20))
        flush();
}

void PgSink::flush()
{
    if (!buffer_.empty() && PQputCopyData(conn_, buffer_.data(), static_cast<int>(buffer_.size())) != 1)
        throw ErpError("PostgreSQL: " + std::string(PQerrorMessage(conn_)));
    buffer_.clear();
}

void PgSink::end()
{
    if (!copying_)
        return;
    // Cleared before anything can throw, so a second end returns at once.
    copying_ = false;
    flush();
    if (PQputCopyEnd(conn_, nullptr) != 1)
        throw ErpError("PostgreSQL: " + std::string(PQerrorMessage(conn_)));
    std::string msg;
    bool ok = true;
    // The server's verdict on the rows arrives only here. Results are read until null, even after
    // an error, because the connection takes no new command before that.
    while (PGresult *r = PQgetResult(conn_)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            ok = false;
            msg = PQresultErrorMessage(r);
        }
        PQclear(r);
    }
    if (!ok)
        throw ErpError("PostgreSQL: " + msg + " loading " + table_);
}

void PgSink::exec(const std::string &sql)
{
    PGresult *r = PQexec(conn_, sql.c_str());
    const auto st = PQresultStatus(r);
    const std::string msg = PQresultErrorMessage(r);
    PQclear(r);
    // Statements that return rows are accepted too; the rows are dropped.
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw ErpError("PostgreSQL: " + msg + " in " + sql);
}

} // namespace ded::erp
