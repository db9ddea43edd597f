/*
 * Runs SQL on one ERP session shared with Data_Base, which is attached to that session's handle
 * and therefore released before the connection; SQLite logs in as KELMO.
 */
#include "MapsDb.h"

namespace ded::test {

MapsDb::MapsDb(db::Engine engine) : m_engine(engine), m_erp(engine)
{
    m_conn = m_erp.connect(engine == db::Engine::Sqlite ? QStringLiteral("KELMO") : QString());
    m_database = std::make_unique<db::Database>(QString::fromLatin1(db::kDataBase));
    m_database->attachHandle(m_conn->dbHandle());
}

MapsDb::~MapsDb()
{
    m_database.reset();
    m_conn.reset();
}

void MapsDb::exec(const QStringList &statements)
{
    for (const QString &s : statements)
        ded::test::exec(*m_conn, s);
}

} // namespace ded::test
