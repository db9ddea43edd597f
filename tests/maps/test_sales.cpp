#include "MapPages.h"
#include "MapsDb.h"
#include "maps/Registry.h"

#include "core/SilentAbort.h"
#include "db/Query.h"
#include "driver/Driver.h"
#include "driver/PageHeader.h"
#include "engine/Layout.h"
#include "engine/Model.h"
#include "maps/Sales.h"
#include "maps/SqlMapSection.h"
#include "support/RecordingPorts.h"

#include <gtest/gtest.h>

// Readable failures for rows compared as text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace ded;

using ded::test::ensureGuiApplication;
using ded::test::FixedHeaderSource;
using ded::test::pageTexts;

namespace {

// A small sales book for November 2026, built for the sales maps' rules.
// Companies 1 (SIF 2) and 2 (no SIF) may be seen by the test users; company 3
// may not. Products: 1 edible and 3 not edible, both SIF group 101 of
// category 1; 2 not edible, group 201 of category 2; 4 without inspection
// record and 5 without category never count.
// Customers (customer state / entity state / entity country): 100 SP/SP,
// 101 PR/PR, 102 EX/EX/Japão, 103 EX/EX/China, 104 SC/no state,
// 105 SP/"sp" (lower case), 106 EX/EX/no country.
// Order categories: 1 operation V, 2 operation R.
const QStringList kFixture = {
    "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (1, 'Frigorífico Um', 2)",
    "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (2, 'Frigorífico Dois', null)",
    "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (3, 'Frigorífico Três', 3)",
    "insert into kelmo.usuario values ('KELMO', 'Kelmo')",
    "insert into kelmo.usuario values ('POSTGRES', 'Servidor')",
    "insert into kelmo.usuario_empresa values ('KELMO', 1)",
    "insert into kelmo.usuario_empresa values ('KELMO', 2)",
    "insert into kelmo.usuario_empresa values ('POSTGRES', 1)",
    "insert into kelmo.usuario_empresa values ('POSTGRES', 2)",
    "insert into kelmo_fis.pais (id_pais, descricao) values (10, 'Japão')",
    "insert into kelmo_fis.pais (id_pais, descricao) values (20, 'China')",
    "insert into kelmo_ven.categoria_sif values (1, 'Carne bovina')",
    "insert into kelmo_ven.categoria_sif values (2, 'Miúdos')",
    "insert into kelmo_pec.inspecao_federal values (1, 101, 'Cortes bovinos')",
    "insert into kelmo_pec.inspecao_federal values (2, 201, 'Miúdos comestíveis')",
    "insert into kelmo_ven.produto (sequencial_produto, descricao, id_inspecao_federal, id_categoria_sif, comestivel) "
    "values (1, 'Alcatra', 1, 1, 1)",
    "insert into kelmo_ven.produto (sequencial_produto, descricao, id_inspecao_federal, id_categoria_sif, comestivel) "
    "values (2, 'Fígado', 2, 2, 0)",
    "insert into kelmo_ven.produto (sequencial_produto, descricao, id_inspecao_federal, id_categoria_sif, comestivel) "
    "values (3, 'Aparas', 1, 1, 0)",
    "insert into kelmo_ven.produto (sequencial_produto, descricao, id_inspecao_federal, id_categoria_sif, comestivel) "
    "values (4, 'Sem SIF', null, 1, 1)",
    "insert into kelmo_ven.produto (sequencial_produto, descricao, id_inspecao_federal, id_categoria_sif, comestivel) "
    "values (5, 'Sem categoria', 1, null, 1)",
    "insert into kelmo_ven.entidade (id_entidade, nome, uf, id_pais) values (1, 'Cliente SP', 'SP', null)",
    "insert into kelmo_ven.entidade (id_entidade, nome, uf, id_pais) values (2, 'Cliente PR', 'PR', null)",
    "insert into kelmo_ven.entidade (id_entidade, nome, uf, id_pais) values (3, 'Tokyo Meat', 'EX', 10)",
    "insert into kelmo_ven.entidade (id_entidade, nome, uf, id_pais) values (4, 'Shanghai Food', 'EX', 20)",
    "insert into kelmo_ven.entidade (id_entidade, nome, uf, id_pais) values (5, 'Sem UF', null, null)",
    "insert into kelmo_ven.entidade (id_entidade, nome, uf, id_pais) values (6, 'Minúsculas', 'sp', null)",
    "insert into kelmo_ven.entidade (id_entidade, nome, uf, id_pais) values (7, 'Sem país', 'EX', null)",
    "insert into kelmo_fin.cliente values (100, 1, 'Cliente SP', 'SP')",
    "insert into kelmo_fin.cliente values (101, 2, 'Cliente PR', 'PR')",
    "insert into kelmo_fin.cliente values (102, 3, 'Tokyo Meat', 'EX')",
    "insert into kelmo_fin.cliente values (103, 4, 'Shanghai Food', 'EX')",
    "insert into kelmo_fin.cliente values (104, 5, 'Sem UF', 'SC')",
    "insert into kelmo_fin.cliente values (105, 6, 'Minúsculas', 'SP')",
    "insert into kelmo_fin.cliente values (106, 7, 'Sem país', 'EX')",
    "insert into kelmo_ven.categoria_pedido values (1, 'Venda', 'V')",
    "insert into kelmo_ven.categoria_pedido values (2, 'Remessa', 'R')",
    // orders: id, company, customer, category, situation, origin, invoicing date
    "insert into kelmo_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, sequencial_categoria_pedido, "
    "situacao, origem, data_faturamento) values "
    "(1, 1, 100, 1, 'F', null, '2026-11-05 00:00:00'),"     // sale SP
    "(2, 1, 100, 1, 'F', 'V', '2026-11-05 00:00:00'),"      // sale SP, same day
    "(3, 1, 100, 1, 'F', 'R', '2026-11-05 00:00:00'),"      // origin R: subtracted
    "(4, 1, 101, 1, 'F', null, '2026-11-10 00:00:00'),"     // sale PR
    "(5, 1, 101, 1, 'F', 'R', '2026-11-12 00:00:00'),"      // origin R alone on its day: 0
    "(6, 1, 100, 1, 'A', null, '2026-11-05 00:00:00'),"     // not invoiced
    "(7, 1, 100, 1, 'F', null, '2026-11-30 22:30:00'),"     // final day, late evening
    "(8, 1, 100, 1, 'F', null, '2026-12-01 00:00:00'),"     // after the period
    "(9, 1, 102, 1, 'F', null, '2026-11-06 00:00:00'),"     // foreign customer, no container
    "(10, 1, 101, 2, 'F', null, '2026-11-10 00:00:00'),"    // container, operation R: interstate
    "(11, 1, 102, 1, 'F', null, '2026-11-07 00:00:00'),"    // container, operation V: export to Japão
    "(12, 1, 103, null, 'F', null, '2026-11-08 00:00:00')," // two containers, no category: China twice
    "(13, 1, 102, 1, 'F', 'R', '2026-11-09 00:00:00'),"     // container, origin R: export
    "(14, 1, 101, 2, 'F', 'R', '2026-11-11 00:00:00'),"     // container, origin R, operation R: both maps
    "(15, 1, 100, 1, 'F', null, '2026-11-05 00:00:00'),"    // products without record or category
    "(16, 3, 100, 1, 'F', null, '2026-11-05 00:00:00'),"    // company the user may not see
    "(17, 2, 100, 1, 'F', null, '2026-11-05 00:00:00'),"    // company 2
    "(18, 1, 104, 1, 'F', null, '2026-11-05 00:00:00'),"    // entity without state
    "(19, 1, 105, 1, 'F', null, '2026-11-05 00:00:00'),"    // entity state in lower case
    "(20, 1, 102, 1, 'F', null, '2026-11-07 00:00:00'),"    // container, sales order without country
    "(21, 1, 101, 1, 'F', null, '2026-10-20 00:00:00'),"    // before the period, returned in it
    "(22, 1, 102, 1, 'F', null, '2026-10-25 00:00:00'),"    // export before the period
    "(23, 2, 102, 1, 'F', null, '2026-11-07 00:00:00')",    // export of company 2
    "insert into kelmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "
    "quantidade_peso) values "
    "(1, 1, 1, 100), (2, 1, 2, 50), (3, 2, 1, 30), (4, 3, 1, 20), (5, 4, 1, 40), (6, 5, 1, 60),"
    "(7, 6, 1, 999), (8, 7, 3, 5), (9, 8, 1, 777), (10, 9, 1, 15), (11, 10, 1, 25), (12, 11, 1, 200),"
    "(13, 11, 2, 10), (14, 12, 1, 300), (15, 13, 2, 7), (16, 14, 1, 8), (17, 15, 4, 11), (18, 15, 5, 12),"
    "(19, 16, 1, 1000), (20, 17, 1, 3), (21, 18, 1, 4), (22, 19, 1, 6), (23, 20, 1, 50), (24, 21, 2, 70),"
    "(25, 22, 1, 90), (26, 23, 1, 4)",
    "insert into kelmo_ven.ordem_venda (id_ordem_venda, codigo_empresa, pais_destino) values (1, 1, 10), (2, 1, 20), "
    "(3, 1, null)",
    "insert into kelmo_ven.invoice (id_invoice, id_ordem_venda) values (1, 1), (2, 2), (3, 3)",
    "insert into kelmo_ven.container (id_container, sequencial_pedido, id_invoice) values "
    "(1, 10, 1), (2, 11, 1), (3, 12, 2), (4, 12, 2), (5, 13, 1), (6, 14, 1), (7, 20, 3), (8, 22, 1), (9, 23, 1)",
    // returns: entry invoice (date), report (invoice, order, customer), one lot, one item
    "insert into kelmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, data_entrada) values "
    "(1, 1, '2026-11-20 00:00:00'), (2, 1, '2026-11-21 00:00:00'), (3, 1, '2026-11-15 00:00:00'),"
    "(5, 1, '2026-12-02 00:00:00'), (6, 1, '2026-12-05 00:00:00'), (7, 1, '2026-11-25 00:00:00')",
    "insert into kelmo_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, sequencial_nota_entrada, "
    "sequencial_pedido, codigo_cliente) values "
    "(1, 1, 1, 100),"  // SP sale returned in the period
    "(2, 2, 9, 102),"  // foreign customer: international only
    "(3, 3, 21, 101)," // order of October returned in November
    "(5, 5, 1, 100),"  // entry after the period
    "(6, 6, 11, 102)," // export returned after the period
    "(7, 7, 12, 103)," // export to China returned beyond its weight
    "(8, 7, 9, 106),"  // foreign customer without country
    "(9, 7, 22, 102)," // export of October
    "(10, 1, 3, 100)," // order of origin R
    "(11, 1, 6, 100)", // order not invoiced
    "insert into kelmo_ven.lote_devolucao values (1, 1), (2, 2), (3, 3), (5, 5), (6, 6), (7, 7), (8, 8), (9, 9), (10, "
    "10), (11, 11)",
    "insert into kelmo_ven.item_lote_devolucao (id_item_lote_devolucao, id_lote_devolucao, sequencial_produto, peso) "
    "values "
    "(1, 1, 1, 25), (2, 2, 1, 10), (3, 3, 2, 5), (5, 5, 1, 40), (6, 6, 1, 50), (7, 7, 1, 700), (8, 8, 1, 3),"
    "(9, 9, 1, 30), (10, 10, 1, 1000), (11, 11, 1, 1000)",
};

QString text(const db::Query &q, const char *f)
{
    return q.isNull(QString::fromLatin1(f)) ? QString() : q.asString(QString::fromLatin1(f));
}

QString number(const db::Query &q, const char *f, int decimals = 0)
{
    return q.isNull(QString::fromLatin1(f)) ? QString()
                                            : QString::number(q.asFloat(QString::fromLatin1(f)), 'f', decimals);
}

// date|category|category text|SIF group|group text|destination|[SIF|]edible|weight
QStringList rows(db::Query &q, bool international)
{
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList r{q.asDateTime("data_faturamento").date().toString("dd/MM/yyyy"),
                      number(q, "id_categoria_sif"),
                      text(q, "descricao"),
                      number(q, "codigo_inspecao"),
                      text(q, "desc_sif"),
                      text(q, international ? "pais_desc" : "uf")};
        if (international)
            r << number(q, "sif");
        r << text(q, "comestivel") << number(q, "quantidade", 3);
        out << r.join('|');
    }
    return out;
}

// Interstate rows of company 1 for November.
const QString kEstEx = "06/11/2026|1|Carne bovina|101|Cortes bovinos|EX|SIM|15.000";
const QString kEstPr = "12/11/2026|1|Carne bovina|101|Cortes bovinos|PR|SIM|65.000";   // 40+25, then two days at 0
const QString kEstSpNao = "30/11/2026|1|Carne bovina|101|Cortes bovinos|SP|NÃO|5.000"; // 22:30 on the final day
const QString kEstSp = "05/11/2026|1|Carne bovina|101|Cortes bovinos|SP|SIM|85.000";   // 100+30-20-25
const QString kEstSpLower = "05/11/2026|1|Carne bovina|101|Cortes bovinos|sp|SIM|6.000";
const QString kEstPrMiudos = "20/10/2026|2|Miúdos|201|Miúdos comestíveis|PR|NÃO|0.000"; // a return alone, clamped
const QString kEstSpMiudos = "05/11/2026|2|Miúdos|201|Miúdos comestíveis|SP|NÃO|50.000";

// International rows of company 1 for November.
const QString kIntChina = "08/11/2026|1|Carne bovina|101|Cortes bovinos|China|2|SIM|0.000";   // 2x300-700
const QString kIntJapao = "11/11/2026|1|Carne bovina|101|Cortes bovinos|Japão|2|SIM|158.000"; // 0 + (200-50) + 8
const QString kIntJapaoMiudos = "09/11/2026|2|Miúdos|201|Miúdos comestíveis|Japão|2|NÃO|17.000";

struct SalesCase {
    const char *what;
    double empresa;
    QDate first, last;
    double sif, categoria;
    QString destino;
    QStringList expected;
};

class SalesQuery : public testing::TestWithParam<ded::db::Engine> {
protected:
    void SetUp() override
    {
        if (GetParam() == ded::db::Engine::PostgreSql)
            DED_REQUIRE_PG();
        dbx = std::make_unique<test::MapsDb>(GetParam());
        dbx->exec(kFixture);
    }

    QStringList run(const SalesCase &c, bool international)
    {
        report::MapParams p;
        p.codigoEmpresa = c.empresa;
        p.dataInicial = c.first;
        p.dataFinal = c.last;
        p.numSIF = c.sif;
        p.numCategoria = c.categoria;
        p.edDestino = c.destino;
        db::Query q;
        q.setSql(maps::loadStatement(international ? "vendas_internacional.sql" : "vendas_interestadual.sql"));
        if (international)
            maps::bindInternationalSales(q, p);
        else
            maps::bindInterstateSales(q, p);
        q.open();
        return rows(q, international);
    }

    std::unique_ptr<test::MapsDb> dbx;
};

const QDate kFirst(2026, 11, 1), kLast(2026, 11, 30);

} // namespace

TEST_P(SalesQuery, InterstateRowsForTheFilters)
{
    const std::vector<SalesCase> cases = {
        {"every state",
         1,
         kFirst,
         kLast,
         0,
         0,
         "",
         {kEstEx, kEstPr, kEstSpNao, kEstSp, kEstSpLower, kEstPrMiudos, kEstSpMiudos}},
        {"blank destination means every state",
         1,
         kFirst,
         kLast,
         0,
         0,
         "   ",
         {kEstEx, kEstPr, kEstSpNao, kEstSp, kEstSpLower, kEstPrMiudos, kEstSpMiudos}},
        {"one state, returns included, case respected",
         1,
         kFirst,
         kLast,
         0,
         0,
         " SP ",
         {kEstSpNao, kEstSp, kEstSpMiudos}},
        {"lower-case state", 1, kFirst, kLast, 0, 0, "sp", {kEstSpLower}},
        {"state no customer has", 1, kFirst, kLast, 0, 0, "RJ", {}},
        {"one SIF group", 1, kFirst, kLast, 201, 0, "", {kEstPrMiudos, kEstSpMiudos}},
        {"one category", 1, kFirst, kLast, 0, 1, "", {kEstEx, kEstPr, kEstSpNao, kEstSp, kEstSpLower}},
        {"group and category that do not meet", 1, kFirst, kLast, 201, 1, "", {}},
        {"every company the user may see",
         0,
         kFirst,
         kLast,
         0,
         0,
         "SP",
         {kEstSpNao, QString(kEstSp).replace("85.000", "88.000"), kEstSpMiudos}},
        {"company 2", 2, kFirst, kLast, 0, 0, "", {"05/11/2026|1|Carne bovina|101|Cortes bovinos|SP|SIM|3.000"}},
        {"company the user may not see", 3, kFirst, kLast, 0, 0, "", {}},
        {"the final day counts whole", 1, kLast, kLast, 0, 0, "", {kEstSpNao}},
        {"the day before the final day", 1, kFirst, QDate(2026, 11, 29), 0, 0, "SP", {kEstSp, kEstSpMiudos}},
        // the October order's return enters on 15/11: a day row of its own, clamped
        {"a return of an earlier order alone", 1, QDate(2026, 11, 15), QDate(2026, 11, 15), 0, 0, "", {kEstPrMiudos}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c, false), c.expected);
    }
}

TEST_P(SalesQuery, InternationalRowsForTheFilters)
{
    const QString company2 = "07/11/2026|1|Carne bovina|101|Cortes bovinos|Japão||SIM|4.000";
    const std::vector<SalesCase> cases = {
        {"every country", 1, kFirst, kLast, 0, 0, "", {kIntChina, kIntJapao, kIntJapaoMiudos}},
        {"one country", 1, kFirst, kLast, 0, 0, "10", {kIntJapao, kIntJapaoMiudos}},
        {"country code with blanks", 1, kFirst, kLast, 0, 0, " 20 ", {kIntChina}},
        {"country without exports", 1, kFirst, kLast, 0, 0, "99", {}},
        {"one SIF group", 1, kFirst, kLast, 201, 0, "", {kIntJapaoMiudos}},
        {"one category", 1, kFirst, kLast, 0, 2, "", {kIntJapaoMiudos}},
        {"company without SIF number", 2, kFirst, kLast, 0, 0, "", {company2}},
        // no company row for code 0: the SIF column is empty
        {"every company",
         0,
         kFirst,
         kLast,
         0,
         0,
         "",
         {"08/11/2026|1|Carne bovina|101|Cortes bovinos|China||SIM|0.000",
          "11/11/2026|1|Carne bovina|101|Cortes bovinos|Japão||SIM|162.000",
          "09/11/2026|2|Miúdos|201|Miúdos comestíveis|Japão||NÃO|17.000"}},
        {"company the user may not see", 3, kFirst, kLast, 0, 0, "", {}},
        // the export of 11/11 alone; the returns of other days do not reach it
        {"one day",
         1,
         QDate(2026, 11, 11),
         QDate(2026, 11, 11),
         0,
         0,
         "",
         {"11/11/2026|1|Carne bovina|101|Cortes bovinos|Japão|2|SIM|8.000"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c, true), c.expected);
    }
}

// The two maps split the container orders of origin other than R by their
// category's operation; origin-R container orders of operation R subtract on
// the interstate map and add on the international one.
TEST_P(SalesQuery, ContainerOrdersGoToOneMapByTheirCategory)
{
    dbx->exec({"delete from kelmo_ven.item_lote_devolucao", "delete from kelmo_ven.lote_devolucao",
               "delete from kelmo_ven.boletim_ocorrencia_dev",
               "delete from kelmo_ven.item_pedido where sequencial_item_pedido not in (11, 12, 16)"});
    const SalesCase all{"", 1, kFirst, kLast, 0, 0, "", {}};
    EXPECT_EQ(run(all, false), QStringList{"11/11/2026|1|Carne bovina|101|Cortes bovinos|PR|SIM|25.000"});
    EXPECT_EQ(run(all, true), QStringList{"11/11/2026|1|Carne bovina|101|Cortes bovinos|Japão|2|SIM|208.000"});

    // the category's operation decides: order 11 becomes a remittance
    dbx->exec({"update kelmo_ven.pedido set sequencial_categoria_pedido = 2 where sequencial_pedido = 11"});
    const QStringList interstate{"07/11/2026|1|Carne bovina|101|Cortes bovinos|EX|SIM|200.000",
                                 "11/11/2026|1|Carne bovina|101|Cortes bovinos|PR|SIM|25.000"};
    EXPECT_EQ(run(all, false), interstate);
    EXPECT_EQ(run(all, true), QStringList{"11/11/2026|1|Carne bovina|101|Cortes bovinos|Japão|2|SIM|8.000"});
}

TEST(SalesDestino, TrimmedTextOrZeroAndCountryCodesOnly)
{
    EXPECT_EQ(maps::destinoParam(""), "0");
    EXPECT_EQ(maps::destinoParam("  "), "0");
    EXPECT_EQ(maps::destinoParam(" SP "), "SP");
    EXPECT_EQ(maps::paisParam(" 2496 "), "2496");
    EXPECT_EQ(maps::paisParam(""), "0");
    for (const char *bad : {"SP", "12a", "-5", "99999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(maps::paisParam(bad), maps::InvalidDestino);
    }
}

namespace {

report::MapParams salesParams()
{
    report::MapParams p;
    p.ckMapaVendas = true;
    p.codigoEmpresa = 1;
    p.empresaTexto = report::empresaTexto(1, "Frigorífico Um");
    p.dataInicial = kFirst;
    p.dataFinal = kLast;
    p.dataInicialTexto = "01/11/2026";
    p.dataFinalTexto = "30/11/2026";
    p.numSIF = 101;
    p.lbGrupoSIF = "Cortes bovinos";
    return p;
}

} // namespace

// Each map through the driver: header texts, the report laid out with its
// rows and total, and the warning of a period without sales.
TEST_P(SalesQuery, SectionsThroughTheDriver)
{
    ensureGuiApplication();
    auto registry = maps::makeMapRegistry();
    FixedHeaderSource header;
    struct Case {
        bool international;
        QString destino, lbDestino, section, report, prefix;
        QStringList expectedTexts;
        QString total;
    } cases[] = {
        {false,
         "SP",
         "São Paulo",
         "vendas-interestadual",
         "ppRelVendEst",
         "VendEst",
         {"Mapa de Vendas Interestadual", "SIF: 2", "Usuário: TESTE", "Cortes bovinos", "SP", "NÃO", "5,000", "85,000"},
         "90,000"},
        {true,
         "10",
         "Japão",
         "vendas-internacional",
         "ppRelVendInt",
         "VendInt",
         {"Mapa de Vendas Internacional", "SIF: 2", "Usuário: TESTE", "Japão", "2", "SIM", "158,000"},
         "158,000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.section.toStdString());
        report::MapParams p = salesParams();
        p.ckEstadualMapaVendas = !c.international;
        p.ckInternacionalMapaVendas = c.international;
        p.edDestino = c.destino;
        p.lbDestino = c.lbDestino;
        report::RecordingPorts rec;
        engine::Document doc;
        rec.onOutput = [&](const QString &) { doc = engine::generate(*registry->find(c.section)->report()); };
        auto ports = rec.ports();
        EXPECT_EQ(report::runDriver(p, *registry, ports, report::OutputMode::Preview, &header).produced,
                  QStringList{c.section});
        EXPECT_EQ(rec.events, QStringList({"preview:" + c.report, "preview-closed"}));

        engine::Report *r = registry->find(c.section)->report();
        const QString grupo = c.international ? "pplGrupoSifVendInt1" : "ppGrupoSIFVendEst";
        EXPECT_EQ(r->label("pplDescEmpresa" + c.prefix).text(), QStringLiteral(" 01 - Frigorífico Um"));
        EXPECT_EQ(r->label("pplDescPeriodo" + c.prefix).text(), QStringLiteral("01/11/2026 à 30/11/2026"));
        EXPECT_EQ(r->label(grupo).text(), QStringLiteral("101 - Cortes bovinos"));
        EXPECT_EQ(r->label("ppCategoria" + c.prefix).text(), QStringLiteral("< Todas >"));
        EXPECT_EQ(r->label("ppDestino" + c.prefix).text(), c.lbDestino);

        ASSERT_EQ(doc.pageCount(), 1);
        const QStringList texts = pageTexts(doc);
        for (const QString &t : c.expectedTexts)
            EXPECT_TRUE(texts.contains(t)) << t.toStdString();
        EXPECT_EQ(texts.filter("TOTAL").size(), 1);
        EXPECT_TRUE(texts.contains(c.total)) << c.total.toStdString();

        // a month without sales: the warning, nothing output
        rec.events.clear();
        p.dataInicial = p.dataFinal = QDate(2026, 9, 1);
        EXPECT_TRUE(report::runDriver(p, *registry, ports, report::OutputMode::Preview, &header).produced.isEmpty());
        EXPECT_EQ(rec.events, QStringList{"warning:" + registry->find(c.section)->noDataWarning()});
    }
}

// With the stock map ticked both sales sections only open their queries; the
// one destination text filters the interstate map by state and would be a
// country code for the international one, which refuses a state.
TEST_P(SalesQuery, StateCodeIsRefusedByTheInternationalMap)
{
    auto registry = maps::makeMapRegistry();
    report::MapParams p = salesParams();
    p.ckInternacionalMapaVendas = true;
    p.ckEstadualMapaVendas = false;
    p.edDestino = "SP";
    report::RecordingPorts rec;
    auto ports = rec.ports();
    FixedHeaderSource header;
    EXPECT_THROW(report::runDriver(p, *registry, ports, report::OutputMode::Preview, &header), maps::InvalidDestino);
    EXPECT_EQ(rec.previewsAlive, 0);
}

// With the stock map ticked the sales sections open their queries for it and
// show neither a report nor a warning, even when they have rows.
INSTANTIATE_TEST_SUITE_P(Engines, SalesQuery, ded::test::bothEngines(), test::engineName);
