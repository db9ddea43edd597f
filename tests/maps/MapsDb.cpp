#include "MapsDb.h"

#include "erp_db.h"
#include "erp_sqlite.h"

#include <unistd.h>

namespace ded::test {

static void pgOk(PGconn *c, PGresult *r)
{
    const auto st = PQresultStatus(r);
    const std::string err = PQerrorMessage(c);
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(err);
}

MapsDb::MapsDb(MapsEngine engine) : m_engine(engine)
{
    if (engine == MapsEngine::Sqlite) {
        const QByteArray path = m_dir.filePath("maps.db").toUtf8();
        char *err = nullptr;
        if (erp_sqlite_open(path.constData(), "KELMO", 1, &m_lite, &err) != SQLITE_OK) {
            const std::string msg = err ? err : "open failed";
            sqlite3_free(err);
            throw std::runtime_error(msg);
        }
        erp::createSchema(m_lite);
        m_database = std::make_unique<db::Database>(QString::fromLatin1(db::kDataBase));
        m_database->attachHandle({DED063_ENGINE_SQLITE, m_lite});
    } else {
        static int serial = 0;
        m_pgName = "ded_maps_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
        PGconn *admin = PQconnectdb(pgConninfo().c_str());
        pgOk(admin, PQexec(admin, ("CREATE DATABASE " + m_pgName).c_str()));
        PQfinish(admin);
        m_pg = PQconnectdb((pgConninfo() + " dbname=" + m_pgName).c_str());
        if (PQstatus(m_pg) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(m_pg));
        erp::createSchema(m_pg);
        m_database = std::make_unique<db::Database>(QString::fromLatin1(db::kDataBase));
        m_database->attachHandle({DED063_ENGINE_POSTGRESQL, m_pg});
    }
}

MapsDb::~MapsDb()
{
    m_database.reset();
    if (m_lite)
        sqlite3_close(m_lite);
    if (m_pg) {
        PQfinish(m_pg);
        PGconn *admin = PQconnectdb(pgConninfo().c_str());
        PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS " + m_pgName).c_str()));
        PQfinish(admin);
    }
}

void MapsDb::exec(const QStringList &statements)
{
    for (const QString &s : statements) {
        const QByteArray sql = s.toUtf8();
        if (m_lite) {
            char *err = nullptr;
            if (sqlite3_exec(m_lite, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
                const std::string msg = std::string(err ? err : "?") + " in: " + sql.constData();
                sqlite3_free(err);
                throw std::runtime_error(msg);
            }
        } else {
            pgOk(m_pg, PQexec(m_pg, sql.constData()));
        }
    }
}

} // namespace ded::test
