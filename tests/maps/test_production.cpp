/*
 * Runs the production map's stored statement against a small made-up plant on SQLite and
 * PostgreSQL, and compares the printed rows, the header labels and the laid-out pages. Fixture SQL
 * goes into a database made for the test; run() then fills the code lists, builds, binds and opens
 * the statement, and rows() flattens the result to text. Later tests reach the same map through
 * the driver and through its section. The expected constants are sums over movements(), so
 * changing one fixture row can move totals in several tests.
 */
#include "MapPages.h"
#include "MapsDb.h"
#include "maps/Registry.h"

#include "db/Query.h"
#include "driver/Driver.h"
#include "driver/PageHeader.h"
#include "engine/Layout.h"
#include "engine/Model.h"
#include "maps/Production.h"
#include "maps/SqlMapSection.h"
#include "support/RecordingPorts.h"

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace
// with QString; a failed comparison of row lists then shows each row as quoted text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace ded;

namespace {

// A small plant built for the production map's rules.
// Company 1: production lines 10 (Desossa) and 11 (Miúdos), granted to the
// user; line 12, not granted. Company 2: line 20. Company 3: line 30,
// granted, but the user may not see the company.
// Products (SIF category / SIF group / edible):
//   1 Picanha      1/101 SIM   sales line "10", material family 1 group 1
//   2 Lombo        2/102 SIM   sales line "20", material family 1 group 2
//   3 Fígado       3/201 SIM   sales line "10", material family 2 group 1
//   4 Tripa        3/401 NÃO   sales line "20", by-product (SUB), yield by hand
//   5 no category  -/101 SIM
//   6 Coração      3/201 SIM   sales line "10", offal (MIU), yield by hand
// Orders: 100 (line 10, yield family 1), 101 (line 11, yield family 2, from
// by-products), 102 (line 12), 103 (another operation), 200 (company 2),
// 300 (company 3).
const QStringList kFixture = {
    "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (1, 'Frigorífico Um', 2)",
    "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (2, 'Frigorífico Dois', null)",
    "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (3, 'Frigorífico Três', null)",
    "insert into kelmo.usuario values ('KELMO', 'Kelmo')",
    "insert into kelmo.usuario values ('POSTGRES', 'Servidor')",
    "insert into kelmo.usuario_empresa values ('KELMO', 1)",
    "insert into kelmo.usuario_empresa values ('KELMO', 2)",
    "insert into kelmo.usuario_empresa values ('POSTGRES', 1)",
    "insert into kelmo.usuario_empresa values ('POSTGRES', 2)",
    "insert into kelmo_pec.inspecao_federal values (1, 101, 'Carcaças bovinas')",
    "insert into kelmo_pec.inspecao_federal values (2, 102, 'Cortes suínos')",
    "insert into kelmo_pec.inspecao_federal values (3, 201, 'Miúdos')",
    "insert into kelmo_pec.inspecao_federal values (4, 401, 'Envoltórios')",
    "insert into kelmo_ven.categoria_sif values (1, 'Bovinos')",
    "insert into kelmo_ven.categoria_sif values (2, 'Suínos')",
    "insert into kelmo_ven.categoria_sif values (3, 'Subprodutos')",
    "insert into kelmo_ven.linha values (1, '10', 'Linha Bovina')",
    "insert into kelmo_ven.linha values (2, '20', 'Linha Suína')",
    "insert into kelmo_mat.familia values (1, 'Carnes')",
    "insert into kelmo_mat.familia values (2, 'Miúdos')",
    "insert into kelmo_mat.grupo values (1, 1, 'Resfriados')",
    "insert into kelmo_mat.grupo values (1, 2, 'Congelados')",
    "insert into kelmo_mat.grupo values (2, 1, 'Miúdos')",
    "insert into kelmo_mat.material (codigo_material, descricao, codigo_familia, codigo_grupo) values (1, 'Picanha', "
    "1, 1)",
    "insert into kelmo_mat.material (codigo_material, descricao, codigo_familia, codigo_grupo) values (2, 'Lombo', 1, "
    "2)",
    "insert into kelmo_mat.material (codigo_material, descricao, codigo_familia, codigo_grupo) values (3, 'Fígado', 2, "
    "1)",
    "insert into kelmo_mat.material (codigo_material, descricao, codigo_familia, codigo_grupo) values (4, 'Tripa', 2, "
    "1)",
    "insert into kelmo_pcp.grupo values (1, 'Normal', null)",
    "insert into kelmo_pcp.grupo values (2, 'Rendimento manual', 'M')",
    "insert into kelmo_pcp.familia values (1, 'Desossa', 1)",
    "insert into kelmo_pcp.familia values (2, 'Miúdos', 1)",
    "insert into kelmo_ven.produto (sequencial_produto, codigo_material, descricao, sequencial_linha, "
    "codigo_grupo_pcp, id_inspecao_federal, id_categoria_sif, comestivel, tipo_classificacao, movimentacao_producao) "
    "values (1, 1, 'Picanha', 1, 1, 1, 1, 1, 'PA', null)",
    "insert into kelmo_ven.produto (sequencial_produto, codigo_material, descricao, sequencial_linha, "
    "codigo_grupo_pcp, id_inspecao_federal, id_categoria_sif, comestivel, tipo_classificacao, movimentacao_producao) "
    "values (2, 2, 'Lombo', 2, 1, 2, 2, 1, 'PA', null)",
    "insert into kelmo_ven.produto (sequencial_produto, codigo_material, descricao, sequencial_linha, "
    "codigo_grupo_pcp, id_inspecao_federal, id_categoria_sif, comestivel, tipo_classificacao, movimentacao_producao) "
    "values (3, 3, 'Fígado', 1, null, 3, 3, 1, 'MIU', null)",
    "insert into kelmo_ven.produto (sequencial_produto, codigo_material, descricao, sequencial_linha, "
    "codigo_grupo_pcp, id_inspecao_federal, id_categoria_sif, comestivel, tipo_classificacao, movimentacao_producao) "
    "values (4, 4, 'Tripa', 2, 2, 4, 3, 0, 'SUB', 'M')",
    "insert into kelmo_ven.produto (sequencial_produto, codigo_material, descricao, sequencial_linha, "
    "codigo_grupo_pcp, id_inspecao_federal, id_categoria_sif, comestivel, tipo_classificacao, movimentacao_producao) "
    "values (5, 1, 'Sem categoria', 1, 1, 1, null, 1, 'PA', null)",
    "insert into kelmo_ven.produto (sequencial_produto, codigo_material, descricao, sequencial_linha, "
    "codigo_grupo_pcp, id_inspecao_federal, id_categoria_sif, comestivel, tipo_classificacao, movimentacao_producao) "
    "values (6, 3, 'Coração', 1, 2, 3, 3, 1, 'MIU', 'M')",
    "insert into kelmo_pcp.linha_producao values (10, 1, 'Desossa', 'P')",
    "insert into kelmo_pcp.linha_producao values (11, 1, 'Miúdos', 'P')",
    "insert into kelmo_pcp.linha_producao values (12, 1, 'Sem permissão', 'P')",
    "insert into kelmo_pcp.linha_producao values (20, 2, 'Desossa', 'P')",
    "insert into kelmo_pcp.linha_producao values (30, 3, 'Desossa', 'P')",
    "insert into kelmo_pcp.usuario_linha_producao values ('KELMO', 10)",
    "insert into kelmo_pcp.usuario_linha_producao values ('KELMO', 11)",
    "insert into kelmo_pcp.usuario_linha_producao values ('KELMO', 20)",
    "insert into kelmo_pcp.usuario_linha_producao values ('KELMO', 30)",
    "insert into kelmo_pcp.usuario_linha_producao values ('POSTGRES', 10)",
    "insert into kelmo_pcp.usuario_linha_producao values ('POSTGRES', 11)",
    "insert into kelmo_pcp.usuario_linha_producao values ('POSTGRES', 20)",
    "insert into kelmo_pcp.usuario_linha_producao values ('POSTGRES', 30)",
    "insert into kelmo_pcp.local_producao values (1, 1, 'Câmara 1')",
    "insert into kelmo_pcp.local_producao values (2, 1, 'Câmara 2')",
    "insert into kelmo_pcp.parametro_lote values (1, 1, 'Normal', 0)",
    "insert into kelmo_pcp.parametro_lote values (1, 2, 'Sobra', 1)",
    "insert into kelmo_pcp.parametro_lote values (2, 1, 'Normal', 0)",
    "insert into kelmo_pcp.parametro_lote values (3, 1, 'Normal', 0)",
    "insert into kelmo_pcp.processo values (1, 'Desossa')",
    "insert into kelmo_pcp.tabela_pcp values (100, 1, 'OP 100', 10, 1, 1, 'P', null, '2026-11-05 00:00:00')",
    "insert into kelmo_pcp.tabela_pcp values (101, 1, 'OP 101', 11, 2, null, 'P', 'B', '2026-11-06 00:00:00')",
    "insert into kelmo_pcp.tabela_pcp values (102, 1, 'OP 102', 12, 1, 1, 'P', null, '2026-11-05 00:00:00')",
    "insert into kelmo_pcp.tabela_pcp values (103, 1, 'OP 103', 10, 1, 1, 'T', null, '2026-11-05 00:00:00')",
    "insert into kelmo_pcp.tabela_pcp values (200, 2, 'OP 200', 20, 1, 1, 'P', null, '2026-11-05 00:00:00')",
    "insert into kelmo_pcp.tabela_pcp values (300, 3, 'OP 300', 30, 1, 1, 'P', null, '2026-11-05 00:00:00')",
    // items: id, order, company, product, sales order, programmed, produced
    "insert into kelmo_pcp.item_tabela_pcp values (1000, 100, 1, 1, null, 0, 0)",
    "insert into kelmo_pcp.item_tabela_pcp values (1001, 101, 1, 3, null, 0, 0)",
    "insert into kelmo_pcp.item_tabela_pcp values (1002, 102, 1, 1, null, 0, 0)",
    "insert into kelmo_pcp.item_tabela_pcp values (1003, 103, 1, 1, null, 0, 0)",
    "insert into kelmo_pcp.item_tabela_pcp values (2000, 200, 2, 1, null, 0, 0)",
    "insert into kelmo_pcp.item_tabela_pcp values (3000, 300, 3, 1, null, 0, 0)",
    // by-products by hand: 1010 has lot production beside it (not counted),
    // 1012 is neither hand-moved nor from a by-product order, 1013 produced
    // nothing, 2010 is company 2's
    "insert into kelmo_pcp.item_tabela_pcp values (1010, 101, 1, 3, null, 40, 40)",
    "insert into kelmo_pcp.item_tabela_pcp values (1011, 100, 1, 4, null, 30, 25.5)",
    "insert into kelmo_pcp.item_tabela_pcp values (1012, 100, 1, 2, null, 99, 99)",
    "insert into kelmo_pcp.item_tabela_pcp values (1013, 101, 1, 4, null, 5, 0)",
    "insert into kelmo_pcp.item_tabela_pcp values (2010, 200, 2, 4, null, 7, 7)",
};

// Lots: id, company, product, lot, order, item, site, kind, production,
// storage item, production day, label day, cancelled, weight.
const char *const kLot =
    "insert into kelmo_pcp.lote_entrada (id_lote_entrada, codigo_empresa, sequencial_produto, numero_lote, "
    "id_tabela_pcp, id_item_tabela_pcp, id_local_producao, especie_movimento, producao, "
    "item_pedido_lote_armazenagem, data_producao, data_etiqueta, data_cancelamento, peso) values ";
// Weighings: id, company, product, line, lot, day, reversed, weight, yield family.
const char *const kWeighing =
    "insert into kelmo_pcp.pesagem_produto (id_pesagem_produto, codigo_empresa, sequencial_produto, "
    "id_linha_producao, numero_lote, data_movimento, data_estorno, peso, codigo_familia) values ";

// Lots, weighings and ledger entries, picked to fall on either side of the statement's rules.
// Company 1's lots that count in November weigh at most 100.5 and those that must stay out at
// least 500, so a rule that lets one through shows at once in a total.
QStringList movements()
{
    // A QString on the left lets + append each list of values; two plain character pointers cannot
    // be added.
    const QString lot = QString::fromLatin1(kLot);
    const QString w = QString::fromLatin1(kWeighing);
    // Picanha's November row adds lots 1, 2, 3 and 18 (100.5 + 20 + 30 + 2 = 152.5) to weighings
    // 1, 2 and 4 (10 + 5 + 4 = 19), giving 171.5. Its leftover of 25 is lot 2's 20 and weighing
    // 2's 5, both under lot number 2, whose parameter is the 'Sobra' one. Its label day 03/11 is
    // the latest of the days' earliest labels, such as 01/11 on the 3rd, 02/11 on the 4th and
    // 03/11 on the 30th.
    return {
        lot + "(1, 1, 1, 1, 100, 1000, 1, 'PRD', 1, null, '2026-11-03 00:00:00', '2026-11-01 10:00:00', null, 100.5)",
        lot + "(2, 1, 1, 2, 100, 1000, 2, 'PRD', 1, null, '2026-11-04 00:00:00', '2026-11-04 00:00:00', null, 20)",
        lot + "(3, 1, 1, 1, 100, 1000, 1, 'PRD', 1, null, '2026-11-04 00:00:00', '2026-11-02 00:00:00', null, 30)",
        lot + "(4, 1, 2, 1, 100, 1000, 1, 'PRD', 1, null, '2026-11-05 00:00:00', '2026-11-05 00:00:00', null, 50)",
        lot + "(5, 1, 3, 1, 101, 1001, 1, 'PRD', 1, null, '2026-11-06 00:00:00', '2026-11-06 00:00:00', null, 12.25)",
        // cancelled on its production day: out without a deboning weighing (6), in with one (7)
        lot + "(6, 1, 1, 1, 100, 1000, 1, 'PRD', 1, null, '2026-11-05 00:00:00', '2026-11-05 00:00:00', '2026-11-05 "
              "15:00:00', 1000)",
        lot + "(7, 1, 2, 1, 100, 1000, 1, 'PRD', 1, null, '2026-11-05 00:00:00', '2026-11-05 00:00:00', '2026-11-05 "
              "16:00:00', 7)",
        // cancelled the day after: counts
        lot + "(8, 1, 2, 1, 100, 1000, 2, 'PRD', 1, null, '2026-11-06 00:00:00', '2026-11-06 00:00:00', '2026-11-07 "
              "08:00:00', 3)",
        // not production, another kind, a storage lot, another operation, a line not granted
        lot + "(9, 1, 1, 1, 100, 1000, 1, 'PRD', 0, null, '2026-11-05 00:00:00', '2026-11-05 00:00:00', null, 500)",
        lot + "(10, 1, 1, 1, 100, 1000, 1, 'TRF', 1, null, '2026-11-05 00:00:00', '2026-11-05 00:00:00', null, 600)",
        lot + "(11, 1, 1, 1, 100, 1000, 1, 'PRD', 1, 77, '2026-11-05 00:00:00', '2026-11-05 00:00:00', null, 700)",
        lot + "(12, 1, 1, 1, 103, 1003, 1, 'PRD', 1, null, '2026-11-05 00:00:00', '2026-11-05 00:00:00', null, 800)",
        lot + "(13, 1, 1, 1, 102, 1002, 1, 'PRD', 1, null, '2026-11-05 00:00:00', '2026-11-05 00:00:00', null, 900)",
        // company 2; company 3 (no permission)
        lot + "(14, 2, 1, 1, 200, 2000, 1, 'PRD', 1, null, '2026-11-05 00:00:00', '2026-11-05 00:00:00', null, 1100)",
        lot + "(15, 3, 1, 1, 300, 3000, 1, 'PRD', 1, null, '2026-11-05 00:00:00', '2026-11-05 00:00:00', null, 1150)",
        // a product without category never shows
        lot + "(16, 1, 5, 1, 100, 1000, 1, 'PRD', 1, null, '2026-11-05 00:00:00', '2026-11-05 00:00:00', null, 1200)",
        // the day after the period; the last hour of the final day
        lot + "(17, 1, 1, 1, 100, 1000, 1, 'PRD', 1, null, '2026-12-01 00:00:00', '2026-12-01 00:00:00', null, 1300)",
        lot + "(18, 1, 1, 1, 100, 1000, 1, 'PRD', 1, null, '2026-11-30 23:00:00', '2026-11-03 00:00:00', null, 2)",
        "insert into kelmo_pec.pesagem_desossa values (1, 7, '2026-11-05 10:00:00', 7)",
        w + "(1, 1, 1, 10, 1, '2026-11-03 08:00:00', null, 10, 1)",
        w + "(2, 1, 1, 10, 2, '2026-11-03 09:00:00', null, 5, 1)",
        // reversed on its day: out; reversed the day after: in
        w + "(3, 1, 1, 10, 1, '2026-11-07 10:00:00', '2026-11-07 12:00:00', 40, 1)",
        w + "(4, 1, 1, 10, 1, '2026-11-02 10:00:00', '2026-11-03 00:00:00', 4, 1)",
        // no lot number, so no lot parameter: out
        w + "(9, 1, 1, 10, null, '2026-11-04 10:00:00', null, 1000, 1)",
        w + "(5, 1, 2, 11, 1, '2026-11-08 11:00:00', null, 6, 2)",
        // line not granted, company 2's line, no line
        w + "(6, 1, 1, 12, 1, '2026-11-08 11:00:00', null, 60, 1)",
        w + "(7, 2, 1, 20, 1, '2026-11-08 11:00:00', null, 70, 1)",
        w + "(8, 1, 1, null, 1, '2026-11-08 11:00:00', null, 80, 1)",
        // stock ledger: id, company, material, operation, movement, day, quantity
        "insert into kelmo_mat.conta_corrente_estoque values (1, 1, 4, 'E', 'PRD', '2026-11-10 00:00:00', 15)",
        "insert into kelmo_mat.conta_corrente_estoque values (2, 1, 3, 'E', 'PRD', '2026-11-10 00:00:00', 9)",
        "insert into kelmo_mat.conta_corrente_estoque values (3, 1, 4, 'E', 'PRD', '2026-11-12 00:00:00', null)",
        "insert into kelmo_mat.conta_corrente_estoque values (4, 1, 4, 'S', 'VEN', '2026-11-10 00:00:00', 1000)",
        "insert into kelmo_mat.conta_corrente_estoque values (5, 2, 4, 'E', 'PRD', '2026-11-10 00:00:00', 2000)",
        "insert into kelmo_mat.conta_corrente_estoque values (6, 1, 4, 'E', 'PRD', '2026-11-09 00:00:00', 5)",
        // product entries: 1 and 2 of ledger entry 1 (counted once, dated by the first), 3 of entry 2
        "insert into kelmo_ven.conta_corrente_produto values (1, 4, 1, 100, 'PRD', '2026-11-10 00:00:00', 15)",
        "insert into kelmo_ven.conta_corrente_produto values (2, 4, 1, 100, 'PRD', '2026-11-11 00:00:00', 15)",
        "insert into kelmo_ven.conta_corrente_produto values (3, 6, 2, 100, 'PRD', '2026-11-10 00:00:00', 9)",
    };
}

// Loads the map's own SQL by name, so the tests hold no copy of it that could drift.
QStringList stored()
{
    return maps::loadStatement(QStringLiteral("producao.sql"));
}

// A null day gives an empty field. The year is left out, so a row of the right day in a wrong year
// would look the same here.
QString day(const db::Query &q, const char *f)
{
    return q.isNull(QString::fromLatin1(f)) ? QString() : q.asDateTime(QString::fromLatin1(f)).date().toString("dd/MM");
}

// Null becomes an empty field and zero stays "0" or "0.000", which keeps a by-product row without
// a site apart from one whose site is 0. Codes use no decimals, weights use three.
QString number(const db::Query &q, const char *f, int decimals = 0)
{
    return q.isNull(QString::fromLatin1(f)) ? QString()
                                            : QString::number(q.asFloat(QString::fromLatin1(f)), 'f', decimals);
}

// site|production day|label day|category|category text|SIF group|SIF text|edible|weight|leftover
QStringList rows(db::Query &q)
{
    QStringList out;
    // The rows are taken in the order the statement returns them, so the expected lists check its
    // sorting too.
    for (q.first(); !q.eof(); q.next())
        out << QStringList{number(q, "id_local_producao"), day(q, "data_producao"),  day(q, "data_etiqueta"),
                           number(q, "id_categoria_sif"),  q.asString("descricao"),  number(q, "codigo_inspecao"),
                           q.asString("desc_sif"),         q.asString("comestivel"), number(q, "quantidade", 3),
                           number(q, "peso_sobra", 3)}
                   .join('|');
    return out;
}

// Company 1, November, no filter.
const QString kPicanha = "2|30/11|03/11|1|Bovinos|101|Carcaças bovinas|SIM|171.500|25.000";
// Lots 4, 7 and 8 and weighing 5: 50 + 7 + 3 + 6 = 66. Site 2 comes from lot 8, the highest site
// among them, and the day 08/11 from the weighing.
const QString kLombo = "2|08/11|08/11|2|Suínos|102|Cortes suínos|SIM|66.000|0.000";
// Lot 5 alone. Item 1010 and ledger entry 2 belong to the same pair 3/201 but add nothing, because
// the pair already has production.
const QString kFigado = "1|06/11|06/11|3|Subprodutos|201|Miúdos|SIM|12.250|0.000";
// Ledger entries 1 and 6: 15 + 5 = 20. Entry 3 has a null quantity, so it adds no weight, yet it
// still moves the day to 12/11. By-products have no production site, hence the empty first field.
const QString kTripaAuto = "|12/11|12/11|3|Subprodutos|401|Envoltórios|NÃO|20.000|0.000";
// Item 1011 with its produced 25.5, not the programmed 30, dated by its order 100 of 05/11.
const QString kTripaManual = "|05/11|05/11|3|Subprodutos|401|Envoltórios|NÃO|25.500|0.000";
// By-products of the pair 3/201 when it has no production under the filters.
const QString kCoracaoAuto = "|10/11|10/11|3|Subprodutos|201|Miúdos|SIM|9.000|0.000";

// Gives each test its own database with the whole fixture loaded. Tests may add movements freely,
// but cases inside one test share the data unless they call SetUp() again.
class ProductionQuery : public testing::TestWithParam<ded::db::Engine> {
protected:
    void SetUp() override
    {
        // Only the PostgreSQL instance depends on a server, so the SQLite one runs everywhere.
        if (GetParam() == ded::db::Engine::PostgreSql)
            DED_REQUIRE_PG();
        dbx = std::make_unique<test::MapsDb>(GetParam());
        // Master data goes in first, since the movements refer to its products, orders and items.
        dbx->exec(kFixture);
        dbx->exec(movements());
    }

    // The unfiltered press the tests start from: only the box, the company and the period are set.
    // The remaining fields keep their defaults, which mean no filter and automatic by-products, as
    // the first filter case confirms.
    static report::MapParams november(double empresa = 1)
    {
        report::MapParams p;
        p.ckMapaProducao = true;
        p.codigoEmpresa = empresa;
        p.dataInicial = QDate(2026, 11, 1);
        p.dataFinal = QDate(2026, 11, 30);
        return p;
    }

    // The statement of this press, lists filled, bound and opened, as the
    // section does it.
    QStringList run(const report::MapParams &p, report::MessagePort *messages = nullptr)
    {
        // The lists are filled before the statement is opened, because it filters by them. Without
        // a message port, invalid lines are passed over silently; the driver tests check the
        // warnings.
        maps::fillProductionLists(p, messages);
        // The text depends on the filters in use, so it is set anew before binding; values bound
        // earlier would belong to the previous text.
        q.setSql(maps::productionStatement(stored(), p));
        maps::bindProduction(q, p);
        q.open();
        return rows(q);
    }

    // Declared before q on purpose of lifetime: members are destroyed in reverse order, so the
    // query goes before the connection it reads from.
    std::unique_ptr<test::MapsDb> dbx;
    db::Query q;
};

} // namespace

// One fixture, many filters: each case changes a copy of november() and names the complete list of
// rows it must give. Cases only read movements, so they can share the database.
TEST_P(ProductionQuery, RowsForTheFilterCases)
{
    // The text in what identifies the case when it fails, set applies its filters, and expected
    // holds the rows in printed order.
    struct Case {
        const char *what;
        std::function<void(report::MapParams &)> set;
        QStringList expected;
    };
    // Lot 2 (20, on 04/11) and weighing 2 (5, on 03/11). Everything under lot number 2 is
    // leftover, so weight and leftover are both 25.
    const QString picanhaLote2 = "2|04/11|04/11|1|Bovinos|101|Carcaças bovinas|SIM|25.000|25.000";
    // Weighings 1, 2 and 4 without any lot: 10 + 5 + 4 = 19, of which weighing 2's 5 is leftover.
    // No lot means no site.
    const QString picanhaPesagens = "|03/11|03/11|1|Bovinos|101|Carcaças bovinas|SIM|19.000|5.000";
    const QString lomboPesagem = "|08/11|08/11|2|Suínos|102|Cortes suínos|SIM|6.000|0.000";
    const QString tripaSemOrdem = "|12/11|12/11|3|Subprodutos|401|Envoltórios|NÃO|5.000|0.000";
    // By-products ignore some filters: lot, order, material group and yield family leave them
    // alone, while sales line, SIF group and SIF category apply to them. Where a filter removes
    // the production of 3/201, Coração's 9 kg from the ledger can appear in its place.
    const std::vector<Case> cases = {
        {"no filter, automatic by-products", [](auto &) {}, {kPicanha, kLombo, kFigado, kTripaAuto}},
        {"manual by-products change only the by-product row",
         [](auto &p) { p.cbTipoProd = 1; },
         {kPicanha, kLombo, kFigado, kTripaManual}},
        {"no item chosen counts as manual",
         [](auto &p) { p.cbTipoProd = -1; },
         {kPicanha, kLombo, kFigado, kTripaManual}},
        {"leftover lot: weighings of other lots and lots without parameter drop; 3/201 has no "
         "production left, so its by-product counts",
         [](auto &p) { p.numLote = 2; },
         {picanhaLote2, kCoracaoAuto, kTripaAuto}},
        {"production order: weighings have none and stay",
         [](auto &p) { p.numOrdem = 101; },
         {picanhaPesagens, lomboPesagem, kFigado, kTripaAuto}},
        {"material group", [](auto &p) { p.numGrupo = 2; }, {kLombo, kCoracaoAuto, kTripaAuto}},
        {"material family", [](auto &p) { p.numFamilia = 2; }, {kFigado, kTripaAuto}},
        {"yield family: the order's for lots, the weighing's own",
         [](auto &p) { p.numFamiliaRend = 2; },
         {lomboPesagem, kFigado, kTripaAuto}},
        {"sales line, also on by-products", [](auto &p) { p.numLinha = 20; }, {kLombo, kTripaAuto}},
        {"sales line, manual by-products",
         [](auto &p) {
             p.numLinha = 10;
             p.cbTipoProd = 1;
         },
         {kPicanha, kFigado}},
        {"production lines to list, blank lines skipped; ledger entries of orders on other lines drop",
         [](auto &p) {
             p.memoLinhaProd = {"", "  11 ", ""};
         },
         {lomboPesagem, kFigado, tripaSemOrdem}},
        {"a long list: every line is read",
         [](auto &p) {
             // These 300 codes match no production line of the fixture and only make the list
             // long.
             for (int i = 1000; i < 1300; ++i)
                 p.memoLinhaProd << QString::number(i);
             // The one matching code comes last, as the 301st, so a list cut short anywhere would
             // lose both the Lombo and the Fígado rows.
             p.memoLinhaProd << "11";
         },
         {lomboPesagem, kFigado, tripaSemOrdem}},
        {"production lines not to list",
         [](auto &p) { p.memoLinhaProdNao = {"10"}; },
         {lomboPesagem, kFigado, tripaSemOrdem}},
        {"SIF groups not to list, by-products too",
         [](auto &p) {
             // The codes are those printed in the row, 101 and 401, not the keys 1 and 4 of the
             // table. Picanha and Tripa go, 102 and 201 remain.
             p.memoGrupoSIFNao = {"101", "401"};
         },
         {kLombo, kFigado}},
        {"SIF group", [](auto &p) { p.numSIF = 102; }, {kLombo}},
        {"SIF category", [](auto &p) { p.numCategoria = 3; }, {kFigado, kTripaAuto}},
        {"a list of invalid lines only: its section is on with an empty list",
         [](auto &p) { p.memoLinhaProd = {"abc"}; },
         {tripaSemOrdem}},
        {"invalid lines in a do-not-list list exclude nothing",
         [](auto &p) { p.memoGrupoSIFNao = {"x"}; },
         {kPicanha, kLombo, kFigado, kTripaAuto}},
        {"a lot filter on an unknown lot lists only unfiltered by-products",
         [](auto &p) { p.numLote = -3; },
         {kCoracaoAuto, kTripaAuto}},
        {"company 2: its own line and ledger",
         [](auto &p) { p.codigoEmpresa = 2; },
         {"1|08/11|08/11|1|Bovinos|101|Carcaças bovinas|SIM|1170.000|0.000",
          "|10/11|10/11|3|Subprodutos|401|Envoltórios|NÃO|2000.000|0.000"}},
        {"company 3 without permission", [](auto &p) { p.codigoEmpresa = 3; }, {}},
        {"one day: the final day counts whole",
         [](auto &p) { p.dataInicial = p.dataFinal = QDate(2026, 11, 30); },
         {"1|30/11|03/11|1|Bovinos|101|Carcaças bovinas|SIM|2.000|0.000"}},
    };
    for (const auto &c : cases) {
        // Adds the case's text to a failure message, as all cases fail on the same line.
        SCOPED_TRACE(c.what);
        // Starts from fresh parameters, so no filter passes from one case to the next.
        report::MapParams p = november();
        c.set(p);
        // Compares whole lists: a missing row, an extra row and a changed order all fail.
        EXPECT_EQ(run(p), c.expected);
    }
}

// Movements the fixture lacks, added per case: products of one printed row
// meeting on a day, a yield family that has no row of its own.
TEST_P(ProductionQuery, RowsForAddedMovements)
{
    // Built here as in movements(); ids in the added rows start after the fixture's, such as lot
    // 30 or ledger entry 7.
    const QString lot = QString::fromLatin1(kLot);
    const QString w = QString::fromLatin1(kWeighing);
    // As in the filter cases, with the extra SQL to run on top of the fixture before the press.
    struct Case {
        const char *what;
        QStringList movements;
        std::function<void(report::MapParams &)> set;
        QStringList expected;
    };
    // In the first case lot 5 joins lots 30, 31 and 32: 12.25 + 1 + 2 + 4 = 19.25, with site 2
    // from lot 30. In the second, Tripa's 20 grows by ledger entry 7's 3 to 23, and 13/11 replaces
    // 12/11 as the latest day. The two cases after it repeat the same inserts and change only the
    // period.
    const std::vector<Case> cases = {
        {"Fígado and Coração print as one row: a day's label is the earliest of both products, the row's "
         "the latest of those days (05/11 on the 5th, 04/11 on the 6th)",
         {lot + "(30, 1, 3, 1, 101, 1001, 2, 'PRD', 1, null, '2026-11-06 00:00:00', '2026-11-04 00:00:00', null, 1)",
          lot + "(31, 1, 6, 1, 101, 1001, 1, 'PRD', 1, null, '2026-11-06 00:00:00', '2026-11-06 00:00:00', null, 2)",
          lot + "(32, 1, 6, 1, 101, 1001, 1, 'PRD', 1, null, '2026-11-05 00:00:00', '2026-11-05 00:00:00', null, 4)"},
         [](auto &) {},
         {kPicanha, kLombo, "2|06/11|05/11|3|Subprodutos|201|Miúdos|SIM|19.250|0.000", kTripaAuto}},
        {"a stock-ledger row of 31/10 whose product entry is of 13/11 counts in November, dated 13/11; "
         "one of 30/11 whose entry is of 01/12 does not",
         {"insert into kelmo_mat.conta_corrente_estoque values (7, 1, 4, 'E', 'PRD', '2026-10-31 00:00:00', 3)",
          "insert into kelmo_ven.conta_corrente_produto values (4, 4, 7, 100, 'PRD', '2026-11-13 00:00:00', 3)",
          "insert into kelmo_mat.conta_corrente_estoque values (8, 1, 4, 'E', 'PRD', '2026-11-30 00:00:00', 50)",
          "insert into kelmo_ven.conta_corrente_produto values (5, 4, 8, 100, 'PRD', '2026-12-01 00:00:00', 50)"},
         [](auto &) {},
         {kPicanha, kLombo, kFigado, "|13/11|13/11|3|Subprodutos|401|Envoltórios|NÃO|23.000|0.000"}},
        {"October: the ledger row of 31/10 is not counted there",
         {"insert into kelmo_mat.conta_corrente_estoque values (7, 1, 4, 'E', 'PRD', '2026-10-31 00:00:00', 3)",
          "insert into kelmo_ven.conta_corrente_produto values (4, 4, 7, 100, 'PRD', '2026-11-13 00:00:00', 3)",
          "insert into kelmo_mat.conta_corrente_estoque values (8, 1, 4, 'E', 'PRD', '2026-11-30 00:00:00', 50)",
          "insert into kelmo_ven.conta_corrente_produto values (5, 4, 8, 100, 'PRD', '2026-12-01 00:00:00', 50)"},
         [](auto &p) {
             // Category 3 narrows the check to the by-products; no fixture movement falls in
             // October, so the result must be empty.
             p.numCategoria = 3;
             p.dataInicial = QDate(2026, 10, 1);
             p.dataFinal = QDate(2026, 10, 31);
         },
         {}},
        {"December: the ledger row of 30/11 is counted there, by its entry of 01/12",
         {"insert into kelmo_mat.conta_corrente_estoque values (7, 1, 4, 'E', 'PRD', '2026-10-31 00:00:00', 3)",
          "insert into kelmo_ven.conta_corrente_produto values (4, 4, 7, 100, 'PRD', '2026-11-13 00:00:00', 3)",
          "insert into kelmo_mat.conta_corrente_estoque values (8, 1, 4, 'E', 'PRD', '2026-11-30 00:00:00', 50)",
          "insert into kelmo_ven.conta_corrente_produto values (5, 4, 8, 100, 'PRD', '2026-12-01 00:00:00', 50)"},
         [](auto &p) {
             // Category 3 keeps out lot 17, Picanha's 1300 of 01/12, and leaves the by-product as
             // the only row.
             p.numCategoria = 3;
             p.dataInicial = QDate(2026, 12, 1);
             p.dataFinal = QDate(2026, 12, 31);
         },
         {"|01/12|01/12|3|Subprodutos|401|Envoltórios|NÃO|50.000|0.000"}},
        {"a weighing whose lot number has no lot parameter is left out",
         {w + "(31, 1, 2, 11, 7, '2026-11-08 11:00:00', null, 500, 2)"},
         [](auto &) {},
         {kPicanha, kLombo, kFigado, kTripaAuto}},
        {"a yield family without a row of its own passes no weighing, even of that family",
         {w + "(30, 1, 2, 11, 1, '2026-11-08 11:00:00', null, 6, 9)"},
         [](auto &p) { p.numFamiliaRend = 9; },
         {kCoracaoAuto, kTripaAuto}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The query is closed while its connection still exists.
        q.close();
        // SetUp() builds the new database before its assignment drops the old one; resetting here
        // first avoids two of them attached under the same name.
        dbx.reset();
        // Needed because three cases insert the same ledger entries 7 and 8; on a shared database
        // they would meet the rows of the case before.
        SetUp(); // a fresh fixture per case
        // Has to follow SetUp(), since the added rows refer to the fixture's products and orders.
        dbx->exec(c.movements);
        report::MapParams p = november();
        c.set(p);
        EXPECT_EQ(run(p), c.expected);
    }
}

// Every switch starts from the stored statement: a filter of an earlier
// press leaves nothing behind, in the text or in the values.
TEST_P(ProductionQuery, FiltersOfAnEarlierPressDoNotLinger)
{
    // Uses a lot filter, which changes the statement and its values, together with a line list,
    // which is stored apart from them, so both kinds of leftovers are covered.
    report::MapParams p = november();
    p.numLote = 2;
    p.memoLinhaProd = {"11"};
    // The rows do not matter here; the call only leaves its filters in q and in the lists. If lot
    // 2 lingered, Lombo and Fígado would be missing below.
    run(p);
    EXPECT_EQ(run(november()), QStringList({kPicanha, kLombo, kFigado, kTripaAuto}));
}

// Weighings are read by their day: one a second before the period, one a
// second before its end and one at the midnight that ends it.
TEST_P(ProductionQuery, WeighingsAtThePeriodsEdges)
{
    const QString w = QString::fromLatin1(kWeighing);
    // Of the three weighings only the second is inside November. Their weights 100, 1 and 1000
    // show in the total which one was wrongly counted.
    dbx->exec({w + "(20, 1, 2, 11, 1, '2026-10-31 23:59:59', null, 100, 2)",
               w + "(21, 1, 2, 11, 1, '2026-11-30 23:59:59', null, 1, 2)",
               w + "(22, 1, 2, 11, 1, '2026-12-01 00:00:00', null, 1000, 2)"});
    // Lombo's 66 becomes 67 and both its days move to 30/11; site 2 still comes from lot 8.
    EXPECT_EQ(run(november()), QStringList({kPicanha, "2|30/11|30/11|2|Suínos|102|Cortes suínos|SIM|67.000|0.000",
                                            kFigado, kTripaAuto}));

    // The final day alone, still ending at the midnight after it: lot 18 of 23:00 gives Picanha's
    // 2 and weighing 21 of 23:59:59 gives Lombo's 1.
    report::MapParams lastDay = november();
    lastDay.dataInicial = QDate(2026, 11, 30);
    EXPECT_EQ(run(lastDay), QStringList({"1|30/11|03/11|1|Bovinos|101|Carcaças bovinas|SIM|2.000|0.000",
                                         "|30/11|30/11|2|Suínos|102|Cortes suínos|SIM|1.000|0.000"}));
}

// The columns the stock map reads, by name, on every engine.
// Through the driver: the lists' warnings, the header texts, the hidden and
// shown components, the warning of an empty period.
TEST_P(ProductionQuery, SectionThroughTheDriver)
{
    // The full registry is used, but only the production box is ticked, so one map is produced.
    auto registry = maps::makeMapRegistry();
    report::RecordingPorts rec;
    auto ports = rec.ports();
    // Two presses share these parameters and this registry, so the second also shows that labels
    // and visibility are set again, not only once.
    report::MapParams p = november();
    p.empresaTexto = report::empresaTexto(1, "Frigorífico Um");
    p.dataInicialTexto = "01/11/2026";
    p.dataFinalTexto = "30/11/2026";
    p.numSIF = 102;
    p.lbGrupoSIF = "Cortes suínos";
    p.lbLote = "<Todos>";
    p.memoLinhaProd = {"10", "", "1x", "11"};
    p.memoGrupoSIFNao = {"401"};
    p.cbTipoProd = 1;
    EXPECT_EQ(report::runDriver(p, *registry, ports, report::OutputMode::Preview).produced, QStringList{"producao"});
    // The order matters: the invalid line is reported before the preview opens, and the press goes
    // on with the valid codes 10 and 11. The blank line raises no warning.
    EXPECT_EQ(rec.events, QStringList({"warning:Campo Inválido: 1x", "preview:ppRelMapaProd", "preview-closed"}));

    // The registry owns the report, so r is valid only as long as registry; the checks after the
    // second press read the same object.
    engine::Report *r = registry->find("producao")->report();
    const auto label = [r](const char *n) { return r->label(QString::fromLatin1(n)).text(); };
    EXPECT_EQ(label("pplDescEmpresaProducao"), QStringLiteral(" 01 - Frigorífico Um"));
    EXPECT_EQ(label("pplDescPeriodoProducao"), QStringLiteral("01/11/2026 à 30/11/2026"));
    // Code and description are joined when a filter is set; the category, which has none, shows "<
    // Todas >" instead.
    EXPECT_EQ(label("pplGrupoSifProducao"), QStringLiteral("102 - Cortes suínos"));
    EXPECT_EQ(label("ppCategoriaProducao"), QStringLiteral("< Todas >"));
    EXPECT_EQ(label("ppLoteProducao"), QStringLiteral("<Todos>"));
    EXPECT_EQ(label("ppProducaoAuto"), QStringLiteral("Manual"));
    // The header repeats what was typed, the invalid 1x included, without the comma that ends the
    // display text of readCodeList().
    EXPECT_EQ(label("ppLinhaProducao"), QStringLiteral("10,1x,11"));
    EXPECT_EQ(label("ppGrupoN2"), QStringLiteral("401"));
    // Only the SIF group list excludes something, so the line list's label stays blank while the
    // block for excluded codes is still shown.
    EXPECT_EQ(label("ppLinhaN2"), QString());
    EXPECT_TRUE(r->component("ppNaoListar").isVisible());
    EXPECT_TRUE(r->component("ppShape1").isVisible());
    // The leftover components depend on ckVisualizaSobras, which is off in this press.
    EXPECT_FALSE(r->component("lblSobra").isVisible());
    EXPECT_FALSE(r->component("ppDBCalcSobra2").isVisible());
    EXPECT_FALSE(r->checkBox("ckVisualisarSobrasProducao").isChecked());

    // A second press: lists emptied, leftover shown, nothing produced.
    rec.events.clear();
    // Both lists are emptied, so the header must go back to "< Todas >" and the block of excluded
    // codes must hide.
    p.memoLinhaProd.clear();
    p.memoGrupoSIFNao.clear();
    p.ckVisualizaSobras = true;
    p.cbTipoProd = 0;
    // A day without any movement; SIF group 102 is still set, but the empty period alone leaves no
    // rows.
    p.dataInicial = p.dataFinal = QDate(2026, 10, 5);
    EXPECT_TRUE(report::runDriver(p, *registry, ports, report::OutputMode::Preview).produced.isEmpty());
    // No preview event: an empty map gives just this warning.
    EXPECT_EQ(rec.events, QStringList{"warning:Mapa de Produção - Nenhuma informação encontrada!"});
    // The labels are refreshed even though nothing was produced, because the header is filled
    // before the empty result ends the press.
    EXPECT_EQ(label("ppLinhaProducao"), QStringLiteral("< Todas >"));
    EXPECT_EQ(label("ppProducaoAuto"), QStringLiteral("Automática"));
    EXPECT_FALSE(r->component("ppNaoListar").isVisible());
    EXPECT_FALSE(r->component("ppGrupoN1").isVisible());
    EXPECT_TRUE(r->component("ppDBSobra").isVisible());
    EXPECT_TRUE(r->checkBox("ckVisualisarSobrasProducao").isChecked());
}

// While the stock map is ticked the section only opens its query for the
// stock step: no report, no warning, also when it has no rows.
TEST_P(ProductionQuery, StockModeOpensWithoutOutputOrWarning)
{
    // Holds the production map alone, so ticking the other maps' boxes below opens no further
    // queries and adds no events.
    report::MapRegistry registry;
    registry.add(std::make_unique<maps::SqlMapSection>(maps::productionMap()));
    report::RecordingPorts rec;
    auto ports = rec.ports();
    report::MapParams p = november();
    p.ckMapaEstoque = true;
    p.ckMapaRecebimento = p.ckInterMapRec = p.ckImpMapRec = true;
    p.ckMapaVendas = p.ckEstadualMapaVendas = p.ckInternacionalMapaVendas = true;
    // An invalid line makes a message that is due in stock mode as well, and it excludes no line.
    p.memoLinhaProdNao = {"1x"};
    // The full month has rows; the single day 01/11 has none, as the earliest movement counted is
    // weighing 4 of 02/11. The empty period must come last, because the checks after the loop look
    // at the state it leaves.
    for (const QDate &last : {QDate(2026, 11, 30), QDate(2026, 11, 1)}) {
        rec.events.clear();
        p.dataFinal = last;
        EXPECT_TRUE(report::runDriver(p, registry, ports, report::OutputMode::Preview).produced.isEmpty());
        // the list's own warning is the only message
        EXPECT_EQ(rec.events, QStringList{"warning:Campo Inválido: 1x"});
    }
    // The cast holds because the section added above under this name is an SqlMapSection.
    auto *section = static_cast<maps::SqlMapSection *>(registry.find("producao"));
    EXPECT_TRUE(section->query().isOpen());
    // Open and empty at once: the stock step can read the query even when it has no rows.
    EXPECT_TRUE(section->isEmpty());
}

// The laid-out pages: the rows, the totals, the leftover column when asked for.
TEST_P(ProductionQuery, LaidOutReport)
{
    // Has to run before generate(), which measures text with the application's fonts.
    ded::test::ensureGuiApplication();
    maps::SqlMapSection section(maps::productionMap());
    report::MapParams p = november();
    p.ckVisualizaSobras = true;
    const report::HeaderTexts texts = report::headerTexts(p);
    section.open(report::SectionContext{p, texts, {}, nullptr});
    engine::Report *r = section.report();
    // A fixed print time keeps the pages independent of the clock.
    const engine::Document doc = engine::generate(*r, QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    // Stops the test here if the count is wrong, since the loop below reads page 0.
    ASSERT_EQ(doc.pageCount(), 1);
    QStringList texts1;
    for (const auto &it : doc.pages[0].items)
        if (it.kind == engine::Primitive::Text)
            texts1 << it.text;
    // The total is the sum of the four printed rows: 171.5 + 66 + 12.25 + 20 = 269.75. The page
    // prints it with a decimal comma, unlike the strings of rows().
    for (const char *t : {"Mapa de Produção", "Bovinos", "Carcaças bovinas", "171,500", "25,000", "66,000", "12,250",
                          "20,000", "TOTAL", "269,750", "Sobra (Kg)", "Automática", "NÃO"})
        EXPECT_TRUE(texts1.contains(QString::fromUtf8(t))) << t;
    // No list of excluded codes is filled, so the heading of that block must not reach the page.
    EXPECT_FALSE(texts1.contains(QStringLiteral("Não Listar: ")));

    p.ckVisualizaSobras = false;
    // Opens the same section again, so the components shown for the first layout have to be hidden
    // now. The header texts are reused, as only the leftover switch changed.
    section.open(report::SectionContext{p, texts, {}, nullptr});
    const engine::Document doc2 = engine::generate(*r, QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    QStringList texts2;
    for (const auto &it : doc2.pages[0].items)
        if (it.kind == engine::Primitive::Text)
            texts2 << it.text;
    EXPECT_FALSE(texts2.contains(QStringLiteral("Sobra (Kg)")));
    // With the column hidden, its value for Picanha must go along with the heading.
    EXPECT_FALSE(texts2.contains(QStringLiteral("25,000")));
    // The total stays the same because the leftover is part of the weight; adding the 25 would
    // have given 294.75.
    EXPECT_TRUE(texts2.contains(QStringLiteral("269,750")));
}

// Runs each of the tests above once per engine, with the same expected rows for both.
INSTANTIATE_TEST_SUITE_P(Engines, ProductionQuery, ded::test::bothEngines(), test::engineName);

// Checks the list parser by itself, without a database.
TEST(ProductionLists, CodesDisplayAndInvalidLines)
{
    // Blank lines vanish, " 12 " and "7" become numbers in typed order, and "x1" goes to the
    // invalid ones.
    const maps::CodeList l = maps::readCodeList({" 12 ", "", "  ", "x1", "7"});
    EXPECT_TRUE(l.used);
    EXPECT_EQ(l.codes, QList<double>({12, 7}));
    EXPECT_EQ(l.invalid, QStringList{"x1"});
    // The raw display text keeps invalid entries in place and ends each entry with a comma.
    EXPECT_EQ(l.display, QStringLiteral("12,x1,7,"));
    // A list of blanks counts as not used, so it filters nothing; a list with only invalid text
    // does count, as the "abc" case above relies on.
    EXPECT_FALSE(maps::readCodeList({"", "   "}).used);
}
