#pragma once
// A named database connection, known to queries by its alias (compared without
// regard to case). It either adopts a foreign native handle (never closing it)
// or logs in by itself from its parameter list, then runs its after-connect hook.
//
// Parameters of an own login (names compared without regard to case):
//   ENGINE           SQLITE (default when absent) or POSTGRESQL
//   SERVER NAME      SQLite: path of the ERP's main database file (what else
//                    the ERP needs is attached by the connection setup hook);
//                    PostgreSQL: a database name, a key=value connection
//                    string or a postgresql:// URI
//   USER NAME        login name (SQLite: the session user that {user} gives)
//   PASSWORD         PostgreSQL password; sent as its own libpq keyword and
//                    never part of an error text. When absent, the password
//                    source (setPasswordSource) is asked at login.
//   ROLE PASSWORD    the role password setting (see db/Session.h); optional
//   DEFAULT COMPANY  company set by the after-connect hook (db/Session.h)
// Every connection, adopted or own, first goes through the engine's
// connection setup hook (ConnectionSetup.h); an own login then runs the
// after-connect hook. A failing hook closes the new connection again (an
// adopted one is only forgotten) and the error reaches the caller.
#include "ConnectionSetup.h"
#include "DbError.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace ded::db {

class Backend;
class Dialect;
class Query;

class Database {
public:
    explicit Database(const QString &alias);
    ~Database(); // closes own connections; only detaches foreign ones
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Registry of live connections. find() returns nullptr when no connection
    // has that alias; byAlias() throws DbError naming the alias.
    static Database *find(const QString &alias);
    static Database &byAlias(const QString &alias);

    const QString &alias() const { return m_alias; }

    // Parameter list, one "NAME=value" line each. param() compares names
    // without regard to case and returns a null QString when absent.
    QStringList params() const { return m_params; }
    QString param(const QString &name) const;
    // Replaces the whole list; throws DbError while a handle is attached.
    void setParams(const QStringList &lines);

    // Adopts the host's connection (closing any connection held before) and
    // runs the connection setup hook on it (Origin::Adopted). Throws DbError
    // for a null native pointer. The after-connect hook does not run.
    void attachHandle(const NativeHandle &handle);
    // Forgets the adopted connection without closing it.
    void detachHandle();
    bool hasForeignHandle() const;

    // Makes `handle` the host's connection of this database. From then on
    // the database never logs in by itself: ensureConnected() uses this
    // handle, adopting it again (connection setup included) when it was
    // detached or when the host has reset it since (a new server session),
    // and throws DbError "A conexão com o banco de dados foi perdida" while
    // the connection is gone. Does not attach it (attachHandle does).
    void setHostHandle(const NativeHandle &handle);
    // Forgets the host's handle (the host gave none); the database still
    // never logs in by itself.
    void clearHostHandle();
    bool hostMode() const { return m_hostMode; }

    bool connected() const;
    // Opens an own connection from the parameter list when there is none
    // (then runs the after-connect hook). Called by Query before it opens.
    void ensureConnected();
    // Closes every open query on this connection, then closes the own
    // connection or detaches the foreign handle.
    void close();
    // Closes every open query on this connection and keeps the connection.
    void closeDatasets();
    // Closes the open queries that read their rows as they go (FetchMode::
    // Forward), ending their statements and cursors on the engine; the
    // others stay open.
    void closeStreams();

    using Hook = std::function<void(Database &)>;
    void setAfterConnect(Hook hook) { m_afterConnect = std::move(hook); }

    // Where an own login takes its password when the parameter list has none;
    // called at each own login, may throw DbError to refuse it.
    using PasswordSource = std::function<QString()>;
    void setPasswordSource(PasswordSource source) { m_passwordSource = std::move(source); }

    const Dialect &dialect() const; // throws DbError when not connected
    Backend &backend();             // throws DbError when not connected

    // Queries register themselves so close()/closeDatasets() reach them.
    void registerQuery(Query *q);
    void unregisterQuery(Query *q);

private:
    QString m_alias;
    QStringList m_params;
    std::unique_ptr<Backend> m_backend;
    bool m_foreign = false;
    bool m_hostMode = false;
    NativeHandle m_host{Engine::Sqlite, nullptr};
    long long m_hostSession = 0; // server session the adopted host handle was prepared on
    Hook m_afterConnect;
    PasswordSource m_passwordSource;
    std::vector<Query *> m_queries;
};

// The alias every statement of the module uses.
inline constexpr const char *kDataBase = "Data_Base";

} // namespace ded::db
