/*
 * Manages the connection behind each alias, from login or adoption to closing. Construction enters
 * the object in a process-wide registry, where byAlias() finds it. ensureConnected() then keeps or
 * readopts the host's handle, or logs in from the parameter lines; a newly made backend must pass
 * the setup hook before it stays in use. Open queries are held as raw pointers, so that they can
 * be closed before the backend they read from is destroyed.
 */
#include "Database.h"
#include "Backend.h"
#include "ConnectionSetup.h"
#include "Dialect.h"
#include "HostConnection.h"
#include "Query.h"

#include <QHash>
#include <algorithm>

namespace ded::db {

namespace {

QHash<QString, Database *> &registry()
{
    static QHash<QString, Database *> r;
    return r;
}

// Insert, lookup and removal all go through this folding, so " data_base " and "Data_Base" name
// the same entry.
QString key(const QString &alias)
{
    return alias.trimmed().toCaseFolded();
}

} // namespace

Database::Database(const QString &alias) : m_alias(alias)
{
    // A throw here means the destructor never runs, so the entry of the database that already
    // holds the alias stays registered.
    if (registry().contains(key(alias)))
        throw DbError(QStringLiteral("A database named '%1' already exists").arg(alias));
    registry().insert(key(alias), this);
}

Database::~Database()
{
    try {
        // An exception leaving a destructor would end the program; swallowing it also lets the
        // registry entry go, which would otherwise dangle.
        close();
    } catch (...) {
    }
    registry().remove(key(m_alias));
}

Database *Database::find(const QString &alias)
{
    return registry().value(key(alias), nullptr);
}

Database &Database::byAlias(const QString &alias)
{
    Database *db = find(alias);
    if (!db)
        throw DbError(QStringLiteral("Database '%1' not found").arg(alias));
    return *db;
}

// The first matching line wins and is split at its first "=", so "SERVER NAME=host=a dbname=b"
// gives "host=a dbname=b". The value keeps its spaces; callers trim where they need to.
QString Database::param(const QString &name) const
{
    for (const QString &line : m_params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

void Database::setParams(const QStringList &lines)
{
    if (hasForeignHandle())
        throw DbError(
            QStringLiteral("Cannot change the parameters of database '%1' while a handle is attached").arg(m_alias));
    m_params = lines;
}

void Database::attachHandle(const NativeHandle &handle)
{
    if (!handle.native)
        throw DbError(QStringLiteral("Null database handle"));
    if (handle.engine != Engine::Sqlite && handle.engine != Engine::PostgreSql)
        throw DbError(QStringLiteral("Unknown database engine %1 in handle").arg(int(handle.engine)));
    // A null handle or unknown engine is refused above with the present connection untouched; from
    // here on the old one is gone, even if the new one fails.
    close();
    if (nativeConnectionLost(handle))
        throw DbError(connectionLostText(), QString(), ErrorKind::ConnectionLost);
    const bool lite = handle.engine == Engine::Sqlite;
    std::unique_ptr<Backend> backend =
        lite ? makeSqliteBackend(handle.native, false) : makePgBackend(handle.native, false);
    try {
        runConnectionSetup({handle.engine, handle.native, Origin::Adopted, QString()});
    } catch (const DbError &e) {
        // The connection went away under the setup: say so.
        if (nativeConnectionLost(handle) && !e.message().startsWith(connectionLostText()))
            throw DbError(connectionLostText(e.message()), QString(), ErrorKind::ConnectionLost);
        throw;
    }
    // Members are set only after the setup has passed, so a refused handle leaves the database
    // disconnected. The session id is read last, as the mark ensureConnected() compares with.
    m_backend = std::move(backend);
    m_foreign = true;
    m_hostSession = nativeSessionId(handle);
}

void Database::setHostHandle(const NativeHandle &handle)
{
    m_hostMode = true;
    m_host = handle;
}

void Database::clearHostHandle()
{
    m_host = NativeHandle{Engine::Sqlite, nullptr};
}

void Database::detachHandle()
{
    if (!hasForeignHandle())
        return;
    closeDatasets();
    m_backend.reset(); // a foreign backend never closes its handle
    m_foreign = false;
}

bool Database::hasForeignHandle() const
{
    return m_backend && m_foreign;
}

bool Database::connected() const
{
    return bool(m_backend);
}

void Database::ensureConnected()
{
    if (m_hostMode) {
        // The host's connection only: never an own login.
        if (!m_host.native)
            throw DbError(connectionLostText(QStringLiteral("o sistema não passou nenhuma conexão")), QString(),
                          ErrorKind::ConnectionLost);
        if (nativeConnectionLost(m_host)) {
            if (m_backend)
                close(); // its session state is gone with it
            throw DbError(connectionLostText(), QString(), ErrorKind::ConnectionLost);
        }
        // The same pointer is not proof enough: a host can reset its connection in place, which
        // keeps the address but starts a server session without the earlier setup. Both must match
        // to skip the adoption.
        const bool attachedToHost = m_backend && m_foreign && m_backend->nativeHandle() == m_host.native;
        if (attachedToHost && nativeSessionId(m_host) == m_hostSession)
            return;
        attachHandle(m_host); // detached, or reset by the host since: prepared again
        return;
    }
    if (m_backend)
        return;
    const QString engine = param(QStringLiteral("ENGINE")).trimmed().toUpper();
    const QString server = param(QStringLiteral("SERVER NAME")).trimmed();
    const QString user = param(QStringLiteral("USER NAME")).trimmed();
    Engine kind;
    if (engine.isEmpty() || engine == QLatin1String("SQLITE")) {
        kind = Engine::Sqlite;
        m_backend = openSqlite(server);
    } else if (engine == QLatin1String("POSTGRESQL") || engine == QLatin1String("POSTGRES")) {
        kind = Engine::PostgreSql;
        QString password = param(QStringLiteral("PASSWORD"));
        // Null means no PASSWORD line at all. A line "PASSWORD=" gives an empty but non-null
        // string, so the source is not asked.
        if (password.isNull() && m_passwordSource)
            password = m_passwordSource();
        m_backend = openPg(server, user, password);
    } else {
        throw DbError(QStringLiteral("Unknown database engine '%1' (ENGINE)").arg(engine));
    }
    m_foreign = false;
    try {
        runConnectionSetup({kind, m_backend->nativeHandle(), Origin::Own, user});
        // m_backend is already set, so the hook can run queries on this database: a nested
        // ensureConnected() returns at once instead of logging in again.
        if (m_afterConnect)
            m_afterConnect(*this);
    } catch (...) {
        // A session whose preparation failed is not used: the next query
        // logs in again.
        close();
        throw;
    }
}

void Database::close()
{
    // Queries go first, because a cursor must not outlive its backend.
    closeDatasets();
    m_backend.reset();
    m_foreign = false;
}

void Database::closeDatasets()
{
    // Closing a query removes it from m_queries, so the loop walks a copy.
    const std::vector<Query *> open = m_queries;
    for (Query *q : open)
        q->close();
    m_queries.clear();
}

void Database::closeStreams()
{
    const std::vector<Query *> open = m_queries;
    for (Query *q : open)
        if (q->fetchMode() == FetchMode::Forward)
            q->close(); // unregisters itself
}

const Dialect &Database::dialect() const
{
    if (!m_backend)
        throw DbError(QStringLiteral("Database '%1' is not connected").arg(m_alias));
    return m_backend->dialect();
}

Backend &Database::backend()
{
    if (!m_backend)
        throw DbError(QStringLiteral("Database '%1' is not connected").arg(m_alias));
    return *m_backend;
}

void Database::registerQuery(Query *q)
{
    if (std::find(m_queries.begin(), m_queries.end(), q) == m_queries.end())
        m_queries.push_back(q);
}

void Database::unregisterQuery(Query *q)
{
    m_queries.erase(std::remove(m_queries.begin(), m_queries.end(), q), m_queries.end());
}

QString scrubSecrets(QString message, QStringList secrets)
{
    // With "abc" replaced before "abcdef", the text "abcdef" would become "****def" and show the
    // tail of the longer secret. Empty secrets are skipped, since an empty pattern matches between
    // characters.
    std::sort(secrets.begin(), secrets.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &s : secrets)
        if (!s.isEmpty())
            message.replace(s, QStringLiteral("****"));
    return message;
}

} // namespace ded::db
