/*
 * Runs writes inside a transaction scope and executes one prepared statement repeatedly with new
 * values. UnitOfWork begins work in its constructor, and its destructor rolls back on a live
 * connection unless commit() was called. RepeatedStatement collects values in a Query that serves
 * as a parameter store, and compiles on the first exec(). Both find their connection by alias.
 */
#include "UnitOfWork.h"

#include "Backend.h"
#include "Database.h"
#include "Dialect.h"
#include "SqlText.h"

namespace ded::db {

UnitOfWork::UnitOfWork(const QString &databaseAlias) : m_db(Database::byAlias(databaseAlias))
{
    m_db.ensureConnected();
    m_db.backend().beginWork();
    m_open = true;
}

UnitOfWork::~UnitOfWork()
{
    if (m_open && m_db.connected())
        m_db.backend().rollbackWork();
}

void UnitOfWork::commit()
{
    if (!m_open)
        throw DbError(QStringLiteral("The unit of work has ended already"));
    // Cleared before the commit, so a commit that throws is not followed by a rollback from the
    // destructor.
    m_open = false;
    m_db.backend().commitWork();
}

RepeatedStatement::RepeatedStatement(const QStringList &lines, const QString &databaseAlias)
    : m_alias(databaseAlias), m_values(databaseAlias)
{
    m_values.setSql(lines);
}

RepeatedStatement::~RepeatedStatement() = default;

void RepeatedStatement::exec()
{
    const QStringList names = m_values.paramNames();
    std::vector<BoundValue> values;
    values.reserve(size_t(names.size()));
    for (const QString &n : names) {
        const Param *p = m_values.param(n);
        if (!p->bound)
            throw DbError(QStringLiteral("No value for parameter '%1'").arg(n));
        values.push_back(BoundValue{p->type, p->value});
    }
    Database &db = Database::byAlias(m_alias);
    db.ensureConnected();
    Backend &be = db.backend();
    if (!m_prepared) {
        const QString expanded = be.dialect().expand(m_values.sqlText());
        // Numbers follow the position in names, the same order in which values was filled. With
        // names A and B, each :b becomes placeholder(2).
        const QString text = rewriteParams(expanded, [&](const QString &name) {
            for (int i = 0; i < names.size(); ++i)
                if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                    return be.placeholder(i + 1);
            throw DbError(QStringLiteral("Parameter '%1' not found").arg(name));
        });
        m_prepared = be.prepareRepeated(text, values);
        ++m_compilations;
    }
    m_rowsAffected = m_prepared->execute(values);
}

} // namespace ded::db
