/*
 * Checks the slaughter map's SQL and its report section against rows worked out by hand, on each
 * engine the suite is instantiated for. Each parameterised test starts from a newly loaded fixture
 * and may add lots on days the fixture leaves free. The stored statement goes through the switch
 * of its order line and the binding of its parameters, and the opened query's rows are flattened
 * to text and compared in order. Weight needs the most care: it is multiplied when an order has
 * several properties in one municipality, while head and dead counts are not.
 */
#include "MapsDb.h"
#include "maps/Registry.h"

#include "db/Query.h"
#include "db/SqlMarkers.h"
#include "driver/Driver.h"
#include "driver/PageHeader.h"
#include "engine/Model.h"
#include "maps/Slaughter.h"
#include "maps/SqlMapSection.h"
#include "support/RecordingPorts.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

// Readable failures for rows compared as text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace ded;

namespace {

// A small plant built for the slaughter map's rules. Company 1 has lines 10
// and 11 (slaughter) and 12 (another process); company 2 has line 20.
// Order 1 comes from one property (XANXERÊ); order 2 from two properties in
// two municipalities; order 3 from two properties in the same municipality.
const QStringList kFixture = {
    "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (1, 'Frigorífico Um', 2)",
    "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (2, 'Frigorífico Dois', null)",
    "insert into kelmo_fin.cidade (id_cidade, descricao, uf) values (1, 'CHAPECÓ', 'SC')",
    "insert into kelmo_fin.cidade (id_cidade, descricao, uf) values (2, 'XANXERÊ', 'SC')",
    "insert into kelmo_fin.cep (cep, codigo_cidade) values ('89800-000', 1)",
    "insert into kelmo_fin.cep (cep, codigo_cidade) values ('89820-000', 2)",
    "insert into kelmo_ven.entidade (id_entidade, nome) values (1, 'Corretor')",
    "insert into kelmo_ven.entidade (id_entidade, nome) values (2, 'Produtor')",
    "insert into kelmo_pec.especie_gado (id_especie_gado, descricao, sexo) values (1, 'PORCA MATRIZ', 'F')",
    "insert into kelmo_pec.especie_gado (id_especie_gado, descricao, sexo) values (2, 'SUINO CASTRADO', 'M')",
    "insert into kelmo_pec.especie_gado (id_especie_gado, descricao, sexo) values (3, 'VACA', 'F')",
    "insert into kelmo_pec.especie_gado (id_especie_gado, descricao, sexo) values (4, 'BOI', 'X')",
    "insert into kelmo_pec.especie_gado (id_especie_gado, descricao, sexo) values (5, 'porco caipira', 'M')",
    "insert into kelmo_pec.classificacao_pesagem values (1, 1, 'C1')",
    "insert into kelmo_pec.classificacao_pesagem values (2, 2, 'C2')",
    "insert into kelmo_pec.classificacao_pesagem values (3, 3, 'C3')",
    "insert into kelmo_pec.classificacao_pesagem values (4, 4, 'C4')",
    "insert into kelmo_pec.classificacao_pesagem values (5, 5, 'C5')",
    "insert into kelmo_pcp.linha_producao values (10, 1, 'Abate Suínos', 'M')",
    "insert into kelmo_pcp.linha_producao values (11, 1, 'Abate Bovinos', 'M')",
    "insert into kelmo_pcp.linha_producao values (12, 1, 'Desossa', 'P')",
    "insert into kelmo_pcp.linha_producao values (20, 2, 'Abate', 'M')",
    "insert into kelmo_pec.propriedade_rural (id_propriedade_rural, nome, cep) values (1, 'Sítio A', '89800-000')",
    "insert into kelmo_pec.propriedade_rural (id_propriedade_rural, nome, cep) values (2, 'Sítio B', '89820-000')",
    "insert into kelmo_pec.propriedade_rural (id_propriedade_rural, nome, cep) values (3, 'Sítio C', '89800-000')",
    "insert into kelmo_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, "
    "id_entidade_acessor, data_compra) values (1, 1, 10, 1, '2026-11-01 00:00:00')",
    "insert into kelmo_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, "
    "id_entidade_acessor, data_compra) values (2, 1, 10, 1, '2026-11-01 00:00:00')",
    "insert into kelmo_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, "
    "id_entidade_acessor, data_compra) values (3, 1, 11, 1, '2026-11-01 00:00:00')",
    "insert into kelmo_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, "
    "id_entidade_acessor, data_compra) values (4, 1, 12, 1, '2026-11-01 00:00:00')",
    "insert into kelmo_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, "
    "id_entidade_acessor, data_compra) values (5, 2, 20, 1, '2026-11-01 00:00:00')",
    "insert into kelmo_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, id_propriedade_rural, "
    "id_entidade_proprietario, data_recebimento) values (1, 1, 2, 2, '2026-11-02 00:00:00')",
    // the same key twice counts once
    "insert into kelmo_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, id_propriedade_rural, "
    "id_entidade_proprietario, data_recebimento) values (2, 1, 2, 2, '2026-11-02 00:00:00')",
    "insert into kelmo_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, id_propriedade_rural, "
    "id_entidade_proprietario, data_recebimento) values (3, 2, 1, 2, '2026-11-02 00:00:00')",
    "insert into kelmo_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, id_propriedade_rural, "
    "id_entidade_proprietario, data_recebimento) values (4, 2, 2, 2, '2026-11-02 00:00:00')",
    "insert into kelmo_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, id_propriedade_rural, "
    "id_entidade_proprietario, data_recebimento) values (5, 3, 1, 2, '2026-11-02 00:00:00')",
    "insert into kelmo_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, id_propriedade_rural, "
    "id_entidade_proprietario, data_recebimento) values (6, 3, 3, 2, '2026-11-02 00:00:00')",
    "insert into kelmo_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, id_propriedade_rural, "
    "id_entidade_proprietario, data_recebimento) values (7, 4, 1, 2, '2026-11-02 00:00:00')",
    "insert into kelmo_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, id_propriedade_rural, "
    "id_entidade_proprietario, data_recebimento) values (8, 5, 1, 2, '2026-11-02 00:00:00')",
    // lots: id, order, sequence, date
    "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (1, 1, 1, "
    "'2026-11-03 00:00:00')",
    "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (2, 2, 2, "
    "'2026-11-03 00:00:00')",
    "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (3, 3, 1, "
    "'2026-11-04 00:00:00')",
    "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (4, 1, 2, "
    "'2026-11-04 00:00:00')",
    "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (5, 4, 3, "
    "'2026-11-04 00:00:00')",
    "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (6, 5, 1, "
    "'2026-11-04 00:00:00')",
    "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (7, 1, 1, "
    "'2026-11-30 23:30:00')",
    "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (8, 1, 1, "
    "'2026-12-01 00:00:00')",
    "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (9, 1, 1, "
    "'2026-11-02 23:59:59')",
    // pens: lot 1 has two pens with dead and emergency animals
    "insert into kelmo_pec.lote_abate_curral values (1, 1, 1, 2, 1, 0)",
    "insert into kelmo_pec.lote_abate_curral values (2, 1, 2, 1, 0, 1)",
    "insert into kelmo_pec.lote_abate_curral values (3, 2, 1, 1, 0, 0)",
    "insert into kelmo_pec.lote_abate_curral values (4, 3, 1, 1, 0, 0)",
    "insert into kelmo_pec.lote_abate_curral values (5, 4, 1, 1, 0, 0)",
    "insert into kelmo_pec.lote_abate_curral values (6, 5, 1, 1, 0, 0)",
    "insert into kelmo_pec.lote_abate_curral values (7, 6, 1, 1, 0, 0)",
    "insert into kelmo_pec.lote_abate_curral values (8, 7, 1, 1, 0, 0)",
    "insert into kelmo_pec.lote_abate_curral values (9, 8, 1, 1, 0, 0)",
    "insert into kelmo_pec.lote_abate_curral values (10, 9, 1, 1, 0, 0)",
    // GTAs: lot 1 has two (the greater number wins, with its series); lot 3 none
    "insert into kelmo_pec.gta (id_gta, id_lote_abate, numero_gta, serie) values (1, 1, 100, 'A')",
    "insert into kelmo_pec.gta (id_gta, id_lote_abate, numero_gta, serie) values (2, 1, 105, 'B')",
    "insert into kelmo_pec.gta (id_gta, id_lote_abate, numero_gta, serie) values (3, 2, 200, 'C')",
    "insert into kelmo_pec.gta (id_gta, id_lote_abate, numero_gta, serie) values (4, 4, 300, 'D')",
    "insert into kelmo_pec.gta (id_gta, id_lote_abate, numero_gta, serie) values (5, 7, 400, 'E')",
    // carcasses: id, lot, classification, sequence, weights
    "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
    "sequencia_carcaca, peso1, peso2) values (1, 1, 1, 1, 50, 50)",
    "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
    "sequencia_carcaca, peso1, peso2) values (2, 1, 1, 2, 45.5, 45.5)",
    "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
    "sequencia_carcaca, peso1, peso2) values (3, 2, 3, 1, 120, 130)",
    "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
    "sequencia_carcaca, peso1, peso2) values (4, 3, 5, 1, 80, 80)",
    "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
    "sequencia_carcaca, peso1, peso2) values (5, 4, 4, 1, 100, 100)",
    "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
    "sequencia_carcaca, peso1, peso2) values (6, 5, 3, 1, 99, 99)",
    "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
    "sequencia_carcaca, peso1, peso2) values (7, 6, 3, 1, 77, 77)",
    "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
    "sequencia_carcaca, peso1, peso2) values (8, 7, 2, 1, 40, 40)",
    "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
    "sequencia_carcaca, peso1, peso2) values (9, 8, 2, 1, 11, 11)",
    "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
    "sequencia_carcaca, peso1, peso2) values (10, 9, 2, 1, 12, 12)",
};

// The lines are returned by value, so a test can switch the order line on its own copy and still
// hold an untouched original to compare with.
QStringList stored()
{
    return maps::loadStatement(QStringLiteral("abate.sql"));
}

// Null becomes an empty string, so null and empty text look the same in a compared line. Lot 3 has
// no GTA, hence its line ends in "0||": a dead count of 0, then an empty number and an empty
// series.
QString text(const db::Query &q, const char *f)
{
    return q.isNull(QString::fromLatin1(f)) ? QString() : q.asString(QString::fromLatin1(f));
}

// Fixed notation with a decimal point whatever the locale, rounded to the given decimals. With 3
// decimals a weight of 191 gives "191.000"; with the default of 0 a head count of 3 gives "3".
// Null stays empty and does not turn into "0", which keeps a missing GTA number apart from a real
// zero.
QString number(const db::Query &q, const char *f, int decimals = 0)
{
    return q.isNull(QString::fromLatin1(f)) ? QString()
                                            : QString::number(q.asFloat(QString::fromLatin1(f)), 'f', decimals);
}

// One line per row: date|lot sequence|municipality|category|head|weight|dead|GTA|series
QStringList rows(db::Query &q)
{
    // The query must already be open. The lines keep the query's own row order, because the tests
    // compare the order as well as the contents.
    QStringList out;
    // Only the date part of the lot's stamp is printed, so lot 7, stamped 23:30, shows as plain
    // 30/11/2026. A time that wrongly moved a lot to another day would still be noticed, as the
    // lot would then be absent or misplaced.
    for (q.first(); !q.eof(); q.next())
        out << QStringList{q.asDateTime("data").date().toString("dd/MM/yyyy"),
                           number(q, "sequencia"),
                           text(q, "cidade"),
                           text(q, "sexo"),
                           number(q, "quantidade"),
                           number(q, "peso_total", 3),
                           number(q, "qt_morto"),
                           number(q, "numero_gta"),
                           text(q, "serie")}
                   .join('|');
    // An open query without rows gives an empty list, which is what a case with nothing to list
    // expects.
    return out;
}

// Head is 2 + 1 = 3 over the two pens, and dead is (1 + 0) + (0 + 1) = 2 with the emergency
// animals included. Weight is 50 + 50 + 45.5 + 45.5 = 191. The order has two receipts with the
// same key, so the weight is 191 and not 382. GTA 105 beats 100 and brings its own series B.
const QString kLot1 = "03/11/2026|1|XANXERÊ - SC|SUINO FÊMEA|3|191.000|2|105|B";
// Order 2 has properties in two municipalities, so its lot gives one row for each. Both rows carry
// the full 120 + 130 = 250 and the full head count; nothing is shared out between them.
const QString kLot2a = "03/11/2026|2|CHAPECÓ - SC|BOVINO FÊMEA|1|250.000|0|200|C";
const QString kLot2b = "03/11/2026|2|XANXERÊ - SC|BOVINO FÊMEA|1|250.000|0|200|C";
// The carcass weighs 80 + 80 = 160, and the two properties of order 3 are both in CHAPECÓ, so the
// single row shows 160 x 2 = 320. The head count stays 1. The species is the lower-case "porco
// caipira", which is expected under BOVINO, unlike "PORCA MATRIZ" and "SUINO CASTRADO".
const QString kLot3 = "04/11/2026|1|CHAPECÓ - SC|BOVINO MACHO|1|320.000|0||";   // same city twice: doubled
// BOI is stored here with sex 'X', so the category is empty, yet the lot is still listed with its
// 100 + 100 = 200.
const QString kLot4 = "04/11/2026|2|XANXERÊ - SC||1|200.000|0|300|D";           // sex neither F nor M
// Weight 77 + 77 = 154. Same day, sequence and municipality as lot 3, so where both are listed the
// category decides: BOVINO FÊMEA comes before BOVINO MACHO.
const QString kLot6 = "04/11/2026|1|CHAPECÓ - SC|BOVINO FÊMEA|1|154.000|0||";   // company 2
// Weight 40 + 40 = 80. The period ends on this date, so the row appears only if the last day is
// taken up to its end and not just to midnight at its start.
const QString kLot7 = "30/11/2026|1|XANXERÊ - SC|SUINO MACHO|1|80.000|0|400|E"; // last day, 23:30

// One parameter set with the lines it must give, in order. A company or line of 0 means no filter
// on it; a non-zero value restricts the rows to that company or line.
struct SlaughterCase {
    const char *what;
    double empresa;
    double linha;
    bool porMunicipio;
    QStringList expected;
};

// The parameter is the database engine, so each test body runs once per engine and has to expect
// the same lines from all of them.
class SlaughterQuery : public testing::TestWithParam<ded::db::Engine> {
protected:
    // GoogleTest builds a new fixture object for each test, so the rows are loaded again each time
    // and lots added by one test body are not expected in the next.
    void SetUp() override
    {
        // The PostgreSQL requirement is checked only for that engine's runs; the SQLite runs do
        // not depend on it.
        if (GetParam() == ded::db::Engine::PostgreSql)
            DED_REQUIRE_PG();
        dbx = std::make_unique<test::MapsDb>(GetParam());
        // The inserts run in list order, parents before the rows that refer to them: towns before
        // postal codes, orders before receipts, lots before pens and carcasses. Keep that order
        // when adding rows.
        dbx->exec(kFixture);
    }
    // Held by pointer because the engine is known only when SetUp runs, and the object goes away
    // with the fixture.
    std::unique_ptr<test::MapsDb> dbx;
};

} // namespace

TEST_P(SlaughterQuery, RowsForTheFixtureCases)
{
    const std::vector<SlaughterCase> cases = {
        {"company 1, every line of process M, lot order", 1, 0, false, {kLot1, kLot2a, kLot2b, kLot3, kLot4, kLot7}},
        {"municipality order within each day", 1, 0, true, {kLot2a, kLot1, kLot2b, kLot3, kLot4, kLot7}},
        {"one line", 1, 11, false, {kLot3}},
        {"every company", 0, 0, false, {kLot1, kLot2a, kLot2b, kLot6, kLot3, kLot4, kLot7}},
        {"line of another company", 1, 20, false, {}},
    };
    db::Query q;
    for (const auto &c : cases) {
        // Adds the case's text to a failure message, since all cases share the same assertion
        // below.
        SCOPED_TRACE(c.what);
        report::MapParams p;
        p.codigoEmpresa = c.empresa;
        p.idLinhaProducao = c.linha;
        p.ckOrdMunicipio = c.porMunicipio;
        // The lots next to the period test its limits: lot 9 at 23:59:59 on 2 November and lot 8
        // at 00:00:00 on 1 December must both stay out.
        p.dataInicial = QDate(2026, 11, 3);
        p.dataFinal = QDate(2026, 11, 30);
        // The statement text has to be set before its parameters are bound, and both before the
        // query opens. The order choice goes into the text itself; the company, line and dates
        // take effect through the binding, as the test on mixed categories shows by binding the
        // stored text directly.
        q.setSql(maps::slaughterStatement(stored(), p));
        maps::bindSlaughter(q, p);
        q.open();
        EXPECT_EQ(rows(q), c.expected);
    }
}

// A lot mixing categories, on order 3 (two properties in CHAPECÓ): the
// greatest category wins (SUINO MACHO over BOVINO FÊMEA and the empty one),
// every category's weight is added, and the total counts once per property:
// (200 + 60 + 20) x 2. A lot with pens but no carcass is not listed.
TEST_P(SlaughterQuery, LotWithSeveralCategoriesAddsEveryCarcassOncePerReceiptKey)
{
    // Lot 10 gets carcasses of 100 + 100 as BOVINO FÊMEA, 30 + 30 as SUINO MACHO and 10 + 10
    // without a category. Lot 11 gets four animals in a pen and no carcass. Their date, 5
    // November, is used by no fixture lot, so nothing else can enter the result.
    dbx->exec({
        "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (10, 3, 1, "
        "'2026-11-05 00:00:00')",
        "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (11, 3, 2, "
        "'2026-11-05 00:00:00')",
        "insert into kelmo_pec.lote_abate_curral values (11, 10, 1, 3, 1, 1)",
        "insert into kelmo_pec.lote_abate_curral values (12, 11, 1, 4, 0, 0)",
        "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
        "sequencia_carcaca, peso1, peso2) values (11, 10, 3, 1, 100, 100)",
        "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
        "sequencia_carcaca, peso1, peso2) values (12, 10, 2, 2, 30, 30)",
        "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
        "sequencia_carcaca, peso1, peso2) values (13, 10, 4, 3, 10, 10)",
    });
    db::Query q;
    // The stored text is used without the order switch: the statement must also be able to run
    // just as it is stored.
    q.setSql(stored());
    report::MapParams p;
    p.codigoEmpresa = 1;
    p.idLinhaProducao = 11;
    p.dataInicial = p.dataFinal = QDate(2026, 11, 5);
    maps::bindSlaughter(q, p);
    q.open();
    // The weight of 280 is doubled to 560, but head stays 3 and dead stays 1 + 1 = 2. Pens are
    // therefore counted apart from the receipts and not joined into the same sum.
    EXPECT_EQ(rows(q), QStringList{"05/11/2026|1|CHAPECÓ - SC|SUINO MACHO|3|560.000|2||"});
}

// Two lots of one day with the same sequence and municipality, one without a
// category: the empty category prints last on every engine. A lot stamped a
// fraction of a second before midnight counts for its day.
TEST_P(SlaughterQuery, EmptyCategoryLastAndTheFinalDayCountsWhole)
{
    // Lot 20 has the category-less species and lot 21 the sow, both with sequence 5. The smaller
    // id is on the lot that must come second, so a fallback to lot id could not produce the
    // expected order by chance.
    dbx->exec({
        "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (20, 1, 5, "
        "'2026-11-06 00:00:00')",
        "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (21, 1, 5, "
        "'2026-11-06 00:00:00')",
        "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (22, 1, 6, "
        "'2026-11-07 23:59:59.100')",
        "insert into kelmo_pec.lote_abate_curral values (20, 20, 1, 1, 0, 0)",
        "insert into kelmo_pec.lote_abate_curral values (21, 21, 1, 1, 0, 0)",
        "insert into kelmo_pec.lote_abate_curral values (22, 22, 1, 1, 0, 0)",
        "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
        "sequencia_carcaca, peso1, peso2) values (20, 20, 4, 1, 10, 10)",
        "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
        "sequencia_carcaca, peso1, peso2) values (21, 21, 1, 1, 20, 20)",
        "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
        "sequencia_carcaca, peso1, peso2) values (22, 22, 1, 1, 30, 30)",
    });
    // Each carcass has two equal weights, so the rows show 20, 40 and 60. No GTA is inserted for
    // these lots, hence the two empty fields at the end.
    const QString empty = "06/11/2026|5|XANXERÊ - SC||1|20.000|0||";
    const QString female = "06/11/2026|5|XANXERÊ - SC|SUINO FÊMEA|1|40.000|0||";
    // The stamp is 23:59:59.100, later than the last whole second of the day. An upper limit of
    // 23:59:59 would lose this lot; a limit before the start of the next day keeps it.
    const QString lateLot = "07/11/2026|6|XANXERÊ - SC|SUINO FÊMEA|1|60.000|0||";
    // PostgreSQL sorts nulls last in ascending order and SQLite sorts them first, so the place of
    // the empty category has to be fixed by the statement. The third case ends the period a day
    // earlier and must drop the late lot.
    struct {
        bool porMunicipio;
        QDate last;
        QStringList expected;
    } cases[] = {
        {false, QDate(2026, 11, 7), {female, empty, lateLot}},
        {true, QDate(2026, 11, 7), {female, empty, lateLot}},
        {false, QDate(2026, 11, 6), {female, empty}},
    };
    db::Query q;
    for (const auto &c : cases) {
        report::MapParams p;
        p.codigoEmpresa = 1;
        p.idLinhaProducao = 10;
        p.ckOrdMunicipio = c.porMunicipio;
        p.dataInicial = QDate(2026, 11, 6);
        p.dataFinal = c.last;
        q.setSql(maps::slaughterStatement(stored(), p));
        maps::bindSlaughter(q, p);
        q.open();
        // The order flag and the last day are added to the message because these cases carry no
        // text of their own.
        EXPECT_EQ(rows(q), c.expected) << c.porMunicipio << " " << c.last.toString().toStdString();
    }
}

// Lots of one day equal in every order key (sequence, municipality,
// category), two sequences interleaved by id: each sequence's lots come by
// lot id, in both orders, on every engine (their weights tell them apart).
TEST_P(SlaughterQuery, LotsEqualInEveryOrderKeyComeByLot)
{
    // The expected lines are collected in two lists, one per sequence, since sequence 6 must print
    // completely before sequence 7 although the ids alternate between them.
    QStringList sql;
    QStringList expected[2];
    for (int id = 31; id <= 70; ++id) {
        const QString n = QString::number(id);
        // Odd ids get sequence 7 and even ids 6. Lot 31 is thus inserted first but belongs after
        // lot 70: the result runs 32, 34 to 70, then 31, 33 to 69.
        const int sequencia = id % 2 ? 7 : 6;
        // The first weight is the lot's id and the second is 0, so lot 32 prints 32.000 and the
        // weight identifies the lot. All forty lots hang on order 1, which gives them one
        // municipality, and use classification 1, which gives them one category.
        sql << QString("insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) "
                       "values (%1, 1, %2, '2026-11-08 00:00:00')")
                   .arg(n)
                   .arg(sequencia)
            << "insert into kelmo_pec.lote_abate_curral values (" + n + ", " + n + ", 1, 1, 0, 0)"
            << "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
               "sequencia_carcaca, peso1, peso2) values (" +
                   n + ", " + n + ", 1, 1, " + n + ", 0)";
        // Subtracting 6 turns sequence 6 or 7 into index 0 or 1. Within each list the ids rise
        // with the loop, which is the order required.
        expected[sequencia - 6]
            << QString("08/11/2026|%1|XANXERÊ - SC|SUINO FÊMEA|1|%2.000|0||").arg(sequencia).arg(id);
    }
    dbx->exec(sql);
    db::Query q;
    // With a single municipality both order lines must give the same list, so one expectation
    // serves both.
    for (bool porMunicipio : {false, true}) {
        SCOPED_TRACE(porMunicipio ? "municipality order" : "lot order");
        report::MapParams p;
        p.codigoEmpresa = 1;
        p.ckOrdMunicipio = porMunicipio;
        p.dataInicial = p.dataFinal = QDate(2026, 11, 8);
        q.setSql(maps::slaughterStatement(stored(), p));
        maps::bindSlaughter(q, p);
        q.open();
        EXPECT_EQ(rows(q), expected[0] + expected[1]);
    }
}

// GoogleTest instantiates the whole suite here, including parameterised tests defined further
// down, so the driver test at the end runs on these engines too.
INSTANTIATE_TEST_SUITE_P(Engines, SlaughterQuery, ded::test::bothEngines(), test::engineName);

// A plain test without a database, as only the lines of the statement are examined.
TEST(SlaughterOrderSwitch, RepeatedSwitchesLeaveOneMarkerAndOneOrderLine)
{
    const QStringList original = stored();
    // If the stored text did not hold exactly one marker, the checks below would mean nothing, so
    // the test stops here.
    ASSERT_EQ(original.filter(db::kOrderByMarker).size(), 1);
    QStringList sql = original;
    report::MapParams p;
    // Each result is the input of the next switch, so a leftover or duplicated line would pile up.
    // The sequence also repeats true, which covers switching to the order already in place.
    for (bool tick : {true, false, true, true, false}) {
        p.ckOrdMunicipio = tick;
        sql = maps::slaughterStatement(sql, p);
        EXPECT_EQ(sql.filter(db::kOrderByMarker).size(), 1);
        EXPECT_EQ(sql.filter(QRegularExpression("^\\s*order by", QRegularExpression::CaseInsensitiveOption)).size(), 1);
        // The order line must be the last line of the text. Everything above the last two lines
        // has to stay exactly as stored, whichever order was chosen.
        EXPECT_EQ(sql.last(), tick ? maps::kOrderByMunicipio : maps::kOrderByLote);
        EXPECT_EQ(sql.mid(0, sql.size() - 2), original.mid(0, original.size() - 2));
    }
}

// The section through the driver: header texts on the report, one report for
// a period with lots, the warning for a period without.
TEST_P(SlaughterQuery, SectionThroughTheDriver)
{
    // The ports come from a recorder, so the preview and the warning arrive as text in rec.events
    // and the test can compare the exact sequence.
    auto queries = maps::makeMapRegistry();
    report::RecordingPorts rec;
    auto ports = rec.ports();
    report::MapParams p;
    p.ckMapaAbate = true;
    p.codigoEmpresa = 1;
    p.empresaTexto = report::empresaTexto(1, "Frigorífico Um");
    p.idLinhaProducao = 11;
    p.linhaDescricao = "Abate Bovinos";
    p.dataInicial = QDate(2026, 11, 1);
    p.dataFinal = QDate(2026, 11, 30);
    p.dataInicialTexto = "01/11/2026";
    p.dataFinalTexto = "30/11/2026";
    EXPECT_EQ(report::runDriver(p, *queries, ports, report::OutputMode::Preview).produced, QStringList{"abate"});
    EXPECT_EQ(rec.events, QStringList({"preview:ppRelAbate", "preview-closed"}));
    engine::Report *r = queries->find("abate")->report();
    // The label text starts with a space and shows company 1 with two digits.
    EXPECT_EQ(r->label("rlblEmpresa").text(), QStringLiteral(" 01 - Frigorífico Um"));
    EXPECT_EQ(r->label("rlblPeriodoAbate").text(), QStringLiteral("01/11/2026 à 30/11/2026"));
    EXPECT_EQ(r->label("rblLinhaProducaoAbate").text(), QStringLiteral("Abate Bovinos"));

    // The recorder keeps adding to its list, so it is emptied first; otherwise the events of the
    // first run would still be in front of the warning.
    rec.events.clear();
    // Only the bound dates change; the two period texts keep their November values. No lot falls
    // on this day, so nothing is produced and the warning is the single event, with no preview.
    p.dataInicial = p.dataFinal = QDate(2026, 10, 5);
    EXPECT_TRUE(report::runDriver(p, *queries, ports, report::OutputMode::Preview).produced.isEmpty());
    EXPECT_EQ(rec.events, QStringList{"warning:Mapa de Abate - Nenhuma informação encontrada!"});
}
