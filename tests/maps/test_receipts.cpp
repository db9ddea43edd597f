/*
 * Tests the receipt maps in two layers: the flag logic of `receiptFlags` without a database, and
 * the interstate and import statements against a fixed plant on each engine of the suite. `SetUp`
 * loads the fixture, a test changes a set of `MapParams`, and `run` binds them, opens the
 * statement and flattens the rows to text. Expected lines are built from shared constants whose
 * weights and times come from the fixture, so a change to a receipt, item or lot there moves them
 * too. The lists are compared in order, which checks the sorting of the statements as well. The
 * last three tests go past the rows to the driver's events, the stock mode and the laid-out page.
 */
#include "MapPages.h"
#include "MapsDb.h"
#include "maps/Registry.h"

#include "db/Query.h"
#include "driver/Driver.h"
#include "driver/PageHeader.h"
#include "engine/Layout.h"
#include "engine/Model.h"
#include "engine/Pipeline.h"
#include "maps/Receipts.h"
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

namespace {

// A small plant built for the receipt maps' rules.
// Companies 1 and 2 may be seen by the test logins, company 3 may not.
// Senders: 1 and 3 in Chapecó (SC), 2 in Toledo (PR), 7 with the state code
// "ex" in lower case (a domestic sender for the maps' exact comparison);
// foreign senders ("EX") 4 and 5 of Japan, 6 without a country, 8 with a
// country missing from the country table.
// Products: 10 edible (group 101, category 1), 11 not edible (201, 2),
// 12 without an inspection record, 13 without a category.
// Boxes: 500 has "REC" entry lots 1 (SIF 111) and 3 (SIF 333), a production
// lot 4 and a lot of kind "rec" 6 (neither counts); 501 only a production
// lot; 502 one "REC" lot (SIF 222).
const QStringList kFixture = {
    "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (1, 'Frigorífico Um', 2)",
    "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (2, 'Frigorífico Dois', null)",
    "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (3, 'Frigorífico Alheio', 9)",
    "insert into kelmo.usuario (usuario, nome) values ('KELMO', 'Kelmo')",
    "insert into kelmo.usuario (usuario, nome) values ('POSTGRES', 'Servidor')",
    "insert into kelmo.usuario_empresa (usuario, codigo_empresa) values ('KELMO', 1)",
    "insert into kelmo.usuario_empresa (usuario, codigo_empresa) values ('KELMO', 2)",
    "insert into kelmo.usuario_empresa (usuario, codigo_empresa) values ('POSTGRES', 1)",
    "insert into kelmo.usuario_empresa (usuario, codigo_empresa) values ('POSTGRES', 2)",
    "insert into kelmo_fis.pais (id_pais, descricao) values (1058, 'Brasil')",
    "insert into kelmo_fis.pais (id_pais, descricao) values (3999, 'Japão')",
    "insert into kelmo_ven.entidade (id_entidade, nome, cidade, uf, id_pais) values (1, 'Fornecedor Um', 'Chapecó', "
    "'SC', 1058)",
    "insert into kelmo_ven.entidade (id_entidade, nome, cidade, uf, id_pais) values (2, 'Fornecedor Dois', 'Toledo', "
    "'PR', 1058)",
    "insert into kelmo_ven.entidade (id_entidade, nome, cidade, uf, id_pais) values (3, 'Fornecedor Três', 'Chapecó', "
    "'SC', 1058)",
    "insert into kelmo_ven.entidade (id_entidade, nome, cidade, uf, id_pais) values (4, 'Tokyo Meat', 'Tóquio', 'EX', "
    "3999)",
    "insert into kelmo_ven.entidade (id_entidade, nome, cidade, uf, id_pais) values (5, 'Osaka Beef', 'Osaka', 'EX', "
    "3999)",
    "insert into kelmo_ven.entidade (id_entidade, nome, cidade, uf, id_pais) values (6, 'Sem País', 'Montevidéu', "
    "'EX', null)",
    "insert into kelmo_ven.entidade (id_entidade, nome, cidade, uf, id_pais) values (7, 'Caixa Baixa', 'Foz do "
    "Iguaçu', 'ex', 1058)",
    "insert into kelmo_pec.inspecao_federal (id_inspecao_federal, codigo_inspecao, descricao) values (1, 101, 'Cortes "
    "bovinos')",
    "insert into kelmo_pec.inspecao_federal (id_inspecao_federal, codigo_inspecao, descricao) values (2, 201, "
    "'Miúdos')",
    "insert into kelmo_ven.categoria_sif (id_categoria_sif, descricao) values (1, 'Carne bovina')",
    "insert into kelmo_ven.categoria_sif (id_categoria_sif, descricao) values (2, 'Miúdos não comestíveis')",
    "insert into kelmo_ven.produto (sequencial_produto, descricao, id_inspecao_federal, id_categoria_sif, comestivel) "
    "values (10, 'Dianteiro', 1, 1, 1)",
    "insert into kelmo_ven.produto (sequencial_produto, descricao, id_inspecao_federal, id_categoria_sif, comestivel) "
    "values (11, 'Bucho', 2, 2, 0)",
    "insert into kelmo_ven.produto (sequencial_produto, descricao, id_inspecao_federal, id_categoria_sif, comestivel) "
    "values (12, 'Sem inspeção', null, 1, 1)",
    "insert into kelmo_ven.produto (sequencial_produto, descricao, id_inspecao_federal, id_categoria_sif, comestivel) "
    "values (13, 'Sem categoria', 1, null, 1)",
    "insert into kelmo_pcp.lote_entrada (id_lote_entrada, codigo_empresa, sequencial_produto, numero_caixa, "
    "especie_movimento, codigo_sif, producao) values (1, 1, 10, 500, 'REC', 111, 0)",
    "insert into kelmo_pcp.lote_entrada (id_lote_entrada, codigo_empresa, sequencial_produto, numero_caixa, "
    "especie_movimento, codigo_sif, producao) values (3, 1, 10, 500, 'REC', 333, 0)",
    "insert into kelmo_pcp.lote_entrada (id_lote_entrada, codigo_empresa, sequencial_produto, numero_caixa, "
    "especie_movimento, codigo_sif, producao) values (4, 1, 10, 500, 'PRD', 444, 1)",
    "insert into kelmo_pcp.lote_entrada (id_lote_entrada, codigo_empresa, sequencial_produto, numero_caixa, "
    "especie_movimento, codigo_sif, producao) values (6, 1, 10, 500, 'rec', 666, 0)",
    "insert into kelmo_pcp.lote_entrada (id_lote_entrada, codigo_empresa, sequencial_produto, numero_caixa, "
    "especie_movimento, codigo_sif, producao) values (2, 1, 10, 501, 'PRD', 555, 1)",
    "insert into kelmo_pcp.lote_entrada (id_lote_entrada, codigo_empresa, sequencial_produto, numero_caixa, "
    "especie_movimento, codigo_sif, producao) values (5, 1, 10, 502, 'REC', 222, 0)",
    // receipts: id, company, sender, type, reception, closing
    "insert into kelmo_ven.recepcao_produto values (1, 1, 1, 'C', '2026-11-03 10:00:00', '2026-11-04 00:00:00')",
    "insert into kelmo_ven.recepcao_produto values (2, 1, 3, 'E', '2026-11-10 08:00:00', '2026-11-10 09:00:00')",
    "insert into kelmo_ven.recepcao_produto values (3, 1, 2, 'N', '2026-11-30 23:59:59', '2026-12-01 00:00:00')",
    "insert into kelmo_ven.recepcao_produto values (4, 1, 2, 'X', '2026-12-01 00:00:00', '2026-12-01 00:00:00')",
    "insert into kelmo_ven.recepcao_produto values (5, 1, 1, 'A', '2026-11-05 00:00:00', null)",
    "insert into kelmo_ven.recepcao_produto values (6, 1, 1, 'R', '2026-11-06 00:00:00', '2026-11-06 00:00:00')",
    "insert into kelmo_ven.recepcao_produto values (7, 2, 1, 'C', '2026-11-07 00:00:00', '2026-11-07 00:00:00')",
    "insert into kelmo_ven.recepcao_produto values (8, 3, 1, 'C', '2026-11-07 00:00:00', '2026-11-07 00:00:00')",
    "insert into kelmo_ven.recepcao_produto values (9, 1, 7, 'C', '2026-11-08 00:00:00', '2026-11-08 00:00:00')",
    "insert into kelmo_ven.recepcao_produto values (10, 1, 4, 'C', '2026-11-08 00:00:00', '2026-11-08 00:00:00')",
    "insert into kelmo_ven.recepcao_produto values (11, 1, 5, 'E', '2026-11-09 00:00:00', '2026-11-09 00:00:00')",
    "insert into kelmo_ven.recepcao_produto values (12, 1, 6, 'C', '2026-11-09 00:00:00', '2026-11-09 00:00:00')",
    "insert into kelmo_ven.recepcao_produto values (14, 1, 4, 'N', '2026-11-11 00:00:00', null)",
    "insert into kelmo_ven.recepcao_produto values (15, 1, 1, 'C', '2026-10-31 23:59:59', '2026-11-01 00:00:00')",
    // items: id, receipt, product, box, weight
    "insert into kelmo_ven.item_recepcao_produto values (1, 1, 10, 500, 100.5)",
    "insert into kelmo_ven.item_recepcao_produto values (2, 1, 11, 501, 20)",
    "insert into kelmo_ven.item_recepcao_produto values (3, 2, 10, 500, 50)",
    "insert into kelmo_ven.item_recepcao_produto values (4, 3, 10, 502, 10)",
    "insert into kelmo_ven.item_recepcao_produto values (5, 4, 10, 502, 7)",
    "insert into kelmo_ven.item_recepcao_produto values (6, 5, 10, 502, 3)",
    "insert into kelmo_ven.item_recepcao_produto values (7, 6, 12, 500, 99)",
    "insert into kelmo_ven.item_recepcao_produto values (8, 6, 13, 500, 98)",
    "insert into kelmo_ven.item_recepcao_produto values (9, 6, 11, null, 5)",
    "insert into kelmo_ven.item_recepcao_produto values (10, 7, 10, 500, 1000)",
    "insert into kelmo_ven.item_recepcao_produto values (11, 8, 10, 500, 2000)",
    "insert into kelmo_ven.item_recepcao_produto values (12, 9, 11, 502, 4)",
    "insert into kelmo_ven.item_recepcao_produto values (13, 10, 10, 500, 30)",
    "insert into kelmo_ven.item_recepcao_produto values (14, 11, 10, 500, 12)",
    "insert into kelmo_ven.item_recepcao_produto values (15, 12, 10, 500, 5)",
    "insert into kelmo_ven.item_recepcao_produto values (17, 14, 11, 501, 2)",
    "insert into kelmo_ven.item_recepcao_produto values (18, 15, 10, 500, 700)",
};

// A foreign sender whose country is missing from the country table, with a
// receipt of the same product and box as sender 6's. PostgreSQL keeps the
// substitute ERP's foreign key; the ERP itself does not promise it.
QStringList unknownCountry(ded::db::Engine engine)
{
    // The constraint has to go before the insert of sender 8: country 9999 is not in `pais`, so on
    // PostgreSQL the foreign key would refuse the row.
    QStringList out;
    if (engine == ded::db::Engine::PostgreSql)
        out << "alter table kelmo_ven.entidade drop constraint entidade_id_pais_fkey";
    // Receipt 13 is a closed purchase of 6 kg of product 10 from box 500, so it differs from
    // sender 6's receipt in the kind of missing country, the date and the weight.
    out << "insert into kelmo_ven.entidade (id_entidade, nome, cidade, uf, id_pais) values (8, 'País Ignorado', "
           "'Lima', 'EX', 9999)"
        << "insert into kelmo_ven.recepcao_produto values (13, 1, 8, 'C', '2026-11-10 00:00:00', '2026-11-10 00:00:00')"
        << "insert into kelmo_ven.item_recepcao_produto values (16, 13, 10, 500, 6)";
    return out;
}

// A null column becomes a null string, which `join` writes as nothing between two bars. Null and
// empty text therefore look the same in the expected lines.
QString text(const db::Query &q, const char *f)
{
    return q.isNull(QString::fromLatin1(f)) ? QString() : q.asString(QString::fromLatin1(f));
}

// Null gives an empty field and not "0", so a missing SIF code cannot pass for a code of zero.
// `QString::number` uses the C locale, hence "150.500" with a point, while the printed report
// shows a comma.
QString number(const db::Query &q, const char *f, int decimals = 0)
{
    return q.isNull(QString::fromLatin1(f)) ? QString()
                                            : QString::number(q.asFloat(QString::fromLatin1(f)), 'f', decimals);
}

// One line per row: category|description|group|group description|edible|
// origin|SIF|municipality|state (or country)|weight|latest reception
QStringList rows(db::Query &q, bool import)
{
    // Rows are kept in the order the query returns them; sorting here would hide a wrong order by
    // of the statement.
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        // The first seven fields are common to both statements. The braces keep them in the order
        // the expected constants are written in.
        QStringList r{number(q, "id_categoria_sif"),
                      text(q, "descricao"),
                      number(q, "codigo_inspecao"),
                      text(q, "desc_sif"),
                      text(q, "comestivel"),
                      text(q, "tipo_procedencia"),
                      number(q, "sif")};
        if (import)
            r << text(q, "pais");
        else
            r << text(q, "municipio") << text(q, "uf");
        // Three fixed decimals make summed floating-point weights comparable as text: 100.5 + 50
        // becomes "150.500". The seconds stay in the time because the period's edge cases differ
        // by one second.
        r << number(q, "quantidade", 3) << q.asDateTime("data_recepcao").toString("dd/MM/yyyy HH:mm:ss");
        out << r.join('|');
    }
    return out;
}

// The prefixes hold the first six fields and end in a bar, so the SIF code is appended next. For
// an empty SIF the appended text starts with a bar itself. They must stay above the constants
// built from them, as globals of one source file are initialised in the order they are written.
const QString kCarne = "1|Carne bovina|101|Cortes bovinos|SIM|ESTABELECIMENTO|";
const QString kMiudo = "2|Miúdos não comestíveis|201|Miúdos|NÃO|ESTABELECIMENTO|";
// interstate rows of company 1 with the window's defaults (closed receipts, every type)
const QString kToledo = kCarne + "222|Toledo|PR|10.000|30/11/2026 23:59:59";      // last second of the period
// Item 1 (100.5, sender 1) plus item 3 (50, sender 3) gives 150.5, and the time is the later one,
// receipt 2's. The SIF is 333 because lot 3 is the latest "REC" lot of box 500; lot 6 has a higher
// id but is of kind "rec". Receipt 15, one second before November, would add 700.
const QString kChapeco = kCarne + "333|Chapecó|SC|150.500|10/11/2026 08:00:00";   // two senders, one city
// Item 12 of receipt 9. As the state does not match "EX" exactly, the sender belongs to the
// interstate map, although its letters say otherwise.
const QString kLower = kMiudo + "222|Foz do Iguaçu|ex|4.000|08/11/2026 00:00:00"; // "ex" is not "EX"
// Item 2 (20, box 501 with a production lot) and item 9 (5, no box at all) share this line: 25 in
// total. Such items keep their weight with an empty SIF; they are not dropped.
const QString kNoRec = kMiudo + "|Chapecó|SC|25.000|06/11/2026 00:00:00";         // boxes without a REC lot
// Receipt 5 has no closing time, so this line shows up just where open receipts pass the filter.
const QString kOpen = kCarne + "222|Chapecó|SC|3.000|05/11/2026 00:00:00";        // receipt 5, still open

// Foreign senders differ from domestic ones in the sixth field too, the type of origin.
const QString kCarneEx = "1|Carne bovina|101|Cortes bovinos|SIM|ESTABELECIMENTO ESTRANGEIRO|";
const QString kMiudoEx = "2|Miúdos não comestíveis|201|Miúdos|NÃO|ESTABELECIMENTO ESTRANGEIRO|";
// Items 13 (30, Tóquio) and 14 (12, Osaka) add up to 42, since the import map groups by country
// and the city plays no part.
const QString kJapao = kCarneEx + "333|Japão|42.000|09/11/2026 00:00:00"; // two senders, one country
// Sender 6 has a null country, and its 5 kg must still be listed, after the named country.
const QString kNoCountry = kCarneEx + "333||5.000|09/11/2026 00:00:00";

// One filter setting with the lines both maps must give for it. `set` changes a fresh copy of
// `baseParams`, so a case states just what differs from the defaults.
struct ReceiptCase {
    const char *what;
    std::function<void(report::MapParams &)> set;
    QStringList interstate;
    QStringList import;
};

// Both dates are whole days and the last one is included: receipt 3 at 23:59:59 on the 30th
// counts, receipt 4 at midnight on the 1st does not.
report::MapParams baseParams()
{
    report::MapParams p; // the window's defaults: closed receipts of every type
    p.codigoEmpresa = 1;
    p.dataInicial = QDate(2026, 11, 1);
    p.dataFinal = QDate(2026, 11, 30);
    return p;
}

// Overwrites all six type options, so earlier settings of them are lost and a call must come after
// or replace single assignments. By the row cases below, the order of the arguments stands for
// types E, N, triangular transfer, C, A and R.
void onlyTypes(report::MapParams &p, bool transP, bool retEst, bool transTri, bool comp, bool retArm, bool prodRast)
{
    p.chkTransP = transP;
    p.chkRetEst = retEst;
    p.chkTransTri = transTri;
    p.chkComp = comp;
    p.chkRetArm = retArm;
    p.chkProdRast = prodRast;
}

class ReceiptQuery : public testing::TestWithParam<ded::db::Engine> {
protected:
    // Google Test calls this before each test, so every test starts by loading the fixture again.
    // Tests that insert lots or move a sender to another city count on that.
    void SetUp() override
    {
        // The check for PostgreSQL stands before `MapsDb` is built, as the constructor is given
        // the engine to work with.
        if (GetParam() == ded::db::Engine::PostgreSql)
            DED_REQUIRE_PG();
        dbx = std::make_unique<test::MapsDb>(GetParam());
        dbx->exec(kFixture);
    }

    // Runs one of the two statements exactly as loaded from the map's own SQL, with `bindReceipts`
    // filling in the parameters. The result is plain text, so nothing of the query outlives the
    // call.
    QStringList run(bool import, const report::MapParams &p)
    {
        db::Query q;
        q.setSql(maps::loadStatement(import ? "recebimento_importacao.sql" : "recebimento_interestadual.sql"));
        // Binding comes after the SQL is set and before `open`, because the parameters belong to
        // the statement and must have their values when it runs.
        maps::bindReceipts(q, p);
        q.open();
        return rows(q, import);
    }

    std::unique_ptr<test::MapsDb> dbx;
};

} // namespace

// Needs no database, so it is a plain `TEST` and runs once, not once per engine.
TEST(ReceiptFlags, TheEveryRulesOfTheOptions)
{
    struct {
        bool abertos, encerrados;
        int todos1;
    } states[] = {{false, false, 0}, {true, true, 0}, {true, false, 1}, {false, true, 1}};
    for (const auto &s : states) {
        report::MapParams p;
        p.chkAbertos = s.abertos;
        p.chkEncerrados = s.encerrados;
        const maps::ReceiptFlags f = maps::receiptFlags(p);
        // The two ticks are written out on failure, since the loop alone would not tell which of
        // the four states broke.
        EXPECT_EQ(f.todos1, s.todos1) << s.abertos << s.encerrados;
        EXPECT_EQ(f.abertos, s.abertos ? 1 : 0);
        EXPECT_EQ(f.encerrados, s.encerrados ? 1 : 0);
    }
    report::MapParams p;
    EXPECT_EQ(maps::receiptFlags(p).todos2, 0); // all six ticked
    onlyTypes(p, false, false, false, false, false, false);
    EXPECT_EQ(maps::receiptFlags(p).todos2, 0); // none
    for (int i = 0; i < 6; ++i) {               // each one alone, and all but each one
        bool t[6] = {};
        t[i] = true;
        onlyTypes(p, t[0], t[1], t[2], t[3], t[4], t[5]);
        maps::ReceiptFlags f = maps::receiptFlags(p);
        EXPECT_EQ(f.todos2, 1);
        // The six flags add up to 1, so ticking one option sets one flag and leaves the other five
        // at 0.
        EXPECT_EQ(f.transfP + f.retornoE + f.transfT + f.compP + f.retornoA + f.prodR, 1);
        // The opposite pattern: for i = 0 the first option is off and the other five are on. Five
        // of six must still filter, or the unticked type would slip in.
        onlyTypes(p, !t[0], !t[1], !t[2], !t[3], !t[4], !t[5]);
        EXPECT_EQ(maps::receiptFlags(p).todos2, 1);
    }
}

TEST_P(ReceiptQuery, RowsForTheFixtureCases)
{
    // Each case expects two lists, one per map, because the same parameters drive both statements.
    // Company 0 means all companies the login may see: 150.5 of company 1 and 1000 of company 2
    // give 1150.500, while the 2000 of company 3 stay out.
    const std::vector<ReceiptCase> cases = {
        {"window defaults", [](report::MapParams &) {}, {kToledo, kChapeco, kLower, kNoRec}, {kJapao, kNoCountry}},
        {"open receipts only",
         [](report::MapParams &p) {
             // Both options have to be set: closed is ticked by default, and with both ticked the
             // state would no longer filter. Receipts 5 and 14 are the ones without a closing
             // time.
             p.chkAbertos = true;
             p.chkEncerrados = false;
         },
         {kOpen},
         {kMiudoEx + "|Japão|2.000|11/11/2026 00:00:00"}},
        {"open and closed",
         [](report::MapParams &p) { p.chkAbertos = true; },
         {kOpen, kToledo, kChapeco, kLower, kNoRec},
         {kJapao, kNoCountry, kMiudoEx + "|Japão|2.000|11/11/2026 00:00:00"}},
        {"neither open nor closed ticked: both pass",
         [](report::MapParams &p) { p.chkEncerrados = false; },
         {kOpen, kToledo, kChapeco, kLower, kNoRec},
         {kJapao, kNoCountry, kMiudoEx + "|Japão|2.000|11/11/2026 00:00:00"}},
        {"purchases only (C)",
         [](report::MapParams &p) { onlyTypes(p, false, false, false, true, false, false); },
         {kCarne + "333|Chapecó|SC|100.500|03/11/2026 10:00:00", kLower,
          kMiudo + "|Chapecó|SC|20.000|03/11/2026 10:00:00"},
         {kCarneEx + "333|Japão|30.000|08/11/2026 00:00:00", kNoCountry}},
        {"purchases and product transfers (C, E)",
         [](report::MapParams &p) { onlyTypes(p, true, false, false, true, false, false); },
         {kChapeco, kLower, kMiudo + "|Chapecó|SC|20.000|03/11/2026 10:00:00"},
         {kJapao, kNoCountry}},
        {"stock returns only (N)",
         [](report::MapParams &p) { onlyTypes(p, false, true, false, false, false, false); },
         {kToledo},
         {}},
        {"tracked products only (R)",
         [](report::MapParams &p) { onlyTypes(p, false, false, false, false, false, true); },
         {kMiudo + "|Chapecó|SC|5.000|06/11/2026 00:00:00"},
         {}},
        {"storage returns (A), open and closed",
         [](report::MapParams &p) {
             onlyTypes(p, false, false, false, false, true, false);
             // The single receipt of type A is number 5, which is open, so with the default of
             // closed receipts this case would be empty.
             p.chkAbertos = true;
         },
         {kOpen},
         {}},
        {"no receipt type ticked: every type passes",
         [](report::MapParams &p) { onlyTypes(p, false, false, false, false, false, false); },
         {kToledo, kChapeco, kLower, kNoRec},
         {kJapao, kNoCountry}},
        {"every company the user may see",
         [](report::MapParams &p) { p.codigoEmpresa = 0; },
         {kToledo, kCarne + "333|Chapecó|SC|1150.500|10/11/2026 08:00:00", kLower, kNoRec},
         {kJapao, kNoCountry}},
        {"a company the user may not see", [](report::MapParams &p) { p.codigoEmpresa = 3; }, {}, {}},
        {"another company",
         [](report::MapParams &p) { p.codigoEmpresa = 2; },
         {kCarne + "333|Chapecó|SC|1000.000|07/11/2026 00:00:00"},
         {}},
        {"SIF group 201", [](report::MapParams &p) { p.numSIF = 201; }, {kLower, kNoRec}, {}},
        {"category 1", [](report::MapParams &p) { p.numCategoria = 1; }, {kToledo, kChapeco}, {kJapao, kNoCountry}},
        {"category 1 and SIF group 201",
         [](report::MapParams &p) {
             // The two filters must hold together. Rows of category 1 come from product 10, whose
             // group is 101, so asking for group 201 as well leaves nothing.
             p.numCategoria = 1;
             p.numSIF = 201;
         },
         {},
         {}},
        {"unknown SIF group", [](report::MapParams &p) { p.numSIF = 999; }, {}, {}},
        {"final day before the last second's receipt",
         [](report::MapParams &p) { p.dataFinal = QDate(2026, 11, 29); },
         {kChapeco, kLower, kNoRec},
         {kJapao, kNoCountry}},
        {"the day after: a receipt at midnight belongs to it",
         [](report::MapParams &p) {
             // The period goes by the reception time, not the closing time. Receipt 3 was closed
             // at this very midnight but received a second earlier, so the line shows 7.000 from
             // receipt 4 and not 17.000.
             p.dataInicial = p.dataFinal = QDate(2026, 12, 1);
             // Now neither state is ticked, which lets both pass.
             p.chkEncerrados = false;
         },
         {kCarne + "222|Toledo|PR|7.000|01/12/2026 00:00:00"},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so that no option carries over from the one before.
        report::MapParams p = baseParams();
        c.set(p);
        // `EXPECT` rather than `ASSERT` lets the import map and the remaining cases run after a
        // failure; the trace above names the case.
        EXPECT_EQ(run(false, p), c.interstate);
        EXPECT_EQ(run(true, p), c.import);
    }
}

// Senders without a known country group together with an empty country,
// after the known ones.
TEST_P(ReceiptQuery, ForeignSenderWithACountryMissingFromTheTable)
{
    // Goes in after the fixture, whose country and sender tables it extends.
    dbx->exec(unknownCountry(GetParam()));
    // A null country (5 kg) and an unknown one (6 kg) both end up without a description and so
    // form one line: 11 kg with the later date, that of receipt 13. A join that dropped unmatched
    // countries would lose weight here.
    EXPECT_EQ(run(true, baseParams()), QStringList({kJapao, kCarneEx + "333||11.000|10/11/2026 00:00:00"}));
    // Sender 8 has the state "EX", so the interstate map must stay as it was.
    EXPECT_EQ(run(false, baseParams()), QStringList({kToledo, kChapeco, kLower, kNoRec}));
}

// A box whose latest "REC" lot has no SIF code gives an empty SIF of origin
// even when an older "REC" lot of the box has one.
TEST_P(ReceiptQuery, LatestRecLotWithoutSifCode)
{
    // Lot 7 is newer than lot 5 (SIF 222) of the same box 502, and differs from it in the missing
    // code.
    dbx->exec({"insert into kelmo_pcp.lote_entrada (id_lote_entrada, codigo_empresa, sequencial_produto, numero_caixa, "
               "especie_movimento, codigo_sif, producao) values (7, 1, 10, 502, 'REC', null, 0)"});
    report::MapParams p = baseParams();
    // Type N alone leaves receipt 3, whose one item is in box 502, so a single line shows the
    // effect.
    onlyTypes(p, false, true, false, false, false, false);
    EXPECT_EQ(run(false, p), QStringList{kCarne + "|Toledo|PR|10.000|30/11/2026 23:59:59"});
}

// Two products of the same category, group and edibility, received from one
// city with boxes of the same SIF of origin, print as one line: the line is
// the printed columns, not the product.
TEST_P(ReceiptQuery, ProductsOfOneKindMakeOneLine)
{
    // Product 14 shares group, category and edibility with product 10 and differs in its
    // description. Its 0.25 kg also exercise the decimals of the sum.
    dbx->exec(
        {"insert into kelmo_ven.produto (sequencial_produto, descricao, id_inspecao_federal, id_categoria_sif, "
         "comestivel) values (14, 'Acém', 1, 1, 1)",
         "insert into kelmo_ven.recepcao_produto values (16, 1, 3, 'N', '2026-11-20 00:00:00', '2026-11-20 00:00:00')",
         "insert into kelmo_ven.item_recepcao_produto values (19, 16, 14, 502, 0.25)"});
    report::MapParams p = baseParams();
    onlyTypes(p, false, true, false, false, false, false);
    // The cities still differ here, so there are two lines; with equal SIF 222 the city decides
    // the order, Chapecó before Toledo.
    EXPECT_EQ(run(false, p), QStringList({kCarne + "222|Chapecó|SC|0.250|20/11/2026 00:00:00", kToledo}));
    dbx->exec({"update kelmo_ven.entidade set cidade = 'Toledo', uf = 'PR' where id_entidade = 3"});
    // With sender 3 moved to Toledo the printed columns are equal and the lines merge: 10 + 0.25 =
    // 10.250, with receipt 3's later time. Sender 3's other receipt is of type E and stays
    // filtered out.
    EXPECT_EQ(run(false, p), QStringList{kCarne + "222|Toledo|PR|10.250|30/11/2026 23:59:59"});
}

// The two sections through the driver: header texts and check boxes on the
// report, the warning of an empty interstate map before the import map is
// produced, and nothing but open queries while the stock map is ticked.
TEST_P(ReceiptQuery, SectionsThroughTheDriver)
{
    auto registry = maps::makeMapRegistry();
    report::RecordingPorts rec;
    auto ports = rec.ports();
    report::MapParams p = baseParams();
    p.ckMapaRecebimento = true;
    p.ckInterMapRec = true;
    p.ckImpMapRec = false;
    // The header texts are given apart from the filter values, so the test sets both and keeps
    // them in step for each report whose header it checks.
    p.empresaTexto = report::empresaTexto(1, "Frigorífico Um");
    p.dataInicialTexto = "01/11/2026";
    p.dataFinalTexto = "30/11/2026";
    p.numSIF = 101;
    p.lbGrupoSIF = "Cortes bovinos";
    p.lbCategoria = "<Todas>";
    p.chkAbertos = true;
    p.chkRetArm = false;
    p.chkProdRast = false;

    // One call of the driver stands for one press of the button. The recording ports note what
    // would have been printed, so the order of events can be compared.
    EXPECT_EQ(report::runDriver(p, *registry, ports, report::OutputMode::Print).produced,
              QStringList{"recebimento-interestadual"});
    EXPECT_EQ(rec.events, QStringList{"print:ppRelRecEst"});
    engine::Report *r = registry->find("recebimento-interestadual")->report();
    EXPECT_EQ(r->label("ppDescEmpresaRelEst").text(), QStringLiteral(" 01 - Frigorífico Um"));
    EXPECT_EQ(r->label("ppPeriodoRelEst").text(), QStringLiteral("01/11/2026 à 30/11/2026"));
    EXPECT_EQ(r->label("ppGrupoSIFRelEst").text(), QStringLiteral("101 - Cortes bovinos"));
    EXPECT_EQ(r->label("ppCategoriaRelRecEst").text(), QStringLiteral("<Todas>"));
    // The boxes must mirror the options as ticked, not the derived flags. Two types are off here,
    // and both states are on although that means no state filter.
    const std::pair<const char *, bool> estBoxes[] = {
        {"myCkAbertosEst", true},          {"myCkEncerradosEst", true},     {"myckTransfProdEst", true},
        {"myCkTransfTriangularEst", true}, {"myCkProdRastreadoEst", false}, {"myCkRetEstoqueEst", true},
        {"myCkCompProdutosEst", true},     {"myCkRetArmEst", false}};
    for (const auto &[box, ticked] : estBoxes)
        EXPECT_EQ(r->checkBox(box).isChecked(), ticked) << box;

    // Interstate and import ticked (the stock map's combination without it):
    // the empty interstate map warns, the import map is printed.
    rec.events.clear();
    p.ckImpMapRec = true;
    p.numSIF = 0;
    p.lbGrupoSIF = "< Todos >";
    p.chkAbertos = false;
    p.chkEncerrados = false;
    p.chkTransTri = false;
    p.dataInicial = QDate(2026, 11, 8);
    p.dataFinal = QDate(2026, 11, 9);
    p.dataInicialTexto = "08/11/2026";
    p.dataFinalTexto = "09/11/2026";
    // Type E between the 8th and the 9th leaves receipt 11 from Osaka for the import map. The
    // interstate receipt of type E is number 2, received on the 10th, so that map is empty.
    onlyTypes(p, true, false, false, false, false, false);
    const report::DriverOutcome out = report::runDriver(p, *registry, ports, report::OutputMode::Preview);
    EXPECT_EQ(out.produced, QStringList{"recebimento-importacao"});
    // The order matters: the warning of the first section comes before the preview of the second,
    // so an empty map does not stop the ones after it.
    EXPECT_EQ(rec.events, QStringList({"warning:Mapa de Recebimentos Estaduais - Nenhuma informação encontrada!",
                                       "preview:ppRelRecImp", "preview-closed"}));
    r = registry->find("recebimento-importacao")->report();
    EXPECT_EQ(r->label("pplblDescEmpresaRelImp").text(), QStringLiteral(" 01 - Frigorífico Um"));
    EXPECT_EQ(r->label("pplblDescPeriodoRelImp").text(), QStringLiteral("08/11/2026 à 09/11/2026"));
    EXPECT_EQ(r->label("pplbGrupoSIFRelImp").text(), QStringLiteral("< Todos >"));
    EXPECT_EQ(r->label("pplCategoriaRelRecImp").text(), QStringLiteral("<Todas>"));
    // Neither state is ticked, so both boxes are empty on paper even though open and closed
    // receipts pass.
    const std::pair<const char *, bool> impBoxes[] = {{"ckAbertosImp", false},       {"CkEncerradosImp", false},
                                                      {"ckTransfProdImp", true},     {"ckTransfTriangularImp", false},
                                                      {"ckProdRastreadoImp", false}, {"ckRetEstoqueImp", false},
                                                      {"ckCompProdutosImp", false},  {"ckRetArmImp", false}};
    for (const auto &[box, ticked] : impBoxes)
        EXPECT_EQ(r->checkBox(box).isChecked(), ticked) << box;

    // Both empty: two warnings, nothing produced.
    rec.events.clear();
    // No receipt of the fixture falls on this day, whatever its type or state.
    p.dataInicial = p.dataFinal = QDate(2026, 10, 5);
    EXPECT_TRUE(report::runDriver(p, *registry, ports, report::OutputMode::Preview).produced.isEmpty());
    EXPECT_EQ(rec.events, QStringList({"warning:Mapa de Recebimentos Estaduais - Nenhuma informação encontrada!",
                                       "warning:Mapa de Recebimentos Importação - Nenhuma informação encontrada!"}));
}

// With the stock map ticked the receipt sections only open their queries:
// no report and no warning, even for an empty one, and the stock step finds
// its columns in them.
TEST_P(ReceiptQuery, StockModeRowsFollowTheFilters)
{
    // Only the receipt sections, so that no stock section ends the press.
    report::MapRegistry registry;
    // Interstate is added before import, the order in which the earlier test sees their events.
    registry.add(std::make_unique<maps::SqlMapSection>(maps::interstateReceiptMap()));
    registry.add(std::make_unique<maps::SqlMapSection>(maps::importReceiptMap()));
    report::RecordingPorts rec;
    auto ports = rec.ports();
    report::MapParams p = baseParams();
    // `ckMapaEstoque` is what turns the run into the stock mode; the earlier test ticks the same
    // two receipt maps without it and gets a warning for the empty one.
    p.ckMapaEstoque = p.ckMapaRecebimento = p.ckInterMapRec = p.ckImpMapRec = true;
    p.ckMapaVendas = p.ckEstadualMapaVendas = p.ckInternacionalMapaVendas = p.ckMapaProducao = true;
    p.numSIF = 201; // no import rows for this group
    EXPECT_TRUE(report::runDriver(p, registry, ports, report::OutputMode::Preview).produced.isEmpty());
    EXPECT_TRUE(rec.events.isEmpty()) << rec.events.join(", ").toStdString();
    // The rows are read after the driver has returned, so the section must leave its query open.
    // The reference belongs to the section held by `registry`.
    engine::RowSource &est = registry.find("recebimento-interestadual")->rows();
    int n = 0;
    for (est.first(); !est.eof(); est.next())
        ++n;
    EXPECT_EQ(n, 2); // kLower, kNoRec
    // The foreign item of group 201 is number 17, on receipt 14, which is still open, and the
    // defaults take closed receipts. The empty map must also have raised no warning, as checked
    // above.
    EXPECT_TRUE(registry.find("recebimento-importacao")->isEmpty());
}

// The interstate report laid out: landscape page, title, header check boxes,
// one line per row with the weights in the display format, and the total.
TEST_P(ReceiptQuery, InterstateReportLaidOut)
{
    ensureGuiApplication();
    auto registry = maps::makeMapRegistry();
    report::MapParams p = baseParams();
    p.ckMapaRecebimento = p.ckInterMapRec = true;
    p.ckImpMapRec = false;
    p.empresaTexto = report::empresaTexto(1, "Frigorífico Um");
    // Without purchases three lines remain: 10 for Toledo, 50 from receipt 2 and 5 from item 9 of
    // receipt 6. Their sum is the 65,000 looked for below.
    p.chkComp = false;
    report::MapSection *s = registry->find("recebimento-interestadual");
    const report::HeaderTexts texts = report::headerTexts(p);
    // The section is opened directly, without the driver, so that its report can be handed to the
    // layout engine.
    s->open(report::SectionContext{p, texts, {}});
    // The time of generation is a fixed value, so the document does not depend on the clock.
    const engine::Document doc = engine::generate(*s->report(), QDateTime(QDate(2026, 12, 2), QTime(9, 30)));
    ASSERT_EQ(doc.pageCount(), 1);
    // A4 turned to landscape, in millimetres.
    EXPECT_NEAR(doc.pageWidth, 297, 0.01);
    EXPECT_NEAR(doc.pageHeight, 210, 0.01);
    QStringList texts1;
    int checks = 0, ticked = 0;
    // Texts and check boxes are gathered apart from their positions; the test asks what is on the
    // page, not where.
    for (const engine::Primitive &pr : doc.pages[0].items) {
        if (pr.kind == engine::Primitive::Text)
            texts1 << pr.text;
        if (pr.kind == engine::Primitive::Check) {
            ++checks;
            ticked += pr.checked ? 1 : 0;
        }
    }
    // Six types and two states make eight boxes; five types and the closed state are ticked.
    EXPECT_EQ(checks, 8);
    EXPECT_EQ(ticked, 6);                           // every type but purchases, and "Encerrados"
    EXPECT_FALSE(texts1.contains("Foz do Iguaçu")); // a purchase
    // Weights appear with a decimal comma and three places, unlike the text of `rows`. The
    // literals go through `fromUtf8` because of the accented letters.
    for (const char *t : {"Mapa de Recebimento de Produtos e Matéria-Prima Interestadual",
                          " 01 - Frigorífico Um",
                          "01/11/2026 à 30/11/2026",
                          "Toledo",
                          "PR",
                          "Chapecó",
                          "SC",
                          "10,000",
                          "50,000",
                          "5,000",
                          "Miúdos não comestíveis",
                          "ESTABELECIMENTO",
                          "NÃO",
                          "SIM",
                          "333",
                          "222",
                          "65,000",
                          "TOTAL",
                          "Retorno de Armazenagem",
                          "DED063",
                          "Peso (Kg)"})
        EXPECT_TRUE(texts1.contains(QString::fromUtf8(t))) << t;
}

// Runs every `TEST_P` above once for each engine that `bothEngines` returns, with `engineName`
// supplying the suffix of the test names. The same expected lines thus hold for all of them,
// sorting of accents and empty values included.
INSTANTIATE_TEST_SUITE_P(Engines, ReceiptQuery, ded::test::bothEngines(), test::engineName);
