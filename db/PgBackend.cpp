// PostgreSQL engine over libpq: parameters are always sent apart from the
// text (PQexecParams), typed: float8, int8, timestamp; text goes as an
// untyped literal so that the server converts it to what the context needs,
// as a text bound against a number or date column would be elsewhere.
#include "Backend.h"
#include "DbError.h"
#include "Dialects.h"
#include "HostConnection.h"
#include "PgConnect.h"
#include "SqlText.h"

#include "core/Progress.h"

#include <libpq-fe.h>
#include <memory>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

namespace ded::db {

namespace {

ErrorKind pgErrorKind(PGconn *conn, const QString &sqlState)
{
    // Class 08 (connection exception) and the server's shutdown codes
    // (57P01..57P03) end the session; so does a connection libpq reports bad.
    if ((conn && PQstatus(conn) == CONNECTION_BAD) || sqlState.startsWith(QLatin1String("08")) ||
        sqlState == QLatin1String("57P01") || sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03"))
        return ErrorKind::ConnectionLost;
    return ErrorKind::Database;
}

// Type oids of the built-in types this backend sends or reads.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700
};

struct ResultDeleter {
    void operator()(PGresult *r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

QString trimmedMessage(const char *m)
{
    return QString::fromUtf8(m).trimmed();
}

// Waits for a command sent with PQsend*, gathering its results as PQexec
// does (the first error, else the last result). While the server works, the
// press's token is polled every 50 ms; a cancel asked for it sends libpq's
// cancel request once, and the command then ends with the server's error.
// `cancellable` is false for the clean-up commands (ROLLBACK, CLOSE), which
// must run to the end.
PGresult *awaitResult(PGconn *conn, Progress &progress, bool cancellable)
{
    bool cancelSent = false;
    while (PQisBusy(conn)) {
        if (cancellable && !cancelSent && progress.cancelRequested()) {
            cancelSent = true;
            if (PGcancel *cancel = PQgetCancel(conn)) {
                char error[256];
                PQcancel(cancel, error, int(sizeof error));
                PQfreeCancel(cancel);
            }
        }
#ifdef _WIN32
        WSAPOLLFD fd{SOCKET(PQsocket(conn)), POLLRDNORM, 0};
        WSAPoll(&fd, 1, 50);
#else
        pollfd fd{PQsocket(conn), POLLIN, 0};
        ::poll(&fd, 1, 50);
#endif
        if (!PQconsumeInput(conn))
            break; // the connection failed: PQgetResult reports it
        progress.poll();
    }
    PGresult *kept = nullptr;
    while (PGresult *r = PQgetResult(conn)) {
        const ExecStatusType st = PQresultStatus(r);
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(r);
        } else {
            PQclear(kept);
            kept = r;
        }
        if (st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH)
            break;
    }
    return kept;
}

// PQexec and PQexecParams; with a current token, through awaitResult.
PGresult *execCommand(PGconn *conn, const char *command, bool cancellable = true)
{
    Progress *progress = currentProgress();
    if (!progress)
        return PQexec(conn, command);
    if (!PQsendQuery(conn, command))
        return nullptr;
    return awaitResult(conn, *progress, cancellable);
}

PGresult *execParams(PGconn *conn, const char *command, int count, const Oid *types, const char *const *values)
{
    Progress *progress = currentProgress();
    if (!progress)
        return PQexecParams(conn, command, count, types, values, nullptr, nullptr, 0);
    if (!PQsendQueryParams(conn, command, count, types, values, nullptr, nullptr, 0))
        return nullptr;
    return awaitResult(conn, *progress, true);
}

class PgCursor;

class PgBackend final : public Backend {
public:
    PgBackend(PGconn *conn, bool own) : m_conn(conn), m_own(own) {}
    ~PgBackend() override
    {
        if (m_own)
            PQfinish(m_conn);
    }

    const Dialect &dialect() const override { return m_dialect; }
    QString placeholder(int position) const override { return QLatin1Char('$') + QString::number(position); }
    void *nativeHandle() const override { return m_conn; }
    bool ownsHandle() const override { return m_own; }

    void prepare(const QString &sql, const std::vector<BoundValue> &params) override
    {
        Encoded enc = encode(params, false);
        ResultPtr r(PQprepare(m_conn, "", sql.toUtf8().constData(), int(params.size()), enc.types.data()));
        if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            if (r && untypedTextFailure(r.get(), params)) {
                enc = encode(params, true);
                r.reset(PQprepare(m_conn, "", sql.toUtf8().constData(), int(params.size()), enc.types.data()));
                if (r && PQresultStatus(r.get()) == PGRES_COMMAND_OK)
                    return;
            }
            fail(r.get());
        }
    }

    ResultSet execute(const QString &sql, const std::vector<BoundValue> &params, bool fetchRows) override
    {
        const QByteArray text = sql.toUtf8();
        ResultPtr r = run(text, params, false);
        if (!ok(r.get()) && untypedTextFailure(r.get(), params))
            r = run(text, params, true);
        if (!ok(r.get()))
            fail(r.get());

        ResultSet rs;
        if (PQresultStatus(r.get()) == PGRES_TUPLES_OK && fetchRows) {
            const int cols = PQnfields(r.get());
            const int rows = PQntuples(r.get());
            for (int c = 0; c < cols; ++c)
                rs.fields << QString::fromUtf8(PQfname(r.get(), c));
            rs.rows.reserve(size_t(rows));
            for (int i = 0; i < rows; ++i) {
                std::vector<QVariant> row;
                row.reserve(size_t(cols));
                for (int c = 0; c < cols; ++c)
                    row.push_back(value(r.get(), i, c));
                rs.rows.push_back(std::move(row));
            }
        }
        rs.rowsAffected = QByteArray(PQcmdTuples(r.get())).toInt();
        return rs;
    }

    std::unique_ptr<Cursor> openCursor(const QString &sql, const std::vector<BoundValue> &params) override;

    std::unique_ptr<PreparedStatement> prepareRepeated(const QString &sql,
                                                       const std::vector<BoundValue> &params) override;
    void beginWork() override;
    void commitWork() override;
    void rollbackWork() noexcept override;

private:
    friend class PgCursor;
    friend class PgPrepared;
    // One entry per unit of work begun: true when it is a savepoint.
    std::vector<bool> m_work;
    unsigned m_prepared = 0;

    void simpleCommand(const char *command)
    {
        ResultPtr r(PQexec(m_conn, command));
        if (!ok(r.get()))
            fail(r.get());
    }

    PGconn *m_conn;
    bool m_own;
    PgDialect m_dialect;
    unsigned m_cursors = 0;

    struct Encoded {
        std::vector<Oid> types;
        std::vector<QByteArray> texts;
        std::vector<const char *> values;
    };

    static bool ok(PGresult *r)
    {
        if (!r)
            return false;
        const ExecStatusType s = PQresultStatus(r);
        return s == PGRES_TUPLES_OK || s == PGRES_COMMAND_OK;
    }

    // "could not determine data type of parameter": an untyped text used where
    // nothing gives it a type; it is then sent as text.
    static bool untypedTextFailure(PGresult *r, const std::vector<BoundValue> &params)
    {
        const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        if (!state || qstrcmp(state, "42P18") != 0)
            return false;
        for (const BoundValue &p : params)
            if (p.type == ParamType::Text || p.type == ParamType::Null)
                return true;
        return false;
    }

    static Encoded encode(const std::vector<BoundValue> &params, bool textAsText)
    {
        Encoded e;
        e.types.resize(params.size(), 0);
        e.texts.resize(params.size());
        e.values.resize(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            const BoundValue &p = params[i];
            bool isNull = p.value.isNull() && p.type != ParamType::Text;
            switch (p.type) {
            case ParamType::Null:
                e.types[i] = textAsText ? Oid(kText) : Oid(0);
                isNull = true;
                break;
            case ParamType::Float:
                e.types[i] = kFloat8;
                e.texts[i] = QByteArray::number(p.value.toDouble(), 'g', 17);
                break;
            case ParamType::Integer:
                e.types[i] = kInt8;
                e.texts[i] = QByteArray::number(p.value.toLongLong());
                break;
            case ParamType::DateTime: {
                e.types[i] = kTimestamp;
                const QDateTime dt = p.value.toDateTime();
                if (!dt.isValid())
                    isNull = true;
                else
                    e.texts[i] = asCalendar(dt).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
                break;
            }
            case ParamType::Text:
                e.types[i] = textAsText ? Oid(kText) : Oid(0);
                e.texts[i] = p.value.toString().toUtf8();
                break;
            }
            e.values[i] = isNull ? nullptr : e.texts[i].constData();
        }
        return e;
    }

    ResultPtr run(const QByteArray &text, const std::vector<BoundValue> &params, bool textAsText)
    {
        const Encoded e = encode(params, textAsText);
        return ResultPtr(execParams(m_conn, text.constData(), int(params.size()), e.types.data(), e.values.data()));
    }

    [[noreturn]] void fail(PGresult *r) const
    {
        QString msg = r ? trimmedMessage(PQresultErrorMessage(r)) : QString();
        if (msg.isEmpty())
            msg = trimmedMessage(PQerrorMessage(m_conn));
        if (msg.isEmpty())
            msg = QStringLiteral("PostgreSQL statement failed");
        // The server ended the session (or the network did): a lost
        // connection, whatever the statement.
        if (PQstatus(m_conn) == CONNECTION_BAD)
            msg = connectionLostText(msg);
        const QString state = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
        throw DbError(msg, state.isEmpty() ? QString() : sqlStateCode(state), pgErrorKind(m_conn, state));
    }

    static QVariant value(PGresult *r, int row, int col)
    {
        if (PQgetisnull(r, row, col))
            return QVariant();
        const char *v = PQgetvalue(r, row, col);
        const int len = PQgetlength(r, row, col);
        switch (PQftype(r, col)) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            return QVariant(QByteArray(v, len).toLongLong());
        case kFloat4:
        case kFloat8:
        case kNumeric:
            return QVariant(QByteArray(v, len).toDouble());
        case kBool:
            return QVariant(qlonglong(v[0] == 't' ? 1 : 0));
        case kDate:
        case kTimestamp:
        case kTimestampTz: {
            const QDateTime dt = parseSqlDateTime(QString::fromUtf8(v, len));
            return dt.isValid() ? QVariant(dt) : QVariant(QString::fromUtf8(v, len));
        }
        case kBytea: {
            size_t n = 0;
            unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &n);
            if (!raw)
                return QVariant(QByteArray());
            QByteArray bytes(reinterpret_cast<const char *>(raw), qsizetype(n));
            PQfreemem(raw);
            return QVariant(bytes);
        }
        default:
            return QVariant(QString::fromUtf8(v, len));
        }
    }
};

// A holdable server-side cursor read in batches. Its rows are complete when
// its transaction commits (an error of the statement surfaces there, or in
// a FETCH inside a transaction of the caller's), and it stays usable while
// other statements run on the connection, which the single-row mode of
// libpq would not allow: the report's header queries and the stock step run
// between the rows.
class PgCursor final : public Cursor {
public:
    static constexpr int kBatch = 2000;

    PgCursor(PgBackend &backend, QByteArray name) : m_backend(backend), m_name(std::move(name))
    {
        nextBatch();
        const int cols = PQnfields(m_batch.get());
        for (int c = 0; c < cols; ++c)
            m_fields << QString::fromUtf8(PQfname(m_batch.get(), c));
    }

    ~PgCursor() override
    {
        // Nothing to report here: a lost connection has no cursor left.
        PQclear(execCommand(m_backend.m_conn, ("CLOSE " + m_name).constData(), false));
    }

    const QStringList &fields() const override { return m_fields; }

    bool fetch(std::vector<QVariant> &row) override
    {
        if (m_next >= m_rows) {
            if (m_rows < kBatch)
                return false;
            nextBatch();
            if (m_rows == 0)
                return false;
        }
        const int cols = int(m_fields.size());
        row.resize(size_t(cols));
        for (int c = 0; c < cols; ++c)
            row[size_t(c)] = PgBackend::value(m_batch.get(), m_next, c);
        ++m_next;
        return true;
    }

private:
    PgBackend &m_backend;
    QByteArray m_name;
    QStringList m_fields;
    ResultPtr m_batch;
    int m_rows = 0;
    int m_next = 0;

    void nextBatch()
    {
        m_batch.reset();
        m_rows = m_next = 0;
        const QByteArray text = "FETCH FORWARD " + QByteArray::number(kBatch) + " FROM " + m_name;
        m_batch.reset(execCommand(m_backend.m_conn, text.constData()));
        if (!m_batch || PQresultStatus(m_batch.get()) != PGRES_TUPLES_OK)
            m_backend.fail(m_batch.get());
        m_rows = PQntuples(m_batch.get());
    }
};

std::unique_ptr<Cursor> PgBackend::openCursor(const QString &sql, const std::vector<BoundValue> &params)
{
    const QByteArray name = "ded063_cursor_" + QByteArray::number(++m_cursors);
    const QByteArray text = "DECLARE " + name + " NO SCROLL CURSOR WITH HOLD FOR " + sql.toUtf8();
    // Outside a transaction of the caller's, the cursor gets one of its own
    // whose settings end with it: planned for every row, as a plain
    // statement would be (a cursor is otherwise planned for its first
    // tenth), and not compiled just in time, which costs seconds on a large
    // report statement that runs once. The rows are complete at COMMIT.
    const bool own = PQtransactionStatus(m_conn) == PQTRANS_IDLE;
    auto simple = [this](const char *command) {
        ResultPtr r(execCommand(m_conn, command));
        if (!ok(r.get()))
            fail(r.get());
    };
    auto rollback = [this, own] {
        // A failed COMMIT has ended the transaction already.
        if (own && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            PQclear(execCommand(m_conn, "ROLLBACK", false));
    };
    try {
        if (own)
            simple("BEGIN; SET LOCAL cursor_tuple_fraction = 1; SET LOCAL jit = off");
        ResultPtr r = run(text, params, false);
        if (!ok(r.get()) && untypedTextFailure(r.get(), params)) {
            // The failed attempt ended the transaction's usefulness: start over.
            if (own) {
                rollback();
                simple("BEGIN; SET LOCAL cursor_tuple_fraction = 1; SET LOCAL jit = off");
            }
            r = run(text, params, true);
        }
        if (!ok(r.get()))
            fail(r.get());
        if (own)
            simple("COMMIT");
    } catch (...) {
        rollback();
        throw;
    }
    try {
        return std::make_unique<PgCursor>(*this, name);
    } catch (...) {
        PQclear(execCommand(m_conn, ("CLOSE " + name).constData(), false));
        throw;
    }
}

// A named server-side prepared statement; each run sends the values only.
class PgPrepared final : public PreparedStatement {
public:
    PgPrepared(PgBackend &backend, QByteArray name, bool textAsText)
        : m_backend(backend), m_name(std::move(name)), m_textAsText(textAsText)
    {
    }
    ~PgPrepared() override { PQclear(PQexec(m_backend.m_conn, ("DEALLOCATE " + m_name).constData())); }

    int execute(const std::vector<BoundValue> &params) override
    {
        const PgBackend::Encoded e = PgBackend::encode(params, m_textAsText);
        ResultPtr r(PQexecPrepared(m_backend.m_conn, m_name.constData(), int(params.size()), e.values.data(), nullptr,
                                   nullptr, 0));
        if (!PgBackend::ok(r.get()))
            m_backend.fail(r.get());
        return QByteArray(PQcmdTuples(r.get())).toInt();
    }

private:
    PgBackend &m_backend;
    QByteArray m_name;
    bool m_textAsText;
};

std::unique_ptr<PreparedStatement> PgBackend::prepareRepeated(const QString &sql, const std::vector<BoundValue> &params)
{
    const QByteArray name = "ded063_statement_" + QByteArray::number(++m_prepared);
    const QByteArray text = sql.toUtf8();
    bool textAsText = false;
    Encoded enc = encode(params, false);
    ResultPtr r(PQprepare(m_conn, name.constData(), text.constData(), int(params.size()), enc.types.data()));
    if (r && !ok(r.get()) && untypedTextFailure(r.get(), params)) {
        textAsText = true;
        enc = encode(params, true);
        r.reset(PQprepare(m_conn, name.constData(), text.constData(), int(params.size()), enc.types.data()));
    }
    if (!ok(r.get()))
        fail(r.get());
    return std::make_unique<PgPrepared>(*this, name, textAsText);
}

void PgBackend::beginWork()
{
    const bool savepoint = !m_work.empty() || PQtransactionStatus(m_conn) != PQTRANS_IDLE;
    simpleCommand(savepoint ? "SAVEPOINT ded063_work" : "BEGIN");
    m_work.push_back(savepoint);
}

void PgBackend::commitWork()
{
    if (m_work.empty())
        throw DbError(QStringLiteral("No unit of work to commit"));
    const bool savepoint = m_work.back();
    simpleCommand(savepoint ? "RELEASE SAVEPOINT ded063_work" : "COMMIT");
    m_work.pop_back();
}

void PgBackend::rollbackWork() noexcept
{
    if (m_work.empty())
        return;
    const bool savepoint = m_work.back();
    m_work.pop_back();
    PQclear(
        PQexec(m_conn, savepoint ? "ROLLBACK TO SAVEPOINT ded063_work; RELEASE SAVEPOINT ded063_work" : "ROLLBACK"));
}

} // namespace

std::unique_ptr<Backend> makePgBackend(void *handle, bool own)
{
    return std::make_unique<PgBackend>(static_cast<PGconn *>(handle), own);
}

namespace {

// libpq reads `dbname` as a whole connection string when it holds an '=' or
// starts with a URI scheme.
bool isConnectionString(const QString &text)
{
    return text.contains(QLatin1Char('=')) || text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

struct ParsedOptions {
    bool valid = true;
    bool hasTimeout = false;
    QStringList secrets;
};

ParsedOptions parseOptions(const QByteArray &conninfo)
{
    ParsedOptions out;
    char *err = nullptr;
    PQconninfoOption *opts = PQconninfoParse(conninfo.constData(), &err);
    if (err)
        PQfreemem(err); // quotes the string: never shown
    if (!opts) {
        out.valid = false;
        return out;
    }
    for (PQconninfoOption *o = opts; o->keyword; ++o) {
        if (!o->val || !*o->val)
            continue;
        if (qstrcmp(o->keyword, "password") == 0)
            out.secrets << QString::fromUtf8(o->val);
        else if (qstrcmp(o->keyword, "connect_timeout") == 0)
            out.hasTimeout = true;
    }
    PQconninfoFree(opts);
    return out;
}

} // namespace

PGconn *connectPg(const QString &conninfo, const QString &user, const QString &password)
{
    const QByteArray info = conninfo.toUtf8();
    ParsedOptions parsed;
    if (isConnectionString(conninfo)) {
        parsed = parseOptions(info);
        if (!parsed.valid)
            throw DbError(QStringLiteral("PostgreSQL: the connection string is not valid (its text is not shown)"));
    }
    // Keywords and values apart: nothing typed by anyone is spliced into a
    // connection string. The default timeout comes before "dbname", so that
    // a connect_timeout inside the string wins; user and password given
    // apart come after it and win over the string's.
    const QByteArray timeout = QByteArray::number(kDefaultConnectTimeoutSeconds);
    const QByteArray u = user.toUtf8();
    const QByteArray pw = password.toUtf8();
    std::vector<const char *> keys, values;
    if (!parsed.hasTimeout && qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT")) {
        keys.push_back("connect_timeout");
        values.push_back(timeout.constData());
    }
    keys.insert(keys.end(), {"dbname", "client_encoding", "application_name"});
    values.insert(values.end(), {info.constData(), "UTF8", "ded063"});
    if (!user.isEmpty()) {
        keys.push_back("user");
        values.push_back(u.constData());
    }
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(pw.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn *conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn)
        throw DbError(QStringLiteral("PostgreSQL: out of memory while connecting"));
    if (PQstatus(conn) != CONNECTION_OK) {
        QString msg = QString::fromUtf8(PQerrorMessage(conn)).simplified();
        PQfinish(conn);
        QStringList secrets = parsed.secrets;
        secrets << password;
        if (isConnectionString(conninfo))
            secrets << conninfo;
        msg = scrubSecrets(msg, secrets);
        throw DbError(msg.isEmpty() ? QStringLiteral("PostgreSQL: connection failed")
                                    : QStringLiteral("PostgreSQL: ") + msg);
    }
    return conn;
}

std::unique_ptr<Backend> openPg(const QString &serverName, const QString &user, const QString &password)
{
    return makePgBackend(connectPg(serverName, user, password), true);
}

} // namespace ded::db
