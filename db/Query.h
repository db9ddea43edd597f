#pragma once
// A statement on a named connection: SQL text as lines, named ":name"
// parameters (one value per name, names compared without regard to case,
// "::" is a literal colon, names inside string literals and comments are not
// parameters), typed binding, open/exec, and navigation over the fetched rows.
#include "DbError.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace ded::db {

class Cursor;
class Database;
struct BoundValue;

enum class ParamType { Null, Float, DateTime, Text, Integer };

struct Param {
    QString name; // as first written in the SQL text
    ParamType type = ParamType::Null;
    QVariant value; // double, QDateTime, QString, qlonglong or null
    bool bound = false;
};

// How open() reads the rows. Buffered fetches every row at open and allows
// any navigation. Forward reads one row at a time as next() asks for it, so
// the rows are never all held: recordCount() and moving back are not
// available, except that first() (or moveTo() to an earlier row) after rows
// were passed runs the statement again with the values bound at open().
// An error that arrives with the rows is thrown by next().
enum class FetchMode { Buffered, Forward };

class Query {
public:
    explicit Query(const QString &databaseAlias = QStringLiteral("Data_Base"));
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    // SQL text. Replacing it closes the query; values of names still present
    // are kept, others dropped.
    void setSql(const QStringList &lines);
    void setSql(const QString &text);  // split on line breaks
    void addLine(const QString &line); // same rules as setSql
    const QStringList &sql() const { return m_sql; }
    QString sqlText() const { return m_sql.join('\n'); }

    // Parameters found in the text, in order of first appearance.
    QStringList paramNames() const;
    bool hasParam(const QString &name) const;
    // Typed binding; throws DbError for a name not in the text.
    void setFloat(const QString &name, double v);
    // Dates are calendar values (SqlText.h): the day and time `v` shows are
    // bound as they stand, never converted through the local clock.
    void setDateTime(const QString &name, const QDateTime &v);
    void setDate(const QString &name, const QDate &v); // the day at 00:00
    void setText(const QString &name, const QString &v);
    void setInteger(const QString &name, qint64 v);
    void setNull(const QString &name);
    const Param *param(const QString &name) const;

    // Takes effect at the next open(); Buffered by default.
    void setFetchMode(FetchMode mode) { m_mode = mode; }
    FetchMode fetchMode() const { return m_mode; }

    void prepare(); // checks the text and parameters on the connection
    void open();    // runs a row-returning statement and fetches its rows
    void execSql(); // runs a statement that returns no rows
    void close();
    bool isOpen() const { return m_open; }
    int rowsAffected() const { return m_rowsAffected; }

    // Navigation over the rows.
    void first();
    void next();
    bool eof() const;
    bool isEmpty() const;
    // Throws DbError on a Forward query.
    int recordCount() const;
    int recNo() const { return m_cursor; } // 0-based current row
    void moveTo(int row);

    int fieldCount() const { return int(m_fields.size()); }
    QString fieldName(int i) const;
    int fieldIndex(const QString &name) const; // -1 when absent, case-insensitive
    // Values of the current row. Throws DbError for an unknown field or when
    // the query is closed / at eof.
    QVariant value(const QString &field) const;
    QVariant value(int i) const;
    bool isNull(const QString &field) const;
    QString asString(const QString &field) const;
    double asFloat(const QString &field) const;
    qint64 asInteger(const QString &field) const;
    QDateTime asDateTime(const QString &field) const; // a calendar value

    Database &database() const;

private:
    friend class Database;
    QString m_alias;
    QStringList m_sql;
    std::vector<Param> m_params;
    QStringList m_fields;
    std::vector<std::vector<QVariant>> m_rows; // Buffered: every row
    int m_cursor = 0;
    bool m_open = false;
    FetchMode m_mode = FetchMode::Buffered;
    // Forward: the statement as it was run, its cursor, the current row.
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    int m_rowsAffected = 0;
    Database *m_registeredWith = nullptr;

    void reparse();
    void startStream();
    const std::vector<QVariant> &currentRow() const;
    Param &paramRef(const QString &name);
};

// A value as the module shows it: empty for null, doubles without binary
// residue, dates as dd/MM/yyyy (with the time only when it is not midnight).
QString displayText(const QVariant &v);

} // namespace ded::db
