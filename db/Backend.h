#pragma once
// One engine behind Database: runs statements whose parameters are already
// turned into the engine's positional placeholders.
#include "Query.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace ded::db {

class Dialect;

struct BoundValue {
    ParamType type = ParamType::Null;
    QVariant value;
};

struct ResultSet {
    QStringList fields;
    std::vector<std::vector<QVariant>> rows;
    int rowsAffected = 0;
};

// The rows of a running statement, read forward one at a time (a PostgreSQL
// cursor fetches a batch when the one before is used up, so nothing is ever
// left pending on the connection between calls). Closing it (destroying it)
// ends the statement on the engine. It must not outlive its backend.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const QStringList &fields() const = 0;
    // Reads the next row into `row`; false at the end (row left as it was).
    // An error that arrives with the rows throws DbError.
    virtual bool fetch(std::vector<QVariant> &row) = 0;
};

// A statement that returns no rows, compiled once and run again for each new
// set of values (the rows of a copy into a work table): nothing is compiled
// or parsed per run. It must not outlive its backend.
class PreparedStatement {
public:
    virtual ~PreparedStatement() = default;
    // Runs the statement with these values (in the order of the positions
    // of the text it was compiled from); returns the rows it changed.
    // Throws DbError with the engine's text.
    virtual int execute(const std::vector<BoundValue> &params) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const Dialect &dialect() const = 0;
    // Placeholder of the 1-based parameter position; the same position may
    // appear several times in one statement.
    virtual QString placeholder(int position) const = 0;
    // Compiles the statement without running it; throws DbError.
    virtual void prepare(const QString &sql, const std::vector<BoundValue> &params) = 0;
    // Runs one statement; when fetchRows, every row is fetched. Throws DbError
    // with the engine's text.
    virtual ResultSet execute(const QString &sql, const std::vector<BoundValue> &params, bool fetchRows) = 0;
    // Starts a row-returning statement whose rows are read through the
    // cursor; other statements may run on the connection while it is open.
    // Errors the engine reports before the first row throw DbError here.
    virtual std::unique_ptr<Cursor> openCursor(const QString &sql, const std::vector<BoundValue> &params) = 0;
    virtual void *nativeHandle() const = 0;
    virtual bool ownsHandle() const = 0;

    // Compiles a statement that returns no rows for repeated runs; `params`
    // gives the types its values will have. Throws DbError.
    virtual std::unique_ptr<PreparedStatement> prepareRepeated(const QString &sql,
                                                               const std::vector<BoundValue> &params) = 0;
    // One unit of work on the connection. Begun while the connection is in
    // a transaction of its own (the host's), it is a savepoint inside it, so
    // that committing or rolling back never ends the host's transaction.
    // Units nest the same way.
    virtual void beginWork() = 0;
    virtual void commitWork() = 0;
    // Never throws: it runs on the way out of a failure.
    virtual void rollbackWork() noexcept = 0;
};

// Adopt a connection (own = false: never closed) or take ownership of it.
std::unique_ptr<Backend> makeSqliteBackend(void *sqlite3Handle, bool own);
std::unique_ptr<Backend> makePgBackend(void *pgConn, bool own);

// Own logins. The SQLite file is opened as it stands (the connection setup
// hook attaches what the ERP database needs); error texts never contain the
// connection string or `password` (see PgConnect.h).
std::unique_ptr<Backend> openSqlite(const QString &path);
std::unique_ptr<Backend> openPg(const QString &serverName, const QString &user, const QString &password);

// Replaces every occurrence of each secret in a message with "****", the
// longest first (a connection string holds its password).
QString scrubSecrets(QString message, QStringList secrets);

} // namespace ded::db
