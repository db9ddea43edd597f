/*
 * Builds a filled catalogue the first time a test asks for an engine and hands the same one to
 * later tests on that engine. Asking for the other engine destroys the current catalogue before
 * the new one is built, so at most one is attached at a time. The fixture's SetUp is the usual way
 * in: it deals with a missing server, empties the shared message list and fetches the catalogue.
 * Rows outlive a single test, and the codes and row counts that tests expect rest on them.
 */
#include "LookupDb.h"

#include "db/Query.h"
#include "support/PgEnv.h"

#include <QTest>
#include <map>

namespace ded::test {

// One list for the whole process, returned by reference: the message and error handlers append to
// it and the tests read and clear it.
QStringList &recorded()
{
    static QStringList list;
    return list;
}

namespace {
std::map<ded::db::Engine, std::unique_ptr<LookupDb>> &instances()
{
    static std::map<ded::db::Engine, std::unique_ptr<LookupDb>> map;
    return map;
}
// Has a meaning only while g_any is true; the initial value does not say that SQLite is attached.
ded::db::Engine g_attached = ded::db::Engine::Sqlite;
bool g_any = false;
} // namespace

// The map keeps ownership. The pointer returned is good until another engine is asked for or
// releaseAll runs. Going from SQLite to PostgreSQL and back builds the SQLite catalogue twice,
// each time with fresh rows.
LookupDb *LookupDb::get(ded::db::Engine engine)
{
    auto &map = instances();
    // One Data_Base connection at a time: the other engine's goes first.
    if (g_any && g_attached != engine)
        map.erase(g_attached);
    auto it = map.find(engine);
    // Plain new because the constructor is private and std::make_unique could not call it.
    if (it == map.end())
        it = map.emplace(engine, std::unique_ptr<LookupDb>(new LookupDb(engine))).first;
    g_attached = engine;
    g_any = true;
    return it->second.get();
}

void LookupDb::releaseAll()
{
    instances().clear();
    g_any = false;
}

// The database is created in the initialiser because the body already queries through the
// Data_Base connection.
LookupDb::LookupDb(ded::db::Engine engine) : m_db(std::make_unique<MapsDb>(engine))
{
    db::Query who(QString::fromLatin1(db::kDataBase));
    // The rows that grant companies and production lines must carry the user name that the
    // database itself reports, or the lookups limited to that user would find nothing.
    who.setSql(QStringLiteral("SELECT TRIM({user}) AS u FROM dual"));
    who.open();
    // The name is pasted into SQL literals below, so each quote in it is doubled: O'NEIL becomes
    // O''NEIL.
    const QString user = who.asString(QStringLiteral("u")).replace(QLatin1Char('\''), QStringLiteral("''"));
    // Rows come in pairs that a wrong filter would mix up: lot 100 belongs to company 1 and lot
    // 200 to company 2, and group 1 exists in both family 10 and family 20. Changing a row here
    // changes what the tests expect.
    m_db->exec({
        QStringLiteral("INSERT INTO kelmo_fis.pais (id_pais, descricao, sigla) VALUES (1058, 'Brasil', 'BR'), "
                       "(3999, 'Japão', 'JP')"),
        QStringLiteral("INSERT INTO kelmo_fis.empresa (codigo_empresa, razao_social, sif) VALUES "
                       "(1, 'Frigorífico Um', 1234), (2, 'Frigorífico Dois', NULL)"),
        QStringLiteral("INSERT INTO kelmo.usuario (usuario, nome) VALUES ('%1', 'Teste'), ('OUTRO', 'Outro')")
            .arg(user),
        QStringLiteral("INSERT INTO kelmo.usuario_empresa (usuario, codigo_empresa) VALUES ('%1', 1), ('%1', 2)")
            .arg(user),
        QStringLiteral("INSERT INTO kelmo_pec.inspecao_federal (id_inspecao_federal, codigo_inspecao, descricao) "
                       "VALUES (1, 101, 'Carcaças bovinas'), (2, 102, 'CARCAÇAS SUÍNAS'), "
                       "(3, 201, 'Miúdos 100% aproveitados'), (4, 202, 'Corte_especial'), "
                       "(5, 203, 'Peça \"extra\" d''água'), (6, 301, 'Subprodutos'), (7, 302, 'Corte especial')"),
        QStringLiteral("INSERT INTO kelmo_ven.categoria_sif (id_categoria_sif, descricao) VALUES "
                       "(1, 'Bovinos'), (2, 'Suínos')"),
        QStringLiteral(
            "INSERT INTO kelmo_mat.familia (codigo_familia, nome) VALUES (10, 'Carnes'), (20, 'Embalagens')"),
        QStringLiteral("INSERT INTO kelmo_mat.grupo (codigo_familia, codigo_grupo, nome) VALUES "
                       "(10, 1, 'Cortes'), (10, 2, 'Miúdos'), (20, 1, 'Caixas'), (20, 3, 'Filmes')"),
        QStringLiteral("INSERT INTO kelmo_pcp.familia (codigo_familia, descricao, ativo) VALUES "
                       "(5, 'Bovinos rendimento', 1), (6, 'Suínos antigo', 0), (7, 'Aves', 1)"),
        QStringLiteral("INSERT INTO kelmo_pcp.parametro_lote (codigo_empresa, numero_lote, descricao) VALUES "
                       "(1, 100, 'Lote cem'), (2, 200, 'Lote duzentos')"),
        QStringLiteral("INSERT INTO kelmo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao) VALUES "
                       "(1, 1, 'Ordem um'), (2, 1, 'Ordem dois')"),
        QStringLiteral("INSERT INTO kelmo_ven.linha (sequencial_linha, codigo_linha, descricao) VALUES "
                       "(71, 'A1', 'Linha nobre'), (72, 'B2', 'Linha popular'), (73, '5', 'Linha cinco')"),
        QStringLiteral("INSERT INTO kelmo_mat.estado (uf, nome, id_pais) VALUES ('SC', 'Santa Catarina', 1058), "
                       "('PR', 'Paraná', 1058)"),
        QStringLiteral("INSERT INTO kelmo_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, "
                       "tipo_processo) VALUES (1, 1, 'Abate', 'M'), (3, 1, 'Desossa', 'P'), (4, 1, 'Embutidos', 'P'), "
                       "(5, 1, 'Graxaria', 'P'), (9, 2, 'Outra empresa', 'P')"),
        QStringLiteral("INSERT INTO kelmo_pcp.usuario_linha_producao (usuario, id_linha_producao) VALUES "
                       "('%1', 1), ('%1', 3), ('%1', 4), ('%1', 9), ('OUTRO', 5)")
            .arg(user),
    });
}

void whileModal(const std::function<void(QWidget *)> &inside, const std::function<void()> &open)
{
    bool ran = false;
    // Can live on the stack because open() blocks until the dialog has closed; the ticks are
    // delivered by the dialog's own event loop.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || ran)
            return;
        // Set before the callback runs, which may process events itself and would otherwise be
        // entered again.
        ran = true;
        timer.stop();
        inside(modal);
        // Whatever the test did not close, cancel.
        if (modal->isVisible())
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    });
    timer.start();
    open();
    // Needed when no dialog appeared and the timer was never stopped.
    timer.stop();
    EXPECT_TRUE(ran) << "no modal dialog came up";
}

} // namespace ded::test

void OnEngine::SetUp()
{
    if (GetParam() == ded::db::Engine::PostgreSql)
        DED_REQUIRE_PG();
    // Messages left by an earlier test must not count in this one.
    ded::test::recorded().clear();
    catalogue = ded::test::LookupDb::get(GetParam());
}
