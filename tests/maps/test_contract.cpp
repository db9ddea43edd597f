// What every map of the registry promises, on both engines over the demo
// database: the exact names of its columns (those the CSV header and the
// stock feed use), the stock feed's day column among them, the header
// components of its report present in its template, a feeding map opening in
// stock mode without output, and the same CSV bytes on SQLite and PostgreSQL.
// A map added to the registry without a row here fails the first test.
#include "MapsDb.h"

#include "db/Database.h"
#include "driver/Driver.h"
#include "driver/PageHeader.h"
#include "engine/Model.h"
#include "export/DataExport.h"
#include "maps/Registry.h"
#include "support/RecordingPorts.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <map>
#include <memory>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace ded;

namespace {

// The result columns of each map, exactly as the statement names them.
const std::map<QString, QStringList> &expectedColumns()
{
    static const std::map<QString, QStringList> columns = {
        {"abate",
         {"data", "sequencia", "cidade", "sexo", "quantidade", "peso_total", "qt_morto", "numero_gta", "serie"}},
        {"recebimento-interestadual",
         {"data_recepcao", "id_categoria_sif", "descricao", "codigo_inspecao", "desc_sif", "comestivel",
          "tipo_procedencia", "sif", "municipio", "uf", "quantidade"}},
        {"recebimento-importacao",
         {"data_recepcao", "id_categoria_sif", "descricao", "codigo_inspecao", "desc_sif", "comestivel",
          "tipo_procedencia", "sif", "pais", "quantidade"}},
        {"vendas-interestadual",
         {"data_faturamento", "id_categoria_sif", "descricao", "codigo_inspecao", "desc_sif", "uf", "comestivel",
          "quantidade"}},
        {"vendas-internacional",
         {"data_faturamento", "id_categoria_sif", "descricao", "codigo_inspecao", "desc_sif", "pais_desc", "sif",
          "comestivel", "quantidade"}},
        {"producao",
         {"id_local_producao", "data_producao", "data_etiqueta", "id_categoria_sif", "descricao", "codigo_inspecao",
          "desc_sif", "comestivel", "quantidade", "peso_sobra"}},
        {"estoque",
         {"data", "id_categoria_sif", "descricao", "codigo_inspecao", "descricao_sif", "comestivel", "peso"}},
        {"verificacao",
         {"sequencial_produto", "codigo_produto", "desc_prod", "situacao", "id_categoria_sif", "desc_cat_sif",
          "codigo_inspecao", "desc_insp_sif", "data_criacao", "comestivel"}},
    };
    return columns;
}

QStringList registryNames()
{
    QStringList names;
    const auto registry = maps::makeMapRegistry();
    for (const auto &s : registry->sections())
        names << s->name();
    return names;
}

// The maps the cases below are made for (the registry cannot be read while
// the cases are registered: its resources come in later); the first test
// holds them to the registry.
QStringList contractNames()
{
    QStringList names;
    for (const auto &[name, columns] : expectedColumns())
        names << name;
    return names;
}

// The demo database of one engine, made once for the whole run.
class DemoDb {
public:
    static DemoDb &of(db::Engine engine)
    {
        static std::map<db::Engine, std::unique_ptr<DemoDb>> made;
        auto &d = made[engine];
        if (!d)
            d.reset(new DemoDb(engine));
        return *d;
    }

    // Data_Base on a new session of this database, for one test.
    std::unique_ptr<db::Database> attach() const
    {
        auto database = std::make_unique<db::Database>(QString::fromLatin1(db::kDataBase));
        database->attachHandle(m_conn->dbHandle());
        return database;
    }

private:
    explicit DemoDb(db::Engine engine) : m_erp(engine)
    {
        m_erp.loadDemo();
        m_conn = m_erp.connect(engine == db::Engine::Sqlite ? QStringLiteral("KELMO") : QString());
    }
    test::ErpTestDb m_erp;
    std::unique_ptr<erp::NativeConnection> m_conn;
};

// The demo month for one map as the command-line tool sets it without
// options: the defaults of every option the maps declare, then the map's
// boxes ticked.
report::MapParams demoMonth(const report::MapRegistry &registry, const report::MapSection &map)
{
    report::MapParams p;
    for (const auto &o : report::registryOptions(registry))
        o.set(p, o.value == report::OptionValue::Flag ? QString() : o.defaultValue);
    p.codigoEmpresa = 1;
    p.empresaTexto = QStringLiteral(" 01 - DEMO");
    p.dataInicial = QDate(2026, 11, 1);
    p.dataFinal = QDate(2026, 11, 30);
    map.tick(p);
    // The listing's category defaults to the window's 99999, which no demo
    // product has: every category, blank groups too.
    if (map.name() == QLatin1String("verificacao")) {
        p.numCategoriaProd = 0;
        p.ckSifBr = true;
    }
    return p;
}

// The map's rows as the CSV output writes them. The stock map reads the
// rows of the maps that feed it, opened first as the driver opens them.
QByteArray csvOf(report::MapRegistry &registry, report::MapSection &map, const report::MapParams &p)
{
    const report::HeaderTexts texts = report::headerTexts(p);
    report::SectionContext ctx{p, texts, {}, nullptr};
    if (p.ckMapaEstoque)
        for (const auto &s : registry.sections())
            if (const auto feed = s->stockFeed(); feed && s->ticked(p)) {
                s->open(ctx);
                ctx.stockInputs.push_back({s->name(), &s->rows(), *feed});
            }
    map.open(ctx);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    exporter::writeCsv(map.rows(), exporter::reportColumns(*map.report()), out);
    return out.data();
}

TEST(MapContract, EveryMapOfTheRegistryHasItsRow)
{
    QStringList names = registryNames();
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names)
        EXPECT_EQ(expectedColumns().count(name), 1u) << name.toStdString() << " has no row in this test";
    names.sort();
    EXPECT_EQ(names, contractNames());
}

class MapOnEngine : public testing::TestWithParam<std::tuple<QString, db::Engine>> {
protected:
    void SetUp() override
    {
        DED_REQUIRE_ENGINE(engine());
        database = DemoDb::of(engine()).attach();
        registry = maps::makeMapRegistry();
        map = registry->find(std::get<0>(GetParam()));
        ASSERT_NE(map, nullptr);
    }
    db::Engine engine() const { return std::get<1>(GetParam()); }

    std::unique_ptr<db::Database> database;
    std::unique_ptr<report::MapRegistry> registry;
    report::MapSection *map = nullptr;
};

TEST_P(MapOnEngine, ColumnsStockDayAndHeaderComponents)
{
    const report::MapParams p = demoMonth(*registry, *map);
    const QByteArray csv = csvOf(*registry, *map, p);
    const auto expected = expectedColumns().find(map->name());
    ASSERT_NE(expected, expectedColumns().end());
    EXPECT_EQ(map->rows().fieldNames(), expected->second);
    EXPECT_TRUE(csv.startsWith(expected->second.join(QLatin1Char(';')).toUtf8() + "\r\n")) << csv.left(200).data();
    EXPECT_FALSE(map->isEmpty()) << "the demo month has rows for every map";

    if (const auto feed = map->stockFeed())
        EXPECT_TRUE(expected->second.contains(feed->dayColumn)) << feed->dayColumn.toStdString();

    const report::HeaderComponents names = map->headerComponents();
    engine::Report &r = *map->report();
    for (const QString &c : {names.userLabel, names.logoImage, names.sifLabel})
        if (!c.isEmpty())
            EXPECT_NE(r.findComponent(c), nullptr) << c.toStdString();
    EXPECT_FALSE(names.userLabel.isEmpty());
    EXPECT_FALSE(names.logoImage.isEmpty());
}

// While the stock map is ticked, a map that feeds it only opens its query:
// no preview, no message, its rows left for the stock step.
TEST_P(MapOnEngine, FeedingMapOpensInStockModeWithoutOutput)
{
    if (!map->feedsStock())
        GTEST_SKIP() << "does not feed the stock map";
    report::MapRegistry alone;
    const QString name = map->name();
    for (auto &s : maps::standardSections())
        if (s->name() == name)
            alone.add(std::move(s));
    report::MapSection &section = *alone.find(name);
    report::MapParams p = demoMonth(*registry, section);
    // every box the stock map asks for
    p.ckMapaEstoque = true;
    p.ckMapaRecebimento = p.ckInterMapRec = p.ckImpMapRec = true;
    p.ckMapaVendas = p.ckEstadualMapaVendas = p.ckInternacionalMapaVendas = true;
    p.ckMapaProducao = true;
    report::RecordingPorts rec;
    auto ports = rec.ports();
    const report::DriverOutcome outcome = report::runDriver(p, alone, ports, report::OutputMode::Preview);
    EXPECT_TRUE(outcome.produced.isEmpty());
    EXPECT_EQ(rec.previewsCreated, 0);
    EXPECT_TRUE(rec.events.isEmpty()) << rec.events.join(", ").toStdString();
    EXPECT_FALSE(section.isEmpty());
    EXPECT_EQ(section.rows().fieldNames(), expectedColumns().at(name));
}

INSTANTIATE_TEST_SUITE_P(Registry, MapOnEngine,
                         testing::Combine(testing::ValuesIn(contractNames()), test::bothEngines()),
                         [](const testing::TestParamInfo<std::tuple<QString, db::Engine>> &i) {
                             QString n = std::get<0>(i.param);
                             n.replace(QLatin1Char('-'), QLatin1Char('_'));
                             return n.toStdString() + (std::get<1>(i.param) == db::Engine::Sqlite ? "_Sqlite" : "_Pg");
                         });

// The same demo data gives the same CSV bytes on both engines.
class MapAcrossEngines : public testing::TestWithParam<QString> {};

TEST_P(MapAcrossEngines, CsvIsTheSameOnSqliteAndPostgres)
{
    DED_REQUIRE_PG();
    QByteArray csv[2];
    int i = 0;
    for (db::Engine engine : {db::Engine::Sqlite, db::Engine::PostgreSql}) {
        auto database = DemoDb::of(engine).attach();
        auto registry = maps::makeMapRegistry();
        report::MapSection *map = registry->find(GetParam());
        ASSERT_NE(map, nullptr);
        csv[i++] = csvOf(*registry, *map, demoMonth(*registry, *map));
    }
    EXPECT_GT(csv[0].count('\n'), 1) << "the demo month has rows";
    EXPECT_EQ(QString::fromUtf8(csv[1]), QString::fromUtf8(csv[0]));
}

INSTANTIATE_TEST_SUITE_P(Registry, MapAcrossEngines, testing::ValuesIn(contractNames()),
                         [](const testing::TestParamInfo<QString> &i) {
                             QString n = i.param;
                             n.replace(QLatin1Char('-'), QLatin1Char('_'));
                             return n.toStdString();
                         });

} // namespace
