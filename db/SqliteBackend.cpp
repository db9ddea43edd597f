// SQLite engine: dates travel as text in the form of toSqlDateText().
#include "Backend.h"
#include "DbError.h"
#include "Dialects.h"
#include "SqlText.h"
#include "SqliteFunctions.h"
#include "core/Progress.h"

#include <sqlite3.h>

#include <memory>

namespace ded::db {

namespace {

struct StmtDeleter {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// SQLite reports the declared type as the schema wrote it, so any spelling that holds DATE or TIME
// counts, such as "timestamp". An expression has none and gives null.
bool isDateType(const char *decl)
{
    if (!decl)
        return false;
    const QString t = QString::fromLatin1(decl).toUpper();
    return t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"));
}

// While a statement runs, every few thousand virtual-machine steps: the
// press's token is polled (its listener keeps the progress shown) and a
// cancel asked for it stops the statement with SQLITE_INTERRUPT. Without a
// current token it costs a thread-local read.
int pollProgress(void *)
{
    Progress *p = currentProgress();
    if (!p)
        return 0;
    p->poll();
    return p->cancelRequested() ? 1 : 0;
}
constexpr int kProgressSteps = 4000;

// Runs statements on one sqlite3 connection. execute and openCursor compile and bind a fresh
// statement through compileBound; prepareRepeated compiles once and leaves the binding to each
// run. Cursors and prepared statements hold a reference to this object, so they must not be used
// after it is gone.
class SqliteBackend final : public Backend {
public:
    SqliteBackend(sqlite3 *db, bool own) : m_db(db), m_own(own)
    {
        sqlite3_progress_handler(m_db, kProgressSteps, pollProgress, nullptr);
    }
    ~SqliteBackend() override
    {
        // Removed even when the connection is not owned, since that one lives on and would keep
        // calling pollProgress.
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        if (m_own)
            sqlite3_close_v2(m_db);
    }

    const Dialect &dialect() const override { return m_dialect; }
    QString placeholder(int position) const override { return QLatin1Char('?') + QString::number(position); }
    void *nativeHandle() const override { return m_db; }
    bool ownsHandle() const override { return m_own; }

    // Only checks that the text compiles: the statement is finalized at once and the values are
    // not looked at.
    void prepare(const QString &sql, const std::vector<BoundValue> &) override { compile(sql); }

    ResultSet execute(const QString &sql, const std::vector<BoundValue> &params, bool fetchRows) override
    {
        StmtPtr st = compileBound(sql, params);

        ResultSet rs;
        const int cols = sqlite3_column_count(st.get());
        if (fetchRows)
            for (int c = 0; c < cols; ++c)
                rs.fields << QString::fromUtf8(sqlite3_column_name(st.get(), c));
        int rc;
        // Steps to the end even when the rows are not wanted, because SQLite does the work of a
        // statement while it is stepped.
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            if (!fetchRows)
                continue;
            std::vector<QVariant> row;
            row.reserve(size_t(cols));
            for (int c = 0; c < cols; ++c)
                row.push_back(column(st.get(), c));
            rs.rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE)
            fail();
        // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE on the connection,
        // so after a SELECT it would report an earlier statement's rows.
        rs.rowsAffected = sqlite3_stmt_readonly(st.get()) ? 0 : sqlite3_changes(m_db);
        return rs;
    }

    std::unique_ptr<Cursor> openCursor(const QString &sql, const std::vector<BoundValue> &params) override;

    // Call it directly after the failing call: the message and code belong to the connection, and
    // the next SQLite call may overwrite them.
    [[noreturn]] void fail() const
    {
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqliteCode(sqlite3_extended_errcode(m_db)));
    }

    static QVariant column(sqlite3_stmt *st, int c);

    std::unique_ptr<PreparedStatement> prepareRepeated(const QString &sql,
                                                       const std::vector<BoundValue> &params) override;
    void beginWork() override;
    void commitWork() override;
    void rollbackWork() noexcept override;

private:
    friend class SqlitePrepared;
    // One entry per unit of work begun: true when it is a savepoint.
    std::vector<bool> m_work;

    void run(const char *command)
    {
        if (sqlite3_exec(m_db, command, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }

    sqlite3 *m_db;
    bool m_own;
    SqliteDialect m_dialect;

    StmtPtr compileBound(const QString &sql, const std::vector<BoundValue> &params)
    {
        StmtPtr st = compile(sql);
        const int count = sqlite3_bind_parameter_count(st.get());
        for (int i = 0; i < int(params.size()) && i < count; ++i)
            bind(st.get(), i + 1, params[size_t(i)]);
        return st;
    }

    StmtPtr compile(const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *raw = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &raw, &tail) != SQLITE_OK)
            fail();
        StmtPtr st(raw);
        // Blank or comment-only text compiles without error but yields no statement.
        if (!st)
            throw DbError(QStringLiteral("Empty statement"));
        // A second statement in the same text would be silently ignored.
        if (tail && *tail) {
            sqlite3_stmt *rest = nullptr;
            // Compiling the tail tells a real statement from leftovers: "SELECT 1; " gives a null
            // rest and passes, "SELECT 1; SELECT 2" gives a statement and throws.
            if (sqlite3_prepare_v2(m_db, tail, -1, &rest, nullptr) == SQLITE_OK && rest) {
                sqlite3_finalize(rest);
                throw DbError(QStringLiteral("Only one statement may be run at a time"));
            }
            sqlite3_finalize(rest);
        }
        return st;
    }

    void bind(sqlite3_stmt *st, int pos, const BoundValue &v)
    {
        int rc = SQLITE_OK;
        // A null value binds as NULL unless its type is Text: that goes on to the Text case and
        // binds an empty string.
        if (v.value.isNull() && v.type != ParamType::Text) {
            rc = sqlite3_bind_null(st, pos);
        } else {
            switch (v.type) {
            case ParamType::Null:
                rc = sqlite3_bind_null(st, pos);
                break;
            case ParamType::Float:
                rc = sqlite3_bind_double(st, pos, v.value.toDouble());
                break;
            case ParamType::Integer:
                rc = sqlite3_bind_int64(st, pos, v.value.toLongLong());
                break;
            case ParamType::DateTime: {
                const QDateTime dt = v.value.toDateTime();
                if (!dt.isValid()) {
                    rc = sqlite3_bind_null(st, pos);
                    break;
                }
                const QByteArray t = toSqlDateText(dt).toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, as t is gone before the statement
                // is stepped.
                rc = sqlite3_bind_text(st, pos, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            case ParamType::Text: {
                const QByteArray t = v.value.toString().toUtf8();
                rc = sqlite3_bind_text(st, pos, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail();
    }
};

QVariant SqliteBackend::column(sqlite3_stmt *st, int c)
{
    // The storage class of this value decides, not the column's declared type: an integer stored
    // in a DATE column comes back as an integer.
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, c)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, c));
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(st, c);
        const int n = sqlite3_column_bytes(st, c);
        return QVariant(QByteArray(static_cast<const char *>(p), n));
    }
    default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
        const QString text = QString::fromUtf8(p, sqlite3_column_bytes(st, c));
        // Dates are text here: a date column, or an expression giving the
        // full date-time form, comes back as QDateTime as on a server.
        const char *decl = sqlite3_column_decltype(st, c);
        // "2024-01-31 00:00:00" from MAX(col) has no declared type and becomes a QDateTime; the
        // same text in a column declared TEXT stays text. Text in a date column that does not
        // parse is returned as it is.
        if (isDateType(decl) || (!decl && looksLikeSqlDateTime(text))) {
            const QDateTime dt = parseSqlDateTime(text);
            if (dt.isValid())
                return QVariant(dt);
        }
        return QVariant(text);
    }
    }
}

// Steps the statement as rows are asked for: nothing is read ahead.
class SqliteCursor final : public Cursor {
public:
    SqliteCursor(SqliteBackend &backend, StmtPtr st) : m_backend(backend), m_st(std::move(st))
    {
        const int cols = sqlite3_column_count(m_st.get());
        for (int c = 0; c < cols; ++c)
            m_fields << QString::fromUtf8(sqlite3_column_name(m_st.get(), c));
    }

    const QStringList &fields() const override { return m_fields; }

    bool fetch(std::vector<QVariant> &row) override
    {
        // Stepping a finished statement again would run it from the start, so the end and a
        // failure are both remembered.
        if (m_done)
            return false;
        const int rc = sqlite3_step(m_st.get());
        if (rc == SQLITE_ROW) {
            const int cols = int(m_fields.size());
            row.resize(size_t(cols));
            for (int c = 0; c < cols; ++c)
                row[size_t(c)] = SqliteBackend::column(m_st.get(), c);
            return true;
        }
        m_done = true;
        if (rc != SQLITE_DONE)
            m_backend.fail();
        return false;
    }

private:
    SqliteBackend &m_backend;
    StmtPtr m_st;
    QStringList m_fields;
    bool m_done = false;
};

std::unique_ptr<Cursor> SqliteBackend::openCursor(const QString &sql, const std::vector<BoundValue> &params)
{
    return std::make_unique<SqliteCursor>(*this, compileBound(sql, params));
}

// One compiled statement, reset and bound anew for each run.
class SqlitePrepared final : public PreparedStatement {
public:
    SqlitePrepared(SqliteBackend &backend, StmtPtr st) : m_backend(backend), m_st(std::move(st)) {}

    int execute(const std::vector<BoundValue> &params) override
    {
        sqlite3_stmt *st = m_st.get();
        // Values can be bound only to a reset statement. Clearing the old bindings makes a
        // parameter missing from this call NULL instead of the previous run's value.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        const int count = sqlite3_bind_parameter_count(st);
        for (int i = 0; i < int(params.size()) && i < count; ++i)
            m_backend.bind(st, i + 1, params[size_t(i)]);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            // Copied before the reset, which is another call on the connection and may replace the
            // message.
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_backend.m_db));
            sqlite3_reset(st);
            throw DbError(message);
        }
        const int changed = sqlite3_changes(m_backend.m_db);
        sqlite3_reset(st);
        return changed;
    }

private:
    SqliteBackend &m_backend;
    StmtPtr m_st;
};

std::unique_ptr<PreparedStatement> SqliteBackend::prepareRepeated(const QString &sql, const std::vector<BoundValue> &)
{
    return std::make_unique<SqlitePrepared>(*this, compile(sql));
}

// BEGIN fails inside an open transaction, so a savepoint is used when a unit is already open or
// the connection is in a transaction begun elsewhere. On an idle connection two calls run BEGIN
// and SAVEPOINT, leaving m_work as {false, true}; two commits then run RELEASE and COMMIT. The
// shared name works because SQLite picks the most recent savepoint.
void SqliteBackend::beginWork()
{
    const bool savepoint = !m_work.empty() || !sqlite3_get_autocommit(m_db);
    run(savepoint ? "SAVEPOINT ded063_work" : "BEGIN");
    m_work.push_back(savepoint);
}

void SqliteBackend::commitWork()
{
    if (m_work.empty())
        throw DbError(QStringLiteral("No unit of work to commit"));
    const bool savepoint = m_work.back();
    run(savepoint ? "RELEASE ded063_work" : "COMMIT");
    // Popped only after success: when COMMIT fails, for instance on a busy database, the unit
    // stays listed and rollbackWork can still undo it.
    m_work.pop_back();
}

// Result codes are ignored because this may not throw. SQLite rolls a transaction back by itself
// after some errors, such as an interrupted write; autocommit is then on again and no ROLLBACK is
// sent.
void SqliteBackend::rollbackWork() noexcept
{
    if (m_work.empty())
        return;
    const bool savepoint = m_work.back();
    m_work.pop_back();
    // ROLLBACK TO undoes the changes but keeps the savepoint on SQLite's stack; RELEASE takes it
    // off.
    if (savepoint)
        sqlite3_exec(m_db, "ROLLBACK TO ded063_work; RELEASE ded063_work", nullptr, nullptr, nullptr);
    else if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace

// On failure the handle is left open even with `own` true, because no backend has taken it yet;
// the caller still has to close it, as openSqlite does.
std::unique_ptr<Backend> makeSqliteBackend(void *handle, bool own)
{
    auto *db = static_cast<sqlite3 *>(handle);
    // Text compares as on the servers (SqliteFunctions.h).
    if (registerTextFunctions(db) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    return std::make_unique<SqliteBackend>(db, own);
}

std::unique_ptr<Backend> openSqlite(const QString &path)
{
    // SQLite would take an empty name as a request for a temporary database.
    if (path.isEmpty())
        throw DbError(QStringLiteral("No SQLite database file given (SERVER NAME)"));
    const QByteArray p = path.toUtf8();
    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE a wrong path is an error instead of a new empty database.
    const int rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still hands back a connection, which holds the message and must be
        // closed. Message and code are therefore read before the close.
        const QString msg = QStringLiteral("cannot open %1: %2")
                                .arg(path, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close(db);
        throw DbError(msg, sqliteCode(code));
    }
    sqlite3_busy_timeout(db, 5000);
    try {
        return makeSqliteBackend(db, true);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
}

} // namespace ded::db
