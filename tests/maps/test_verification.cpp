/*
 * Checks the product listing and the stock map on SQLite and PostgreSQL, first as bare statements
 * and then as pages made by the driver. The Verification tests load a small catalogue, turn the
 * statement's rows into joined strings and compare them, in order, with the expected ones; then
 * they press twice on one registry to see that nothing of the first press stays behind. The
 * DemoMonth test runs the stock map and the listing in one press and sums the source rows again by
 * itself. That sum reads the sections after the driver has run them, so the press has to come
 * first.
 */
#include "MapPages.h"
#include "MapsDb.h"

#include "core/SilentAbort.h"
#include "db/Query.h"
#include "driver/Driver.h"
#include "driver/PageHeader.h"
#include "engine/DisplayFormat.h"
#include "engine/Layout.h"
#include "engine/Model.h"
#include "engine/Pipeline.h"
#include "maps/Registry.h"
#include "maps/SqlMapSection.h"
#include "maps/Verification.h"
#include "support/RecordingPorts.h"

#include <gtest/gtest.h>
#include <map>
#include <tuple>

// gtest finds this by argument-dependent lookup, so it has to stand in the global namespace, where
// QString lives; inside the unnamed namespace below it would not be found. It makes a failed
// comparison print readable text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace ded;
using db::Engine;

using ded::test::ensureGuiApplication;
using ded::test::FixedHeaderSource;
using ded::test::pageTexts;

namespace {

// A small catalogue: finished products (material type P, situation D) with
// and without a valid SIF group, a blocked one, a packaging material, two
// products coded 9991 (one with a group, one without), two products of the
// same description, one without code, one without category, one without
// material.
const QStringList kCatalog = {
    "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (1, 'Frigorífico Um', 2)",
    "insert into kelmo_ven.categoria_sif values (1, 'Carne bovina')",
    "insert into kelmo_ven.categoria_sif values (2, 'Miúdos')",
    "insert into kelmo_pec.inspecao_federal values (1, 101, 'Cortes bovinos')",
    "insert into kelmo_pec.inspecao_federal values (2, 201, 'Miúdos comestíveis')",
    "insert into kelmo_mat.material (codigo_material, descricao, tipo_material, situacao) values "
    "(1, 'Acabado', 'P', 'D'), (2, 'Bloqueado', 'P', 'B'), (3, 'Embalagem', 'E', 'D')",
    "insert into kelmo_ven.produto (sequencial_produto, codigo_produto, codigo_material, descricao, data_criacao, "
    "id_inspecao_federal, id_categoria_sif, comestivel) values "
    "(1, '100', 1, 'Picanha', '2026-01-05 00:00:00', 1, 1, 1),"
    "(2, '200', 1, 'Fígado', '2026-01-06 00:00:00', 2, 2, 0),"
    "(3, '300', 1, 'Acém', '2026-01-07 00:00:00', null, 1, 1),"
    "(4, '9991', 1, 'Genérico', '2026-01-08 00:00:00', null, 1, 1),"
    "(5, '400', 1, 'Bucho', '2026-01-09 00:00:00', null, 2, 0),"
    "(6, '500', 2, 'Picanha bloqueada', '2026-01-10 00:00:00', 1, 1, 1),"
    "(7, '600', 3, 'Caixa', '2026-01-11 00:00:00', 1, 1, 0),"
    "(8, '10', 1, 'Picanha', '2026-01-12 00:00:00', 1, 1, 1),"
    "(9, null, 1, 'Zebu sem código', null, null, 1, 1),"
    "(10, '700', 1, 'Sem categoria', '2026-01-13 00:00:00', 1, null, 1),"
    "(11, '9991', 1, 'Ágata', '2026-01-14 00:00:00', 1, 1, 1),"
    "(12, '800', null, 'Sem material', '2026-01-15 00:00:00', 1, 1, 1)",
};

// code|description|group|category|category text|group text|created|edible
QStringList listing(db::Query &q)
{
    // A null becomes an empty field, so the expected strings do not tell null from empty text.
    auto text = [&](const char *f) { return q.isNull(f) ? QString() : q.asString(f); };
    // Read as a float and printed without decimals, so a code looks the same whatever numeric type
    // the engine returns: 101.0 gives "101".
    auto number = [&](const char *f) { return q.isNull(f) ? QString() : QString::number(q.asFloat(f), 'f', 0); };
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        // The status is the same for each listed row, so it is checked here and left out of the
        // joined string. A mismatch is reported and the loop goes on.
        EXPECT_EQ(q.asString("situacao"), "DESBLOQUEADO");
        out << QStringList{text("codigo_produto"),
                           text("desc_prod"),
                           number("codigo_inspecao"),
                           number("id_categoria_sif"),
                           text("desc_cat_sif"),
                           text("desc_insp_sif"),
                           q.isNull("data_criacao") ? QString() : q.asDateTime("data_criacao").date().toString("dd/MM"),
                           text("comestivel")}
                   .join('|');
    }
    return out;
}

// These seven strings are all that the cases below expect. Products 4, 6, 7, 10 and 12 appear in
// none of them: 9991 without a group, the blocked material, the packaging, no category and no
// material. The group field holds the inspection's code, 101, not the id 1 that the product row
// stores.
const QString kPicanha10 = "10|Picanha|101|1|Carne bovina|Cortes bovinos|12/01|SIM";
const QString kPicanha100 = "100|Picanha|101|1|Carne bovina|Cortes bovinos|05/01|SIM";
const QString kFigado = "200|Fígado|201|2|Miúdos|Miúdos comestíveis|06/01|NÃO";
const QString kAgata = "9991|Ágata|101|1|Carne bovina|Cortes bovinos|14/01|SIM";
const QString kAcem = "300|Acém||1|Carne bovina||07/01|SIM"; // no group: its own empty id
const QString kBucho = "400|Bucho||2|Miúdos||09/01|NÃO";
// Product 9 has neither code, group nor creation date, so four fields are empty: the code, the
// group, its text and the day.
const QString kZebu = "|Zebu sem código||1|Carne bovina|||SIM";

// gtest builds a new fixture for each test and engine, so the catalogue is loaded anew each time.
class Verification : public testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        // The PostgreSQL requirement is met before MapsDb is made for that engine; SQLite has
        // none.
        if (GetParam() == db::Engine::PostgreSql)
            DED_REQUIRE_PG();
        dbx = std::make_unique<test::MapsDb>(GetParam());
        dbx->exec(kCatalog);
    }
    // The tests hand this neither to a Query nor to the driver, though both read its data, so it
    // has to live until the test ends.
    std::unique_ptr<test::MapsDb> dbx;
};

} // namespace

TEST_P(Verification, ListingsForTheFilters)
{
    // Order counts in the comparison. "Ágata" stands after "Zebu" because Á has a higher character
    // code than the plain letters, and both engines have to agree on that.
    struct Case {
        const char *what;
        // Zero switches a filter off. With group 101 and blank groups wanted, Fígado (201) drops
        // out, but Acém, Bucho and Zebu stay, since the group filter does not touch rows without a
        // group. Group 201 with category 1 gives nothing, as Fígado, the one product in 201, is in
        // category 2. No category has the number 99999.
        double grupo, categoria;
        bool branco;
        QStringList expected;
    } cases[] = {
        {"plain: description, then code as text", 0, 0, false, {kFigado, kPicanha10, kPicanha100, kAgata}},
        {"with blank groups: 9991 only where it has a group",
         0,
         0,
         true,
         {kAcem, kBucho, kFigado, kPicanha10, kPicanha100, kZebu, kAgata}},
        {"the group filter on the plain part", 101, 0, false, {kPicanha10, kPicanha100, kAgata}},
        {"the group filter leaves the blank-group rows",
         101,
         0,
         true,
         {kAcem, kBucho, kPicanha10, kPicanha100, kZebu, kAgata}},
        {"the category filter on both parts", 0, 2, true, {kBucho, kFigado}},
        {"group and category that do not meet", 201, 1, false, {}},
        {"the window's default category", 0, 99999, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        report::MapParams p;
        p.numSIFProd = c.grupo;
        p.numCategoriaProd = c.categoria;
        p.ckSifBr = c.branco;
        db::Query q;
        // p shapes the statement's text and then supplies its values, so both calls need the same
        // p, and the text has to be set before binding and opening.
        q.setSql(maps::verificationStatement(maps::loadStatement("verificacao.sql"), p));
        maps::bindVerification(q, p);
        q.open();
        EXPECT_EQ(listing(q), c.expected);
    }
}

// Two presses in a row through the driver, the first with "SIF em Branco"
// ticked: the stored statements are swapped each time, the report's box
// follows, the header shows the codes; company and period filter nothing.
TEST_P(Verification, TwoPressesSwapTheStatementAndTheBox)
{
    ensureGuiApplication();
    // One registry serves both presses and the empty run at the end, so whatever a section keeps
    // from one press is there for the next.
    auto registry = maps::makeMapRegistry();
    FixedHeaderSource header;
    report::MapParams p;
    registry->find("verificacao")->tick(p);
    p.codigoEmpresa = 1;
    p.empresaTexto = report::empresaTexto(1, "Frigorífico Um");
    // The catalogue's products date from 2026 or have no date, so a period filter would leave the
    // listing empty.
    p.dataInicial = p.dataFinal = QDate(1990, 1, 1);
    p.dataInicialTexto = p.dataFinalTexto = "01/01/1990";
    p.numCategoriaProd = 0;
    p.numSIFProd = 101;
    struct Press {
        bool branco;
        // The counts follow from group 101: with blank groups Acém, Bucho, both Picanhas, Zebu and
        // Ágata make 6; without them both Picanhas and Ágata make 3.
        int rows;
    } presses[] = {{true, 6}, {false, 3}};
    for (const Press &press : presses) {
        SCOPED_TRACE(press.branco);
        p.ckSifBr = press.branco;
        report::RecordingPorts rec;
        engine::Document doc;
        // This is the registry's own report, not a copy, so the labels and the box read after the
        // run are the ones the driver set.
        engine::Report *r = registry->find("verificacao")->report();
        rec.onOutput = [&](const QString &) { doc = engine::generate(*r); };
        auto ports = rec.ports();
        EXPECT_EQ(report::runDriver(p, *registry, ports, report::OutputMode::Preview, &header).produced,
                  QStringList{"verificacao"});
        EXPECT_EQ(rec.events, QStringList({"preview:ppVerificaProd", "preview-closed"}));
        EXPECT_EQ(r->checkBox("ckSIFBrRel").isChecked(), press.branco);
        EXPECT_EQ(r->label("pplbGrupoSIFVerificaProd").text(), "101");
        EXPECT_EQ(r->label("pplCategoriaVerificaProd").text(), "0");
        EXPECT_EQ(r->label("pplblDEscEmpresaVerificaProd").text(), " 01 - Frigorífico Um");
        const QStringList t = pageTexts(doc);
        // filter() matches parts of a text, so "Picanha bloqueada" would make this 3; the two are
        // the codes 10 and 100.
        EXPECT_EQ(t.filter("Picanha").size(), 2);
        EXPECT_EQ(t.contains("Acém"), press.branco);
        EXPECT_TRUE(t.contains("Usuário: TESTE"));
        EXPECT_TRUE(t.filter("Página").isEmpty()) << "the listing prints no page number";
        EXPECT_EQ(t.filter("DESBLOQUEADO").size(), 0);
        EXPECT_EQ(t.filter("Cortes bovinos").size(), 0) << "the group text is not printed";
        // Each row prints its edible mark once, so counting the marks counts the rows: in the
        // first press five SIM and one NÃO (Bucho) make 6.
        int detail = 0;
        for (const QString &s : t)
            detail += (s == "SIM" || s == "NÃO") ? 1 : 0;
        EXPECT_EQ(detail, press.rows);
    }

    // nothing to list: the warning
    p.numCategoriaProd = 99999;
    // No output callback is needed: the driver gives one warning and no preview event.
    report::RecordingPorts rec;
    auto ports = rec.ports();
    EXPECT_TRUE(report::runDriver(p, *registry, ports, report::OutputMode::Preview, &header).produced.isEmpty());
    EXPECT_EQ(rec.events, QStringList{"warning:Listagem de Produtos - Nenhuma informação encontrada!"});
}

INSTANTIATE_TEST_SUITE_P(Engines, Verification, testing::Values(db::Engine::Sqlite, db::Engine::PostgreSql),
                         test::engineName);

namespace {

class DemoMonth : public testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        // The engine is checked before anything is created. After that the order is fixed: demo
        // data, connection, then the Database that works on the connection's handle.
        DED_REQUIRE_ENGINE(GetParam());
        erp = std::make_unique<test::ErpTestDb>(GetParam());
        erp->loadDemo();
        conn = erp->connect(GetParam() == db::Engine::Sqlite ? QStringLiteral("KELMO") : QString());
        database = std::make_unique<db::Database>(QString::fromLatin1(db::kDataBase));
        database->attachHandle(conn->dbHandle());
    }
    void TearDown() override
    {
        // Each user goes before what it uses: the Database before the connection that owns its
        // handle, the connection before the test database. TearDown also runs when SetUp stopped
        // early; the pointers are then null and reset() does nothing.
        database.reset();
        conn.reset();
        erp.reset();
    }
    std::unique_ptr<test::ErpTestDb> erp;
    std::unique_ptr<erp::NativeConnection> conn;
    std::unique_ptr<db::Database> database;
};

} // namespace

// The demo month through the driver with the stock map and the listing
// ticked together (a snapshot the window's rules never give): the stock map,
// then the listing, in one press. The stock rows are checked against the
// five source maps' own rows, summed here per day, category and group.
TEST_P(DemoMonth, StockMapFromTheFiveSourcesThenTheListing)
{
    ensureGuiApplication();
    auto registry = maps::makeMapRegistry();
    FixedHeaderSource header;
    report::MapParams p;
    registry->find("estoque")->tick(p);
    p.ckProdutos = true;
    p.numCategoriaProd = 0;
    p.ckSifBr = true;
    p.codigoEmpresa = 1;
    p.empresaTexto = report::empresaTexto(1, "Demo");
    p.dataInicial = QDate(2026, 11, 1);
    p.dataFinal = QDate(2026, 11, 30);
    p.dataInicialTexto = "01/11/2026";
    p.dataFinalTexto = "30/11/2026";
    report::RecordingPorts rec;
    std::map<QString, engine::Document> docs;
    // The callback gets the report's name, not the section's, so the section is looked up by
    // reportName() and its document kept under that name.
    rec.onOutput = [&](const QString &name) {
        for (const auto &s : registry->sections())
            if (s->reportName() == name)
                docs[name] = engine::generate(*s->report());
    };
    auto ports = rec.ports();
    // Five source maps feed the stock map, yet only the two ticked sections may appear as produced
    // or open a preview.
    EXPECT_EQ(report::runDriver(p, *registry, ports, report::OutputMode::Preview, &header).produced,
              QStringList({"estoque", "verificacao"}));
    EXPECT_EQ(rec.events,
              QStringList({"preview:ppRelMapaEst", "preview-closed", "preview:ppVerificaProd", "preview-closed"}));

    // expected: every source row, signed, per day (a receipt's reception
    // time left out), category and group; a negative sum is 0
    std::map<std::tuple<QDateTime, qint64, qint64>, double> sums;
    int sources = 0;
    for (const auto &s : registry->sections()) {
        const auto feed = s->stockFeed();
        // A section without a feed is not a source of the stock map and is passed over.
        if (!feed)
            continue;
        ++sources;
        engine::RowSource &rows = s->rows();
        for (rows.first(); !rows.eof(); rows.next()) {
            // toDate() drops the time: a receipt at 14:30 falls under the same key as that day's
            // rows at 00:00.
            const auto key = std::make_tuple(QDateTime(rows.value(feed->dayColumn).toDate(), QTime(0, 0)),
                                             qint64(rows.value("ID_CATEGORIA_SIF").toDouble()),
                                             qint64(rows.value("CODIGO_INSPECAO").toDouble()));
            sums[key] += feed->sign * rows.value("QUANTIDADE").toDouble();
        }
    }
    // If a section lost its feed, the sums would leave it out; the count shows that directly.
    EXPECT_EQ(sources, 5);
    QStringList expected;
    double total = 0;
    int zeros = 0;
    for (const auto &[key, sum] : sums) {
        // Clamped after summing, not per source: 120 with sign 1 and 150 with sign -1 give -30,
        // shown as 0. The total adds the shown values, so a negative sum takes nothing from the
        // other rows.
        const double shown = sum < 0 ? 0 : sum;
        total += shown;
        // Below 0.0005 a value prints as 0.000; sums that are exactly zero count here too.
        zeros += shown < 0.0005 ? 1 : 0;
        expected << QStringLiteral("%1|%2|%3|%4")
                        .arg(std::get<0>(key).toString("yyyy-MM-dd HH:mm:ss"))
                        .arg(std::get<1>(key))
                        .arg(std::get<2>(key))
                        .arg(QString::number(shown, 'f', 3));
    }
    // The stored statement is read directly, not through the section. Comparing weights as text
    // with three decimals hides the tiny differences that adding doubles in another order can
    // leave.
    db::Query q;
    q.setSql(maps::loadStatement("estoque.sql"));
    q.open();
    QStringList actual;
    for (q.first(); !q.eof(); q.next())
        actual << QStringLiteral("%1|%2|%3|%4")
                      .arg(q.asDateTime("data").toString("yyyy-MM-dd HH:mm:ss"))
                      .arg(qint64(q.asFloat("id_categoria_sif")))
                      .arg(qint64(q.asFloat("codigo_inspecao")))
                      .arg(QString::number(q.asFloat("peso"), 'f', 3));
    EXPECT_EQ(actual, expected);
    EXPECT_GT(zeros, 0) << "the demo month has clamped rows";

    // operator[] gives an empty document if the stock map had no output, so the page count fails
    // instead of the lookup.
    const engine::Document &stock = docs["ppRelMapaEst"];
    EXPECT_GT(stock.pageCount(), 2);
    const QStringList last = pageTexts(stock);
    // contains() wants a whole text, so the grand total has to be printed on its own, in exactly
    // this format.
    EXPECT_TRUE(last.contains(engine::formatNumber(total, "#,0.000;-#,0.000"))) << total;

    const QStringList listing = pageTexts(docs["ppVerificaProd"]);
    // With blank groups ticked, a product without a group is listed, except under code 9991, which
    // needs one.
    EXPECT_TRUE(listing.contains("Cupim bovino (sem grupo SIF)"));
    EXPECT_TRUE(listing.contains("Ágata - produto genérico com grupo"));
    EXPECT_FALSE(listing.contains("Produto genérico de balanço")) << "9991 without a group";
}

INSTANTIATE_TEST_SUITE_P(Engines, DemoMonth, test::bothEngines(), test::engineName);
