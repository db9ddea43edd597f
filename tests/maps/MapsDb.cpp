/*
 * Opens one connection to a test ERP, shares its handle as Data_Base and runs fixture SQL on it.
 */
#include "MapsDb.h"

namespace ded::test {

MapsDb::MapsDb(MapsEngine engine)
    : m_engine(engine),
      m_erp(engine == MapsEngine::Sqlite ? db::Engine::Sqlite : db::Engine::PostgreSql)
{
    m_conn = m_erp.connect(engine == MapsEngine::Sqlite ? QStringLiteral("KELMO") : QString());
    m_database = std::make_unique<db::Database>(QString::fromLatin1(db::kDataBase));
    m_database->attachHandle(m_conn->dbHandle());
}

MapsDb::~MapsDb()
{
    // The attached database goes before the connection whose handle it uses.
    m_database.reset();
    m_conn.reset();
}

void MapsDb::exec(const QStringList &statements)
{
    for (const QString &s : statements)
        ded::test::exec(*m_conn, s);
}

} // namespace ded::test
