// Demo data of the production map: the plant's sales lines, material
// families, SIF groups, products, production lines and orders, and the demo
// month's production lots, product weighings and by-products (stock-ledger
// entries and produced quantities of order items) of company 1.
// Ids of this file start at 600 (reference) and 600000 (movements); the
// large plant's movements at 10,000,000.
#include "demo_production.h"

#include "db/Dialects.h"
#include "demo_parts.h"
#include "demo_sink.h"
#include "erp_db.h"

#include <string>
#include <vector>

namespace ded::erp {

namespace {

struct SifGroup {
    int id;        // id_inspecao_federal; inspection code = 5500 + id
    int categoria; // id_categoria_sif (reference data of demo.cpp)
    const char *descricao;
    int familia;       // material family 601 beef, 602 pork, 603 offal and by-products
    int linhaVenda;    // sales line
    int linhaProducao; // production line of its orders
    bool subproduto;   // moved by hand, yield calculated by hand
    bool comestivel;
};

// Fresh and frozen cuts are SIF groups of their own, as the plant files them.
std::vector<SifGroup> sifGroups()
{
    std::vector<SifGroup> out;
    const char *bovinos[] = {"Alcatra",
                             "Picanha",
                             "Contrafilé",
                             "Filé mignon",
                             "Maminha",
                             "Fraldinha",
                             "Costela",
                             "Acém",
                             "Paleta",
                             "Músculo",
                             "Cupim",
                             "Patinho",
                             "Coxão mole",
                             "Coxão duro",
                             "Lagarto",
                             "Carne moída",
                             "Cortes para exportação (Hilton)"};
    const char *suinos[] = {"Lombo",   "Pernil",   "Costela",    "Paleta", "Bisteca",
                            "Barriga", "Toucinho", "Copa lombo", "Filé",   "Carré"};
    int id = 601;
    static std::vector<std::string> texts; // the descriptions' storage
    texts.clear();
    for (const char *estado : {"resfriado", "congelado"}) {
        for (const char *c : bovinos) {
            texts.push_back(std::string(c) + " (bovino " + estado + ")");
            out.push_back({id++, 1, nullptr, 601, 601, 601, false, true});
        }
        for (const char *c : suinos) {
            texts.push_back(std::string(c) + " (suíno " + estado + ")");
            out.push_back({id++, 2, nullptr, 602, 602, 602, false, true});
        }
    }
    const char *miudos[] = {"Fígado bovino", "Coração bovino", "Língua bovina", "Rabo bovino",
                            "Rins bovinos",  "Bucho bovino",   "Mocotó"};
    for (const char *c : miudos) {
        texts.push_back(c);
        out.push_back({id++, 3, nullptr, 603, 603, 603, false, true});
    }
    const char *graxaria[] = {"Farinha de carne e ossos", "Sebo industrial", "Farinha de sangue", "Graxa branca"};
    for (const char *c : graxaria) {
        texts.push_back(c);
        out.push_back({id++, 4, nullptr, 603, 604, 603, true, false});
    }
    const char *envoltorios[] = {"Tripa bovina salgada", "Tripa suína calibrada", "Mucosa intestinal (heparina)",
                                 "Bexiga bovina"};
    for (const char *c : envoltorios) {
        texts.push_back(c);
        out.push_back({id++, 5, nullptr, 603, 604, 603, true, false});
    }
    for (size_t i = 0; i < out.size(); ++i)
        out[i].descricao = texts[i].c_str();
    return out;
}

const std::vector<SifGroup> &groups()
{
    static const std::vector<SifGroup> g = sifGroups();
    return g;
}

// One product per SIF group, id = group id (601...); material likewise.
int produtoDe(const SifGroup &g)
{
    return g.id;
}

void writeReferenceProducao(Sink &s)
{
    table(s, "kelmo_ven.linha", {"sequencial_linha", "codigo_linha", "descricao"},
          {{I(601), S("601"), S("Cortes Bovinos")},
           {I(602), S("602"), S("Cortes Suínos")},
           {I(603), S("603"), S("Miúdos")},
           {I(604), S("604"), S("Subprodutos e Envoltórios")}});
    table(s, "kelmo_mat.familia", {"codigo_familia", "nome"},
          {{I(601), S("Carnes Bovinas")}, {I(602), S("Carnes Suínas")}, {I(603), S("Miúdos e Subprodutos")}});
    table(s, "kelmo_mat.grupo", {"codigo_familia", "codigo_grupo", "nome"},
          {{I(601), I(1), S("Resfriados")},
           {I(601), I(2), S("Congelados")},
           {I(602), I(1), S("Resfriados")},
           {I(602), I(2), S("Congelados")},
           {I(603), I(1), S("Miúdos")},
           {I(603), I(2), S("Subprodutos")}});
    table(s, "kelmo_pcp.grupo", {"codigo_grupo", "descricao", "apuracao_rendimento"},
          {{I(601), S("Produção com etiqueta"), null}, {I(602), S("Rendimento apurado à mão"), S("M")}});
    table(s, "kelmo_pcp.familia", {"codigo_familia", "descricao", "ativo"},
          {{I(601), S("Desossa Bovina"), I(1)},
           {I(602), S("Desossa Suína"), I(1)},
           {I(603), S("Miúdos e Triparia"), I(1)}});
    table(s, "kelmo_pcp.linha_producao", {"id_linha_producao", "codigo_empresa", "descricao", "tipo_processo"},
          {{I(601), I(1), S("Desossa Bovina"), S("P")},
           {I(602), I(1), S("Desossa Suína"), S("P")},
           {I(603), I(1), S("Miúdos e Triparia"), S("P")}});
    std::vector<Row> grants;
    for (const char *u : {"KELMO", "POSTGRES"})
        for (int l : {601, 602, 603})
            grants.push_back({S(u), I(l)});
    grants.push_back({S("OPERADOR"), I(601)});
    table(s, "kelmo_pcp.usuario_linha_producao", {"usuario", "id_linha_producao"}, grants);
    table(s, "kelmo_pcp.local_producao", {"id_local_producao", "codigo_empresa", "descricao"},
          {{I(601), I(1), S("Câmara Fria 1")},
           {I(602), I(1), S("Câmara Fria 2")},
           {I(603), I(1), S("Túnel de Congelamento")}});
    table(s, "kelmo_pcp.parametro_lote", {"codigo_empresa", "numero_lote", "descricao", "sobra_producao"},
          {{I(1), I(601), S("Produção normal"), I(0)},
           {I(1), I(602), S("Sobra de produção"), I(1)},
           {I(1), I(603), S("Reprocesso"), I(0)}});
    table(s, "kelmo_pcp.processo", {"id_processo", "descricao"}, {{I(601), S("Desossa")}, {I(602), S("Triparia")}});

    std::vector<Row> insp, mat, prod;
    for (const SifGroup &g : groups()) {
        insp.push_back({I(g.id), I(5500 + g.id), S(g.descricao)});
        const bool congelado = std::string(g.descricao).find("congelado") != std::string::npos;
        mat.push_back({I(g.id), S(g.descricao), I(g.familia), I(g.subproduto || congelado ? 2 : 1)});
        prod.push_back({I(produtoDe(g)), S(std::to_string(60000 + g.id)), I(g.id), S(g.descricao), I(g.linhaVenda),
                        I(g.subproduto ? 602 : 601), I(g.id), I(g.categoria), I(g.comestivel ? 1 : 0),
                        S(g.subproduto ? "SUB" : (g.categoria == 3 ? "MIU" : "PA")), g.subproduto ? S("M") : null});
    }
    table(s, "kelmo_pec.inspecao_federal", {"id_inspecao_federal", "codigo_inspecao", "descricao"}, insp);
    table(s, "kelmo_mat.material", {"codigo_material", "descricao", "codigo_familia", "codigo_grupo"}, mat);
    table(s, "kelmo_ven.produto",
          {"sequencial_produto", "codigo_produto", "codigo_material", "descricao", "sequencial_linha",
           "codigo_grupo_pcp", "id_inspecao_federal", "id_categoria_sif", "comestivel", "tipo_classificacao",
           "movimentacao_producao"},
          prod);
}

const std::vector<std::string> kLotCols = {"id_lote_entrada",
                                           "codigo_empresa",
                                           "sequencial_produto",
                                           "numero_lote",
                                           "id_tabela_pcp",
                                           "id_item_tabela_pcp",
                                           "id_local_producao",
                                           "numero_caixa",
                                           "especie_movimento",
                                           "producao",
                                           "item_pedido_lote_armazenagem",
                                           "data_producao",
                                           "data_etiqueta",
                                           "data_cancelamento",
                                           "peso"};
const std::vector<std::string> kWeighingCols = {"id_pesagem_produto", "codigo_empresa", "sequencial_produto",
                                                "id_linha_producao",  "numero_lote",    "data_movimento",
                                                "data_estorno",       "peso",           "codigo_familia"};
const std::vector<std::string> kOrderCols = {"id_tabela_pcp",     "codigo_empresa", "descricao",
                                             "id_linha_producao", "codigo_familia", "id_processo",
                                             "operacao",          "origem",         "data_programacao"};
const std::vector<std::string> kItemCols = {"id_item_tabela_pcp",  "id_tabela_pcp",  "codigo_empresa",
                                            "sequencial_produto",  "id_ordem_venda", "quantidade_programada",
                                            "quantidade_produzida"};

// Production orders: one a day per production line, id = base + day * 10 + line (1..3).
int orderId(int base, int day, int linha)
{
    return base + day * 10 + (linha - 600);
}

// The demo month: every day a few lots and weighings of most SIF groups, so
// the map prints every group of the plant; leftover lots; lots cancelled
// after their day, on their day (out) and on their day with a deboning
// weighing (in); reversed weighings; by-products from the stock ledger and
// from order items, some of pairs that also have lots (not counted).
void writeMonth(Sink &s)
{
    const int base = 600000;
    Rng rng(6007);
    const auto &g = groups();
    std::vector<Row> orders, items, lots, weighings, desossa, ledger, ccp;
    int itemId = base, lotId = base, wId = base, ledgerId = base;
    for (int day = 0; day < 30; ++day) {
        const DateTime d = kMonth.plusDays(day);
        for (int linha : {601, 602, 603}) {
            const int op = orderId(base, day, linha);
            orders.push_back({I(op), I(1), S("OP " + std::to_string(op)), I(linha), I(linha),
                              I(linha == 603 ? 602 : 601), S("P"), linha == 603 ? S("B") : null, S(d.text())});
        }
        for (const SifGroup &sg : g) {
            if (sg.subproduto)
                continue;
            if (rng.next() % 3 == 0) // not every group every day
                continue;
            const int op = orderId(base, day, sg.linhaProducao);
            items.push_back({I(itemId), I(op), I(1), I(produtoDe(sg)), null, D(0), D(0)});
            const int lotes = 1 + static_cast<int>(rng.next() % 2);
            for (int k = 0; k < lotes; ++k) {
                const bool sobra = rng.next() % 8 == 0;
                const DateTime etiqueta = d.plusDays(-static_cast<int>(rng.next() % 2));
                lots.push_back({I(lotId), I(1), I(produtoDe(sg)), I(sobra ? 602 : 601), I(op), I(itemId),
                                I(601 + static_cast<int>(rng.next() % 3)), I(lotId), S("PRD"), I(1), null, S(d.text()),
                                S(DateTime{etiqueta.y, etiqueta.m, etiqueta.d, 6, 30}.text()), null,
                                D(rng.kg(300, 900))});
                ++lotId;
            }
            const int pesagens = 2 + static_cast<int>(rng.next() % 3);
            for (int k = 0; k < pesagens; ++k) {
                const DateTime at{d.y, d.m, d.d, 7 + k, static_cast<int>(rng.next() % 60)};
                const bool estornada = rng.next() % 15 == 0;
                weighings.push_back({I(wId++), I(1), I(produtoDe(sg)), I(sg.linhaProducao),
                                     I(rng.next() % 6 == 0 ? 602 : 601), S(at.text()),
                                     estornada ? S(DateTime{d.y, d.m, d.d, 18}.text()) : null, D(rng.kg(15, 30)),
                                     I(sg.linhaProducao)});
            }
            ++itemId;
        }
        // by-products: stock-ledger entries of every by-product group (a third
        // of them made for the day's offal order), and produced quantities
        const int opMiudos = orderId(base, day, 603);
        for (const SifGroup &sg : g) {
            if (!sg.subproduto)
                continue;
            const double qt = rng.kg(80, 400);
            ledger.push_back({I(ledgerId), I(1), I(sg.id), S("E"), S("PRD"), S(d.text()), D(qt)});
            if (ledgerId % 3 == 0)
                ccp.push_back({I(ledgerId), I(produtoDe(sg)), I(ledgerId), I(opMiudos), S("PRD"), S(d.text()), D(qt)});
            ++ledgerId;
            items.push_back({I(itemId++), I(opMiudos), I(1), I(produtoDe(sg)), null, D(qt), D(rng.kg(70, 380))});
        }
    }
    // lots cancelled: the day after (counts), on the day (does not), on the
    // day with a deboning weighing (counts)
    const SifGroup &picanha = g[1];
    const int op = orderId(base, 9, 601);
    items.push_back({I(itemId), I(op), I(1), I(produtoDe(picanha)), null, D(0), D(0)});
    for (int k = 0; k < 3; ++k) {
        const DateTime d = kMonth.plusDays(9);
        const DateTime cancel = k == 0 ? d.plusDays(1) : DateTime{d.y, d.m, d.d, 17};
        lots.push_back({I(lotId), I(1), I(produtoDe(picanha)), I(601), I(op), I(itemId), I(601), I(lotId), S("PRD"),
                        I(1), null, S(d.text()), S(d.text()), S(cancel.text()), D(450 + k)});
        if (k == 2)
            desossa.push_back({I(lotId), I(lotId), S(DateTime{d.y, d.m, d.d, 14}.text()), D(452)});
        ++lotId;
    }
    // offal that also has lots: its ledger entries and order items do not count
    const SifGroup &figado = g[54];
    ledger.push_back({I(ledgerId), I(1), I(figado.id), S("E"), S("PRD"), S(kMonth.plusDays(4).text()), D(999)});
    ccp.push_back({I(ledgerId), I(produtoDe(figado)), I(ledgerId), I(orderId(base, 4, 603)), S("PRD"),
                   S(kMonth.plusDays(4).text()), D(999)});

    table(s, "kelmo_pcp.tabela_pcp", kOrderCols, orders);
    table(s, "kelmo_pcp.item_tabela_pcp", kItemCols, items);
    table(s, "kelmo_pcp.lote_entrada", kLotCols, lots);
    table(s, "kelmo_pec.pesagem_desossa", {"id_pesagem_desossa", "id_lote_entrada", "data", "peso"}, desossa);
    table(s, "kelmo_pcp.pesagem_produto", kWeighingCols, weighings);
    table(s, "kelmo_mat.conta_corrente_estoque",
          {"sequencial_material", "codigo_empresa", "codigo_material", "operacao", "tipo_movimento", "data_saldo",
           "quantidade"},
          ledger);
    table(s, "kelmo_ven.conta_corrente_produto",
          {"id_conta_corrente_produto", "sequencial_produto", "conta_corrente_estoque", "id_tabela_pcp",
           "tipo_movimento", "data_saldo", "quantidade"},
          ccp);
}

// A large plant: `days` days ending on 2026-11-30, `productionLotsPerDay`
// lots and `weighingsPerDay` weighings a day of company 1, spread over the
// cut groups; a few by-product ledger entries a day.
void writeBulk(Sink &s, const DemoSize &size)
{
    if (size.days <= 0 || (size.productionLotsPerDay <= 0 && size.weighingsPerDay <= 0))
        return;
    const int base = 10000000;
    const DateTime first = DateTime{2026, 11, 30}.plusDays(1 - size.days);
    std::vector<const SifGroup *> cortes, subprodutos;
    for (const SifGroup &g : groups())
        (g.subproduto ? subprodutos : cortes).push_back(&g);
    Rng rng(104729);

    std::vector<Row> orders;
    for (int day = 0; day < size.days; ++day)
        for (int linha : {601, 602, 603})
            orders.push_back({I(orderId(base, day, linha)), I(1), null, I(linha), I(linha), I(601), S("P"), null,
                              S(first.plusDays(day).text())});
    table(s, "kelmo_pcp.tabela_pcp", kOrderCols, orders);

    // one item per order and cut group, written as lots need them
    s.begin("kelmo_pcp.item_tabela_pcp", kItemCols);
    Row item(7);
    for (int day = 0; day < size.days; ++day)
        for (size_t c = 0; c < cortes.size(); ++c) {
            item[0] = I(base + day * 100 + static_cast<int>(c));
            item[1] = I(orderId(base, day, cortes[c]->linhaProducao));
            item[2] = I(1);
            item[3] = I(produtoDe(*cortes[c]));
            item[4] = null;
            item[5] = D(0);
            item[6] = D(0);
            s.row(item);
        }
    s.end();

    s.begin("kelmo_pcp.lote_entrada", kLotCols);
    Row lot(kLotCols.size());
    std::int64_t lotId = base;
    for (int day = 0; day < size.days; ++day) {
        const std::string d = first.plusDays(day).text();
        for (int k = 0; k < size.productionLotsPerDay; ++k) {
            const size_t c = rng.next() % cortes.size();
            lot = {I(lotId),
                   I(1),
                   I(produtoDe(*cortes[c])),
                   I(rng.next() % 8 == 0 ? 602 : 601),
                   I(orderId(base, day, cortes[c]->linhaProducao)),
                   I(base + day * 100 + static_cast<int>(c)),
                   I(601 + static_cast<int>(rng.next() % 3)),
                   I(lotId),
                   S("PRD"),
                   I(1),
                   null,
                   S(d),
                   S(d),
                   null,
                   D(rng.kg(300, 900))};
            s.row(lot);
            ++lotId;
        }
    }
    s.end();

    s.begin("kelmo_pcp.pesagem_produto", kWeighingCols);
    Row w(kWeighingCols.size());
    std::int64_t wId = base;
    for (int day = 0; day < size.days; ++day) {
        const DateTime d = first.plusDays(day);
        for (int k = 0; k < size.weighingsPerDay; ++k) {
            const SifGroup &sg = *cortes[rng.next() % cortes.size()];
            const int secs = static_cast<int>(rng.next() % 57600); // 05:00 to 21:00
            w = {I(wId++),
                 I(1),
                 I(produtoDe(sg)),
                 I(sg.linhaProducao),
                 I(rng.next() % 6 == 0 ? 602 : 601),
                 S(DateTime{d.y, d.m, d.d, 5 + secs / 3600, (secs / 60) % 60, secs % 60}.text()),
                 rng.next() % 50 == 0 ? S(DateTime{d.y, d.m, d.d, 22}.text()) : null,
                 D(rng.kg(15, 30)),
                 I(sg.linhaProducao)};
            s.row(w);
        }
    }
    s.end();

    s.begin("kelmo_mat.conta_corrente_estoque", {"sequencial_material", "codigo_empresa", "codigo_material", "operacao",
                                                 "tipo_movimento", "data_saldo", "quantidade"});
    std::int64_t ledgerId = base;
    for (int day = 0; day < size.days; ++day)
        for (const SifGroup *sg : subprodutos)
            s.row(
                {I(ledgerId++), I(1), I(sg->id), S("E"), S("PRD"), S(first.plusDays(day).text()), D(rng.kg(80, 400))});
    s.end();
}

// The production map sums a period's weighings per day: an index that keeps
// them by their day (and then by the other columns the map groups on and
// reads) lets an engine add a day up as it walks the index, instead of
// sorting a year of weighings. The day is an expression of the engine's own
// (the {day()} escape of the map's statement), so the index cannot stand in
// the schema text written once for both engines; it is built here, after the
// rows, and before the statistics are gathered.
void createWeighingDayIndex(Sink &s)
{
    const bool pg = dynamic_cast<PgSink *>(&s) != nullptr;
    const db::SqliteDialect sqlite;
    const db::PgDialect postgres;
    const db::Dialect &dialect = pg ? static_cast<const db::Dialect &>(postgres) : sqlite;
    const std::string columns = dialect.truncDay(QStringLiteral("data_movimento")).toStdString() +
                                ", sequencial_produto, id_linha_producao, numero_lote, codigo_empresa, codigo_familia,"
                                " data_movimento, data_estorno, peso";
    s.exec(pg ? "CREATE INDEX ix_pesagem_produto_dia ON kelmo_pcp.pesagem_produto (" + columns + ")"
              : "CREATE INDEX kelmo_pcp.ix_pesagem_produto_dia ON pesagem_produto (" + columns + ")");
}

} // namespace

void writeProduction(Sink &s, const DemoSize &size)
{
    writeReferenceProducao(s);
    writeMonth(s);
    writeBulk(s, size);
    createWeighingDayIndex(s);
}

} // namespace ded::erp
