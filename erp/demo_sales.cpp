// Sales of the demo: products with their inspection records and SIF
// categories, domestic and foreign customers, invoiced and open orders of
// November 2026, container exports with their invoices and sales orders, and
// returns. Ids start at 5000 (reference rows) and 50000 (movements) to stay
// clear of the other maps' data; the bulk year starts at 5,000,000.
#include "demo_sales.h"

#include <array>

namespace ded::erp {

namespace {

// ------------------------------------------------------------ reference

struct Inspecao {
    int id, codigo;
    const char *descricao;
};

// Inspection records of the products sold (the reference data has 1-5).
const Inspecao kInspecoes[] = {
    {501, 1011, "Cortes bovinos desossados resfriados"},
    {502, 1012, "Cortes bovinos desossados congelados"},
    {503, 1013, "Carne bovina moída congelada"},
    {504, 1021, "Cortes suínos congelados"},
    {505, 1022, "Costela suína resfriada"},
    {506, 1023, "Pernil suíno com osso, congelado"},
    {507, 2011, "Fígado bovino congelado"},
    {508, 2012, "Língua bovina congelada"},
    {509, 2013, "Coração bovino congelado"},
    {510, 2014, "Rim bovino congelado"},
    {511, 2021, "Bucho bovino cozido e branqueado"},
    {512, 3011, "Sebo bovino industrial"},
    {513, 3012, "Farinha de carne e ossos"},
    {514, 3013, "Couro bovino salgado"},
    {515, 4011, "Tripa bovina salgada em salmoura"},
    {516, 4012, "Tripa suína salgada"},
    {517, 1031, "Charque e carne salgada curada"},
    {518, 1032, "Hambúrguer bovino congelado"},
    {519, 1033, "Linguiça toscana suína resfriada"},
    {520, 1034, "Mortadela e embutidos cozidos"},
};

struct Produto {
    int id;
    const char *descricao;
    int inspecao;  // id_inspecao_federal (0: none)
    int categoria; // id_categoria_sif (0: none)
    int comestivel;
    int minKg, maxKg; // weight of an order item
};

// Categories 1-5 come with the reference data; 51 and 52 are added here.
const Produto kProdutos[] = {
    {5001, "Contrafilé bovino resfriado", 501, 1, 1, 300, 1800},
    {5002, "Picanha bovina resfriada", 501, 1, 1, 100, 900},
    {5003, "Alcatra bovina congelada", 502, 1, 1, 500, 4000},
    {5004, "Acém bovino congelado", 502, 1, 1, 800, 6000},
    {5005, "Carne moída bovina 1 kg", 503, 1, 1, 200, 1500},
    {5006, "Aparas bovinas para graxaria", 502, 1, 0, 300, 2000},
    {5007, "Lombo suíno congelado", 504, 2, 1, 300, 2500},
    {5008, "Costela suína resfriada", 505, 2, 1, 200, 1600},
    {5009, "Pernil suíno com osso", 506, 2, 1, 600, 5000},
    {5010, "Fígado bovino congelado", 507, 3, 1, 100, 1200},
    {5011, "Língua bovina congelada", 508, 3, 1, 50, 600},
    {5012, "Coração bovino congelado", 509, 3, 1, 80, 700},
    {5013, "Rim bovino congelado", 510, 3, 1, 40, 400},
    {5014, "Bucho bovino cozido", 511, 3, 1, 100, 900},
    {5015, "Sebo bovino industrial", 512, 4, 0, 1000, 9000},
    {5016, "Farinha de carne e ossos 45%", 513, 4, 0, 2000, 12000},
    {5017, "Couro bovino salgado", 514, 52, 0, 1500, 8000},
    {5018, "Tripa bovina salgada", 515, 5, 1, 50, 500},
    {5019, "Tripa suína salgada", 516, 5, 1, 40, 400},
    {5020, "Charque bovino 500 g", 517, 51, 1, 200, 1500},
    {5021, "Hambúrguer bovino 56 g", 518, 51, 1, 150, 1200},
    {5022, "Linguiça toscana 5 kg", 519, 51, 1, 100, 1000},
    {5023, "Mortadela tradicional 5 kg", 520, 51, 1, 100, 900},
    {5024, "Miúdos para ração animal", 507, 3, 0, 200, 1500},
    {5025, "Cortes bovinos do estoque de referência", 1, 1, 1, 300, 2500},
    {5026, "Carcaça suína resfriada", 2, 2, 1, 1000, 6000},
    // sold, but never on a map: no inspection record, or no SIF category
    {5027, "Embalagem retornável (pallet)", 0, 0, 0, 20, 80},
    {5028, "Kit churrasco sem registro", 0, 1, 1, 10, 60},
};
constexpr int kMapped = 26; // the first 26 products have record and category

struct Cliente {
    int id;
    const char *nome;
    const char *cidade;
    const char *uf; // entity's state ("EX" abroad)
    int pais;       // entity's country
    const char *ufCliente;
};

const Cliente kClientes[] = {
    {5001, "Supermercados Catarinense Ltda", "Florianópolis", "SC", 1058, "SC"},
    {5002, "Açougue Bom Preço de Joinville", "Joinville", "SC", 1058, "SC"},
    {5003, "Rede Paranaense de Supermercados S.A.", "Curitiba", "PR", 1058, "PR"},
    {5004, "Distribuidora de Alimentos Maringá Ltda", "Maringá", "PR", 1058, "PR"},
    {5005, "Comercial Gaúcha de Carnes Ltda", "Porto Alegre", "RS", 1058, "RS"},
    {5006, "Churrascaria Tchê Ltda", "Caxias do Sul", "RS", 1058, "RS"},
    {5007, "Atacadão São Paulo Alimentos S.A.", "São Paulo", "SP", 1058, "SP"},
    {5008, "Empório Paulista de Frios Ltda", "Campinas", "SP", 1058, "SP"},
    {5009, "Frigorífico Distribuidor Ribeirão Ltda", "Ribeirão Preto", "SP", 1058, "SP"},
    {5010, "Mercado Pantaneiro Ltda", "Campo Grande", "MS", 1058, "MS"},
    {5011, "Casa de Carnes Goiânia Ltda", "Goiânia", "GO", 1058, "GO"},
    {5012, "Indústria de Rações Cerrado Ltda", "Anápolis", "GO", 1058, "GO"},
    // abroad: shipped in containers, returns subtract by the entity's country
    {5020, "American Beef Imports Inc.", "Miami", "EX", 2496, "EX"},
    {5021, "Beijing Hongda Food Trading Co.", "Pequim", "EX", 1600, "EX"},
    {5022, "Tokyo Meat Trading Co.", "Tóquio", "EX", 3999, "EX"},
    {5023, "Miratorg Import LLC", "Moscou", "EX", 6769, "EX"},
    {5024, "Hong Kong Frozen Food Ltd.", "Hong Kong", "EX", 3514, "EX"},
    {5025, "Distribuidora Andina de Carnes S.A.", "Santiago", "EX", 1589, "EX"},
    {5026, "Cairo Halal Meat Co.", "Cairo", "EX", 2402, "EX"},
    {5027, "Al Marai Foodstuff Trading LLC", "Dubai", "EX", 2445, "EX"},
    {5028, "Riyadh Meat Company", "Riade", "EX", 531, "EX"},
    {5029, "Singapore Cold Storage Pte. Ltd.", "Singapura", "EX", 7412, "EX"},
};
constexpr int kDomestic = 12;

void writeSalesReference(Sink &s)
{
    table(s, "kelmo_fis.pais", {"id_pais", "descricao", "sigla"},
          {{I(3514), S("Hong Kong"), S("HK")},
           {I(1589), S("Chile"), S("CL")},
           {I(2402), S("Egito"), S("EG")},
           {I(2445), S("Emirados Árabes Unidos"), S("AE")},
           {I(531), S("Arábia Saudita"), S("SA")},
           {I(7412), S("Singapura"), S("SG")}});

    std::vector<Row> insp;
    for (const Inspecao &i : kInspecoes)
        insp.push_back({I(i.id), I(i.codigo), S(i.descricao)});
    table(s, "kelmo_pec.inspecao_federal", {"id_inspecao_federal", "codigo_inspecao", "descricao"}, insp);
    table(s, "kelmo_ven.categoria_sif", {"id_categoria_sif", "descricao"},
          {{I(51), S("Produtos cárneos industrializados")}, {I(52), S("Couros e peles")}});

    std::vector<Row> prod;
    for (const Produto &p : kProdutos)
        prod.push_back({I(p.id), S("P" + std::to_string(p.id)), S(p.descricao),
                        p.inspecao ? I(p.inspecao) : Value(null), p.categoria ? I(p.categoria) : Value(null),
                        I(p.comestivel)});
    table(
        s, "kelmo_ven.produto",
        {"sequencial_produto", "codigo_produto", "descricao", "id_inspecao_federal", "id_categoria_sif", "comestivel"},
        prod);

    std::vector<Row> ent, cli;
    for (const Cliente &c : kClientes) {
        ent.push_back({I(c.id), S(c.nome), S(c.cidade), S(c.uf), I(c.pais)});
        cli.push_back({I(c.id), I(c.id), S(c.nome), S(c.ufCliente)});
    }
    table(s, "kelmo_ven.entidade", {"id_entidade", "nome", "cidade", "uf", "id_pais"}, ent);
    table(s, "kelmo_fin.cliente", {"codigo_cliente", "id_entidade", "nome", "uf"}, cli);

    // operation "R": container orders that stay in the country (interstate map)
    table(s, "kelmo_ven.categoria_pedido", {"sequencial_categoria_pedido", "descricao", "operacao"},
          {{I(1), S("Venda Mercado Interno"), S("V")},
           {I(2), S("Exportação Direta"), S("E")},
           {I(3), S("Venda Interna em Contêiner (Remessa)"), S("R")},
           {I(4), S("Bonificação"), S("B")}});
}

// ------------------------------------------------------------ movements

// Rows of the movement tables, written in the order their keys need.
struct SalesRows {
    std::vector<Row> pedido, item, ordemVenda, invoice, container, nota, bo, lote, itemLote;

    void write(Sink &s) const
    {
        table(s, "kelmo_ven.pedido",
              {"sequencial_pedido", "codigo_empresa", "codigo_cliente", "sequencial_categoria_pedido", "situacao",
               "origem", "data_pedido", "data_faturamento"},
              pedido);
        table(s, "kelmo_ven.item_pedido",
              {"sequencial_item_pedido", "sequencial_pedido", "sequencial_produto", "quantidade", "quantidade_peso"},
              item);
        table(s, "kelmo_ven.ordem_venda", {"id_ordem_venda", "codigo_empresa", "pais_destino"}, ordemVenda);
        table(s, "kelmo_ven.invoice", {"id_invoice", "id_ordem_venda", "numero_invoice"}, invoice);
        table(s, "kelmo_ven.container", {"id_container", "sequencial_pedido", "id_invoice", "numero_container"},
              container);
        table(s, "kelmo_mat.nota_entrada", {"sequencial_nota_entrada", "codigo_empresa", "numero_nota", "data_entrada"},
              nota);
        table(s, "kelmo_ven.boletim_ocorrencia_dev",
              {"id_boletim_ocorrencia_dev", "sequencial_nota_entrada", "sequencial_pedido", "codigo_cliente"}, bo);
        table(s, "kelmo_ven.lote_devolucao", {"id_lote_devolucao", "id_boletim_ocorrencia_dev"}, lote);
        table(s, "kelmo_ven.item_lote_devolucao",
              {"id_item_lote_devolucao", "id_lote_devolucao", "sequencial_produto", "peso"}, itemLote);
    }
};

// Ids of one generator run.
struct SalesIds {
    std::int64_t pedido, item, ordem, invoice, container, nota, bo, lote, itemLote;
    explicit SalesIds(std::int64_t base)
        : pedido(base), item(base), ordem(base), invoice(base), container(base), nota(base), bo(base), lote(base),
          itemLote(base)
    {
    }
};

// One order with its items; returns its id.
std::int64_t addOrder(SalesRows &r, SalesIds &ids, Rng &rng, int empresa, int cliente, int categoria,
                      const char *situacao, const char *origem, const DateTime &faturamento,
                      const std::vector<int> &produtos)
{
    const std::int64_t id = ids.pedido++;
    r.pedido.push_back({I(id), I(empresa), I(cliente), categoria ? I(categoria) : Value(null), S(situacao),
                        origem ? S(origem) : Value(null), S(faturamento.plusDays(-2).text()), S(faturamento.text())});
    for (int pi : produtos) {
        const Produto &p = kProdutos[pi];
        const double kg = rng.kg(p.minKg, p.maxKg);
        r.item.push_back({I(ids.item++), I(id), I(p.id), I(static_cast<std::int64_t>(kg / 20) + 1), D(kg)});
    }
    return id;
}

// A container export: sales order to `pais`, its invoice, and `containers`
// containers naming the order.
void ship(SalesRows &r, SalesIds &ids, std::int64_t pedido, int empresa, int pais, int containers = 1)
{
    const std::int64_t ov = ids.ordem++, inv = ids.invoice++;
    r.ordemVenda.push_back({I(ov), I(empresa), I(pais)});
    r.invoice.push_back({I(inv), I(ov), S("INV-" + std::to_string(inv))});
    for (int i = 0; i < containers; ++i) {
        const std::int64_t c = ids.container++;
        r.container.push_back({I(c), I(pedido), I(inv), S("MSKU" + std::to_string(7000000 + c % 1000000))});
    }
}

// A return of `kg` of product index `produto` of an order, entered on `entrada`.
void giveBack(SalesRows &r, SalesIds &ids, int empresa, std::int64_t pedido, int cliente, const DateTime &entrada,
              int produto, double kg)
{
    const std::int64_t n = ids.nota++, bo = ids.bo++, ld = ids.lote++;
    r.nota.push_back({I(n), I(empresa), I(n % 1000000), S(entrada.text())});
    r.bo.push_back({I(bo), I(n), I(pedido), I(cliente)});
    r.lote.push_back({I(ld), I(bo)});
    r.itemLote.push_back({I(ids.itemLote++), I(ld), I(kProdutos[produto].id), D(kg)});
}

// Index in kProdutos of a product id.
int prod(int id)
{
    return id - 5001;
}

// November 2026 of companies 1 to 4, each case of the sales maps present.
void writeSalesFixed(Sink &s)
{
    SalesRows r;
    SalesIds ids(50000);
    Rng rng(20261130);
    const int foreignCount = static_cast<int>(std::size(kClientes)) - kDomestic;
    struct Placed {
        std::int64_t id;
        int cliente;
    };
    std::vector<Placed> domestic, exports;

    for (int day = 1; day <= 30; ++day) {
        const DateTime date = kMonth.plusDays(day - 1);
        // domestic invoiced orders, 3 to 6 products each
        for (int k = 0; k < 6; ++k) {
            const Cliente &c = kClientes[(day * 7 + k * 5) % kDomestic];
            std::vector<int> items;
            const int n = 3 + static_cast<int>(rng.next() % 4);
            for (int i = 0; i < n; ++i)
                items.push_back(static_cast<int>(rng.next() % kMapped));
            domestic.push_back({addOrder(r, ids, rng, 1, c.id, 1, "F", nullptr, date, items), c.id});
        }
        // two exports in containers a day; every sixth day one of them
        // travels in two containers (its items count twice)
        for (int k = 0; k < 2; ++k) {
            const Cliente &c = kClientes[kDomestic + (day * 3 + k) % foreignCount];
            std::vector<int> items;
            for (int i = 0; i < 5; ++i)
                items.push_back(static_cast<int>(rng.next() % kMapped));
            const std::int64_t id = addOrder(r, ids, rng, 1, c.id, 2, "F", nullptr, date, items);
            ship(r, ids, id, 1, c.pais, day % 6 == 1 && k == 0 ? 2 : 1);
            exports.push_back({id, c.id});
        }
    }

    // open orders (situation "A") and a cancelled one: never on the maps
    addOrder(r, ids, rng, 1, 5007, 1, "A", nullptr, kMonth.plusDays(9), {prod(5003), prod(5004)});
    addOrder(r, ids, rng, 1, 5022, 2, "C", nullptr, kMonth.plusDays(12), {prod(5003)});
    // orders of origin "R" subtract on the interstate map
    addOrder(r, ids, rng, 1, 5003, 1, "F", "R", kMonth.plusDays(4), {prod(5001), prod(5007)});
    addOrder(r, ids, rng, 1, 5010, 1, "F", "R", kMonth.plusDays(15), {prod(5010)});
    // a domestic sale in a container under a category of operation "R":
    // interstate map, not international
    {
        const std::int64_t id =
            addOrder(r, ids, rng, 1, 5011, 3, "F", nullptr, kMonth.plusDays(7), {prod(5003), prod(5009)});
        ship(r, ids, id, 1, 1058);
    }
    // a container order of origin "R" under a category of operation "R":
    // subtracted on the interstate map, added on the international map
    {
        const std::int64_t id = addOrder(r, ids, rng, 1, 5005, 3, "F", "R", kMonth.plusDays(18), {prod(5004)});
        ship(r, ids, id, 1, 3999);
    }
    // an export of origin "R" under the export category: international map only
    {
        const std::int64_t id = addOrder(r, ids, rng, 1, 5023, 2, "F", "R", kMonth.plusDays(21), {prod(5009)});
        ship(r, ids, id, 1, 6769);
    }
    // a foreign customer's order without container: interstate map, state "EX"
    addOrder(r, ids, rng, 1, 5025, 1, "F", nullptr, kMonth.plusDays(10), {prod(5021), prod(5022)});
    // an invoice on the final day late in the evening
    addOrder(r, ids, rng, 1, 5012, 1, "F", nullptr, DateTime{2026, 11, 30, 22, 45}, {prod(5016), prod(5015)});
    // the day after the month, and the last day of the month before
    addOrder(r, ids, rng, 1, 5007, 1, "F", nullptr, DateTime{2026, 12, 1}, {prod(5001)});
    const std::int64_t october =
        addOrder(r, ids, rng, 1, 5005, 1, "F", nullptr, DateTime{2026, 10, 31, 18}, {prod(5014)});
    // products without inspection record or SIF category
    addOrder(r, ids, rng, 1, 5008, 1, "F", nullptr, kMonth.plusDays(3), {prod(5027), prod(5028)});

    // a sale of one day, returned beyond its weight (the day counts 0)
    const std::int64_t small = addOrder(r, ids, rng, 1, 5006, 1, "F", nullptr, kMonth.plusDays(5), {prod(5019)});
    giveBack(r, ids, 1, small, 5006, kMonth.plusDays(12), prod(5019), 2000);
    // ordinary returns in the month, and one entered after it
    giveBack(r, ids, 1, domestic[0].id, domestic[0].cliente, kMonth.plusDays(8), 0, 120.5);
    giveBack(r, ids, 1, domestic[10].id, domestic[10].cliente, kMonth.plusDays(20), 1, 75.25);
    giveBack(r, ids, 1, domestic[30].id, domestic[30].cliente, DateTime{2026, 12, 3}, 2, 50);
    // a return in the month of an October order (a day row before the month)
    giveBack(r, ids, 1, october, 5005, kMonth.plusDays(2), prod(5014), 30);
    // a foreign customer's return of an export of the month (after the month)
    giveBack(r, ids, 1, exports[0].id, exports[0].cliente, DateTime{2026, 12, 10}, 0, 500);
    giveBack(r, ids, 1, exports[3].id, exports[3].cliente, kMonth.plusDays(25), 3, 80);

    // companies 2 to 4: company 2 is not granted to OPERADOR, company 3 has
    // no SIF number (its exports print no origin)
    for (int empresa = 2; empresa <= 4; ++empresa)
        for (int day = 2; day <= 30; day += 7) {
            const DateTime date = kMonth.plusDays(day - 1);
            addOrder(r, ids, rng, empresa, kClientes[(day + empresa) % kDomestic].id, 1, "F", nullptr, date,
                     {prod(5001), prod(5010), prod(5015)});
            const Cliente &c = kClientes[kDomestic + (day + empresa) % foreignCount];
            const std::int64_t id =
                addOrder(r, ids, rng, empresa, c.id, 2, "F", nullptr, date, {prod(5003), prod(5007)});
            ship(r, ids, id, empresa, c.pais);
        }
    r.write(s);
}

// A large plant's year: `days` days ending on 2026-11-30, `itemsPerDay`
// invoiced items a day of company 1 in orders of 5 items, over 300
// customers in 20 states and 10 countries. About one order in ten is an
// export in a container, one in thirty a domestic container order of
// operation "R", one in fifty of origin "R"; one order in a hundred has a
// return entered a few days later.
void writeSalesBulk(Sink &s, const DemoSize &size)
{
    if (size.salesDays <= 0 || size.salesItemsPerDay <= 0)
        return;
    static const std::array<const char *, 20> states = {"SC", "PR", "RS", "SP", "MS", "GO", "MG", "RJ", "BA", "PE",
                                                        "CE", "PA", "AM", "MT", "DF", "ES", "PB", "RN", "AL", "TO"};
    static const std::array<int, 10> countries = {2496, 1600, 3999, 6769, 3514, 1589, 2402, 2445, 531, 7412};
    const int base = 5000000;
    std::vector<Row> ent, cli;
    for (int i = 0; i < 300; ++i) {
        const bool foreign = i % 10 == 9; // 30 foreign customers
        const std::string name = (foreign ? "Importador " : "Cliente ") + std::to_string(i + 1);
        const char *uf = foreign ? "EX" : states[i % states.size()];
        ent.push_back({I(base + i), S(name), null, S(uf), I(foreign ? countries[(i / 10) % 10] : 1058)});
        cli.push_back({I(base + i), I(base + i), S(name), S(uf)});
    }
    table(s, "kelmo_ven.entidade", {"id_entidade", "nome", "cidade", "uf", "id_pais"}, ent);
    table(s, "kelmo_fin.cliente", {"codigo_cliente", "id_entidade", "nome", "uf"}, cli);

    const DateTime first = DateTime{2026, 11, 30}.plusDays(1 - size.salesDays);
    SalesIds ids(base);
    Rng rng(4242);
    // one day at a time, so that memory stays small
    for (int d = 0; d < size.salesDays; ++d) {
        SalesRows r;
        const DateTime date = first.plusDays(d);
        for (int left = size.salesItemsPerDay; left > 0; left -= 5) {
            const int n = left < 5 ? left : 5;
            const std::uint64_t kind = rng.next() % 100;
            int customer = base + static_cast<int>(rng.next() % 300);
            const bool export_ = kind < 10;
            if (export_)
                customer = base + static_cast<int>(rng.next() % 30) * 10 + 9;
            else if ((customer - base) % 10 == 9)
                customer -= 1;
            const int categoria = export_ ? 2 : (kind < 13 ? 3 : 1);
            std::vector<int> items;
            for (int i = 0; i < n; ++i)
                items.push_back(static_cast<int>(rng.next() % kMapped));
            const std::int64_t id =
                addOrder(r, ids, rng, 1, customer, categoria, "F", kind >= 98 ? "R" : nullptr, date, items);
            if (export_)
                ship(r, ids, id, 1, countries[((customer - base) / 10) % 10]);
            else if (categoria == 3)
                ship(r, ids, id, 1, 1058);
            if (kind == 50)
                giveBack(r, ids, 1, id, customer, date.plusDays(3), items[0], 25.0);
        }
        r.write(s);
    }
}

} // namespace

void writeSales(Sink &s, const DemoSize &size)
{
    writeSalesReference(s);
    writeSalesFixed(s);
    writeSalesBulk(s, size);
}

} // namespace ded::erp
