/*
 * Runs SQL text with named parameters on a connection looked up by alias and walks over the rows
 * it returns. Setting text rebuilds the parameter list, binding fills that list, and running
 * rewrites each name into the engine's placeholder and passes the values in the same order. Rows
 * then come from one of two sources: a vector filled when the query opens, or a live cursor that
 * holds one row at a time. Navigation and the typed readers work on either, and the presence of
 * m_stream decides which. While open, a query is registered with its Database; closing undoes
 * that.
 */
#include "Query.h"
#include "Backend.h"
#include "Database.h"
#include "Dialect.h"
#include "SqlText.h"
#include "core/Progress.h"

#include <cmath>

namespace ded::db {

// State of one Forward run. The text and values are copies taken at open(), so a rerun ignores
// parameters rebound since.
struct Query::Stream {
    QString text;
    std::vector<BoundValue> values;
    std::unique_ptr<Cursor> cursor;
    std::vector<QVariant> row;
    bool atEnd = false;
    // Set once by open(). atEnd also turns true after the last row is passed, so it could not
    // answer isEmpty().
    bool empty = false;
};

Query::Query(const QString &databaseAlias) : m_alias(databaseAlias) {}

Query::~Query()
{
    close();
}

void Query::setSql(const QStringList &lines)
{
    close();
    m_sql.clear();
    for (const QString &l : lines) {
        // A line given with breaks inside still counts as several lines.
        QString t = l;
        // Dropping the carriage returns first makes "a\r\nb" split into "a" and "b".
        t.remove(QLatin1Char('\r'));
        m_sql << t.split(QLatin1Char('\n'));
    }
    reparse();
}

void Query::setSql(const QString &text)
{
    setSql(QStringList{text});
}

void Query::addLine(const QString &line)
{
    // Works on a copy because setSql() clears m_sql before it reads the lines it was given.
    QStringList lines = m_sql;
    lines << line;
    setSql(lines);
}

// Rebuilds m_params from the current text, carrying over values by name. With id and day bound, a
// new text using :ID and :x keeps the value of id under the spelling ID, adds x unbound and drops
// day.
void Query::reparse()
{
    const QStringList names = paramNamesOf(sqlText());
    std::vector<Param> kept;
    kept.reserve(size_t(names.size()));
    for (const QString &n : names) {
        Param p;
        p.name = n;
        for (const Param &old : m_params)
            if (old.name.compare(n, Qt::CaseInsensitive) == 0) {
                p.type = old.type;
                p.value = old.value;
                p.bound = old.bound;
                break;
            }
        kept.push_back(std::move(p));
    }
    m_params = std::move(kept);
}

QStringList Query::paramNames() const
{
    QStringList out;
    for (const Param &p : m_params)
        out << p.name;
    return out;
}

bool Query::hasParam(const QString &name) const
{
    return param(name) != nullptr;
}

const Param *Query::param(const QString &name) const
{
    for (const Param &p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param &Query::paramRef(const QString &name)
{
    for (Param &p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw DbError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void Query::setFloat(const QString &name, double v)
{
    Param &p = paramRef(name);
    p.type = ParamType::Float;
    p.value = v;
    p.bound = true;
}

// An invalid date is bound as Null rather than refused, and it counts as bound, so open() accepts
// it.
void Query::setDateTime(const QString &name, const QDateTime &v)
{
    Param &p = paramRef(name);
    const QDateTime c = asCalendar(v);
    p.type = c.isValid() ? ParamType::DateTime : ParamType::Null;
    p.value = c.isValid() ? QVariant(c) : QVariant();
    p.bound = true;
}

void Query::setDate(const QString &name, const QDate &v)
{
    setDateTime(name, calendarDateTime(v));
}

void Query::setText(const QString &name, const QString &v)
{
    Param &p = paramRef(name);
    p.type = ParamType::Text;
    // A null QString is replaced so that a Text parameter does not carry a null value; setNull()
    // is the way to bind null.
    p.value = v.isNull() ? QString(QLatin1String("")) : v;
    p.bound = true;
}

void Query::setInteger(const QString &name, qint64 v)
{
    Param &p = paramRef(name);
    p.type = ParamType::Integer;
    p.value = qlonglong(v);
    p.bound = true;
}

void Query::setNull(const QString &name)
{
    Param &p = paramRef(name);
    p.type = ParamType::Null;
    p.value = QVariant();
    p.bound = true;
}

namespace {

// The text as the engine gets it: escapes expanded, ":name" turned into the
// engine's placeholder of the name's position, "::" into ":".
QString engineText(const QString &sql, const std::vector<Param> &params, Backend &backend)
{
    const QString expanded = backend.dialect().expand(sql);
    return rewriteParams(expanded, [&](const QString &name) {
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return backend.placeholder(int(i) + 1);
        // A name that only an escape brought in cannot be bound.
        throw DbError(QStringLiteral("Parameter '%1' not found").arg(name));
    });
}

// Lists the values by position to match engineText(). prepare() passes false for requireBound, so
// a statement can be checked before its values are set; unbound parameters then go out as Null.
std::vector<BoundValue> values(const std::vector<Param> &params, bool requireBound)
{
    std::vector<BoundValue> out;
    out.reserve(params.size());
    for (const Param &p : params) {
        if (requireBound && !p.bound)
            throw DbError(QStringLiteral("No value for parameter '%1'").arg(p.name));
        out.push_back(BoundValue{p.type, p.value});
    }
    return out;
}

} // namespace

void Query::prepare()
{
    Database &db = database();
    db.ensureConnected();
    Backend &be = db.backend();
    be.prepare(engineText(sqlText(), m_params, be), values(m_params, false));
}

void Query::open()
{
    // Ends any earlier run first. If a later step throws, the query stays closed and unregistered.
    close();
    Database &db = database();
    db.ensureConnected();
    Backend &be = db.backend();
    const QString text = engineText(sqlText(), m_params, be);
    if (m_mode == FetchMode::Forward) {
        m_stream = std::make_unique<Stream>();
        m_stream->text = text;
        m_stream->values = values(m_params, true);
        try {
            startStream();
        } catch (...) {
            // Without this, the leftover stream would make eof() and value() answer for a run that
            // never opened.
            m_stream.reset();
            m_fields.clear();
            throw;
        }
        m_stream->empty = m_stream->atEnd;
        m_rowsAffected = 0;
    } else {
        ResultSet rs = be.execute(text, values(m_params, true), true);
        m_fields = std::move(rs.fields);
        m_rows = std::move(rs.rows);
        m_rowsAffected = rs.rowsAffected;
        m_cursor = 0;
    }
    m_open = true;
    db.registerQuery(this);
    // Remembered so that close() unregisters from this same object instead of looking the alias up
    // again.
    m_registeredWith = &db;
}

// (Re)runs the statement of a Forward query and reads its first row.
void Query::startStream()
{
    Stream &s = *m_stream;
    // The old cursor is released before the statement runs again.
    s.cursor.reset();
    // Set before the calls that can throw, so a rerun that fails to open or fetch reads as
    // finished instead of showing the old row.
    s.atEnd = true;
    m_cursor = 0;
    s.cursor = database().backend().openCursor(s.text, s.values);
    m_fields = s.cursor->fields();
    s.atEnd = !s.cursor->fetch(s.row);
    if (!s.atEnd)
        progressRow();
}

void Query::execSql()
{
    close();
    Database &db = database();
    db.ensureConnected();
    Backend &be = db.backend();
    const QString text = engineText(sqlText(), m_params, be);
    m_rowsAffected = be.execute(text, values(m_params, true), false).rowsAffected;
}

// Can be called repeatedly. The SQL text, the parameters and m_rowsAffected survive, so the query
// can be opened again with the same bindings.
void Query::close()
{
    if (m_registeredWith) {
        m_registeredWith->unregisterQuery(this);
        m_registeredWith = nullptr;
    }
    m_open = false;
    m_fields.clear();
    m_rows.clear();
    m_stream.reset();
    m_cursor = 0;
}

void Query::first()
{
    // At position 0 the first row is still held, or there was none, so no rerun is needed.
    if (m_stream && m_cursor > 0)
        startStream();
    m_cursor = 0;
}

void Query::next()
{
    if (m_stream) {
        Stream &s = *m_stream;
        // Keeps m_cursor at the row count: with three rows, the third call moves it to 3 and sets
        // atEnd, and further calls change nothing.
        if (s.atEnd)
            return;
        ++m_cursor;
        try {
            s.atEnd = !s.cursor->fetch(s.row);
            if (!s.atEnd)
                progressRow(); // throws Cancelled: the statement ends below
        } catch (...) {
            // The rows stop here for good: a caller that goes on after the
            // error sees the end, never a row of the failed statement.
            s.atEnd = true;
            s.cursor.reset();
            throw;
        }
        return;
    }
    if (m_cursor < int(m_rows.size()))
        ++m_cursor;
}

bool Query::eof() const
{
    // Tests the stream, not m_mode, which may have been changed since open().
    if (m_stream)
        return m_stream->atEnd;
    return !m_open || m_cursor >= int(m_rows.size());
}

bool Query::isEmpty() const
{
    return m_stream ? m_stream->empty : m_rows.empty();
}

int Query::recordCount() const
{
    if (m_stream)
        throw DbError(QStringLiteral("The record count of a forward-only query is not known"));
    return int(m_rows.size());
}

void Query::moveTo(int row)
{
    if (m_stream) {
        if (row < 0)
            throw DbError(QStringLiteral("Row %1 out of range").arg(row));
        if (row < m_cursor)
            first();
        // Skips forward by fetching. With three rows, moveTo(3) stops just past the last one, at
        // eof, as in Buffered mode; moveTo(4) throws.
        while (m_cursor < row) {
            if (m_stream->atEnd)
                throw DbError(QStringLiteral("Row %1 out of range").arg(row));
            next();
        }
        return;
    }
    if (row < 0 || row > int(m_rows.size()))
        throw DbError(QStringLiteral("Row %1 out of range").arg(row));
    m_cursor = row;
}

QString Query::fieldName(int i) const
{
    if (i < 0 || i >= m_fields.size())
        throw DbError(QStringLiteral("Field index %1 out of range").arg(i));
    return m_fields[i];
}

// The first match wins when two columns share a name; the later one can be read only by index.
int Query::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Query::value(int i) const
{
    if (!m_open)
        throw DbError(QStringLiteral("Query is closed"));
    if (i < 0 || i >= m_fields.size())
        throw DbError(QStringLiteral("Field index %1 out of range").arg(i));
    // Relies on each row holding one value per entry in m_fields.
    return currentRow()[size_t(i)];
}

// The reference lasts only until the query moves or closes: a Forward fetch overwrites the same
// row.
const std::vector<QVariant> &Query::currentRow() const
{
    if (m_stream) {
        if (m_stream->atEnd)
            throw DbError(QStringLiteral("No current record"));
        return m_stream->row;
    }
    if (m_cursor >= int(m_rows.size()))
        throw DbError(QStringLiteral("No current record"));
    return m_rows[size_t(m_cursor)];
}

QVariant Query::value(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(field));
    return value(i);
}

bool Query::isNull(const QString &field) const
{
    return value(field).isNull();
}

QString displayText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

QString Query::asString(const QString &field) const
{
    return displayText(value(field));
}

// Null reads as 0, so use isNull() to tell it from a stored zero. Text is accepted if it parses as
// a number.
double Query::asFloat(const QString &field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("Field '%1' is not a number").arg(field));
    return d;
}

qint64 Query::asInteger(const QString &field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return 0;
    // Returned directly because a double cannot hold every integer above 2^53 exactly.
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("Field '%1' is not a number").arg(field));
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return qint64(std::llround(d));
}

// Null gives an invalid QDateTime, while text that cannot be parsed as a date throws.
QDateTime Query::asDateTime(const QString &field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return asCalendar(v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return calendarDateTime(v.toDate());
    const QDateTime dt = parseSqlDateTime(v.toString());
    if (!dt.isValid())
        throw DbError(QStringLiteral("Field '%1' is not a date").arg(field));
    return dt;
}

// Looked up on every call, so the query holds no connection of its own between runs.
Database &Query::database() const
{
    return Database::byAlias(m_alias);
}

} // namespace ded::db
