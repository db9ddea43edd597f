#pragma once
// Writing many rows as one piece of work: a unit of work (a transaction, or a
// savepoint inside the host's transaction) and a statement compiled once and
// run once per row, both on a named connection.
//
//   db::UnitOfWork work;                       // begins
//   db::RepeatedStatement insert(lines);       // ":name" parameters as in Query
//   for (...) { insert.setFloat("PESO", v); ...; insert.exec(); }
//   work.commit();                             // otherwise rolled back
#include "DbError.h"
#include "Query.h"

#include <memory>

namespace ded::db {

class Database;
class PreparedStatement;

class UnitOfWork {
public:
    explicit UnitOfWork(const QString &databaseAlias = QStringLiteral("Data_Base"));
    // Rolls back when commit() was not reached.
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork &) = delete;
    UnitOfWork &operator=(const UnitOfWork &) = delete;

    void commit();

private:
    Database &m_db;
    bool m_open = false;
};

// A statement that returns no rows, run many times with new values. The text
// is compiled on the connection at the first exec() and kept until the
// object goes; values keep their type from the first run on. A name used
// several times takes one value, names compare without regard to case.
class RepeatedStatement {
public:
    explicit RepeatedStatement(const QStringList &lines, const QString &databaseAlias = QStringLiteral("Data_Base"));
    ~RepeatedStatement();
    RepeatedStatement(const RepeatedStatement &) = delete;
    RepeatedStatement &operator=(const RepeatedStatement &) = delete;

    void setFloat(const QString &name, double v) { m_values.setFloat(name, v); }
    void setDateTime(const QString &name, const QDateTime &v) { m_values.setDateTime(name, v); }
    void setText(const QString &name, const QString &v) { m_values.setText(name, v); }
    void setNull(const QString &name) { m_values.setNull(name); }

    // Runs the statement with the values set; throws DbError (also for a
    // parameter without value).
    void exec();
    // Rows changed by the last run.
    int rowsAffected() const { return m_rowsAffected; }
    // How many times the statement was compiled (0 before the first run, then 1).
    int compilations() const { return m_compilations; }

private:
    QString m_alias;
    Query m_values; // holds the text and the typed values; never opened
    std::unique_ptr<PreparedStatement> m_prepared;
    int m_rowsAffected = 0;
    int m_compilations = 0;
};

} // namespace ded::db
