// Demo data of the receipt maps: products received, domestic and foreign
// senders, receipts of every type (open and closed) and the "REC" entry lots
// that give each received box its SIF of origin.
//
// Ids: reference rows 3000-3999, movements from 30000, bulk volume from
// 3,000,000; box numbers from 930000 (bulk 9,300,000), clear of the other
// maps' data.
#include "demo_receipts.h"

#include "demo_parts.h"

#include <string>
#include <vector>

namespace ded::erp {

namespace {

// Receipt types: E product transfer, N stock return, X triangular transfer,
// C purchase, A storage return, R tracked product.
const char *const kTypes[] = {"E", "N", "X", "C", "A", "R"};

struct Product {
    int id;
    const char *descricao;
    int inspecao;  // id_inspecao_federal; 0: none
    int categoria; // id_categoria_sif; 0: none
    int comestivel;
};

// Inspection records 1-5 (codes 101, 102, 201, 301, 401) and categories 1-5
// of the reference data.
const Product kProducts[] = {
    {3001, "Carne bovina desossada congelada", 1, 1, 1},
    {3002, "Dianteiro bovino resfriado", 1, 1, 1},
    {3003, "Traseiro bovino resfriado", 1, 1, 1},
    {3004, "Pernil suíno congelado", 2, 2, 1},
    {3005, "Barriga suína resfriada", 2, 2, 1},
    {3006, "Fígado bovino congelado", 3, 3, 1},
    {3007, "Coração suíno", 3, 3, 1},
    {3008, "Farinha de carne e ossos", 4, 4, 0},
    {3009, "Sebo bovino industrial", 4, 4, 0},
    {3010, "Tripa bovina salgada", 5, 5, 1},
    {3011, "Mucosa intestinal suína", 5, 5, 0},
    // never listed: no inspection record, or no category
    {3012, "Osso bovino para graxaria", 0, 4, 0},
    {3013, "Carne de sol (sem categoria SIF)", 1, 0, 1},
};
constexpr int kListedProducts = 11;

struct Sender {
    int id;
    const char *nome;
    const char *cidade;
    const char *uf;
    int pais; // 0: none
};

const Sender kSenders[] = {
    {3001, "Frigorífico Oeste Catarinense Ltda", "Chapecó", "SC", 1058},
    {3002, "Cooperativa Agroindustrial Alfa", "Chapecó", "SC", 1058},
    {3003, "Frigorífico Concórdia S.A.", "Concórdia", "SC", 1058},
    {3004, "Cooperativa Agroindustrial Lar", "Medianeira", "PR", 1058},
    {3005, "Frigorífico Toledo Ltda", "Toledo", "PR", 1058},
    {3006, "Indústria de Carnes Gaúcha", "Passo Fundo", "RS", 1058},
    {3007, "Frigorífico Três Passos", "Três Passos", "RS", 1058},
    {3008, "Comercial de Carnes Paulista", "São José do Rio Preto", "SP", 1058},
    {3009, "Frigorífico Pantanal S.A.", "Campo Grande", "MS", 1058},
    {3010, "Frigorífico Goiás Carnes", "Anápolis", "GO", 1058},
    {3011, "Charqueada Mineira Ltda", "Uberlândia", "MG", 1058},
    {3012, "Armazém Frigorífico Itajaí", "Itajaí", "SC", 1058},
    // foreign senders
    {3020, "Frigorífico Carrasco S.A.", "Montevidéu", "EX", 8451},
    {3021, "Frigorífico Tacuarembó", "Tacuarembó", "EX", 8451},
    {3022, "Frigorífico Concepción S.A.", "Assunção", "EX", 5860},
    {3023, "Frigorífico Rioplatense", "Buenos Aires", "EX", 639},
    {3024, "Midwest Casings Inc.", "Omaha", "EX", 2496},
    {3025, "Importadora sem País Cadastrado", "Não informado", "EX", 0},
};
constexpr int kDomestic = 12;
constexpr int kForeign = 6;

// SIF numbers of origin of the "REC" entry lots.
const int kSifs[] = {337, 2014, 3047, 4267, 1811, 826, 2960};

struct Box {
    int numero;
    std::vector<int> recSifs; // "REC" lots in id order (the last counts)
    bool otherKinds;          // lots of other kinds as well
};

void writeReceiptReference(Sink &s)
{
    table(s, "kelmo_fis.pais", {"id_pais", "descricao", "sigla"},
          {{I(8451), S("Uruguai"), S("UY")}, {I(5860), S("Paraguai"), S("PY")}, {I(639), S("Argentina"), S("AR")}});

    std::vector<Row> prod;
    for (const Product &p : kProducts)
        prod.push_back({I(p.id), S(std::to_string(p.id)), S(p.descricao), p.inspecao ? I(p.inspecao) : Value(null),
                        p.categoria ? I(p.categoria) : Value(null), I(p.comestivel)});
    table(
        s, "kelmo_ven.produto",
        {"sequencial_produto", "codigo_produto", "descricao", "id_inspecao_federal", "id_categoria_sif", "comestivel"},
        prod);

    std::vector<Row> ent;
    for (const Sender &e : kSenders)
        ent.push_back({I(e.id), S(e.nome), S(e.cidade), S(e.uf), e.pais ? I(e.pais) : Value(null)});
    table(s, "kelmo_ven.entidade", {"id_entidade", "nome", "cidade", "uf", "id_pais"}, ent);
}

struct Rows {
    std::vector<Row> rp, irp, le;
    std::int64_t receipt, item, lot;
    explicit Rows(std::int64_t base) : receipt(base), item(base), lot(base) {}
};

// Entry lots of a box: its "REC" lots, and for some boxes a production and a
// transfer lot with higher ids (which must not count).
void addBox(Rows &r, const Box &b, int product)
{
    for (int sif : b.recSifs)
        r.le.push_back({I(r.lot++), I(1), I(product), I(b.numero), S("REC"), I(sif), I(0)});
    if (b.otherKinds) {
        r.le.push_back({I(r.lot++), I(1), I(product), I(b.numero), S("PRD"), I(1234), I(1)});
        r.le.push_back({I(r.lot++), I(1), I(product), I(b.numero), S("TRF"), I(4567), I(0)});
    }
}

std::int64_t addReceipt(Rows &r, int empresa, int sender, const char *type, const DateTime &when, bool closed)
{
    const std::int64_t id = r.receipt++;
    r.rp.push_back(
        {I(id), I(empresa), I(sender), S(type), S(when.text()), closed ? S(when.plusDays(1).text()) : Value(null)});
    return id;
}

void addItem(Rows &r, std::int64_t receipt, int product, int box, double kg)
{
    r.irp.push_back({I(r.item++), I(receipt), I(product), box ? I(box) : Value(null), D(kg)});
}

void flush(Sink &s, Rows &r)
{
    table(
        s, "kelmo_ven.recepcao_produto",
        {"id_recepcao_produto", "codigo_empresa", "id_entidade", "tipo_recepcao", "data_recepcao", "data_encerramento"},
        r.rp);
    table(s, "kelmo_ven.item_recepcao_produto",
          {"id_item_recepcao_produto", "id_recepcao_produto", "sequencial_produto", "numero_caixa", "peso"}, r.irp);
    table(s, "kelmo_pcp.lote_entrada",
          {"id_lote_entrada", "codigo_empresa", "sequencial_produto", "numero_caixa", "especie_movimento", "codigo_sif",
           "producao"},
          r.le);
    r.rp.clear();
    r.irp.clear();
    r.le.clear();
}

// November 2026: every sender, product, receipt type and closing state.
// Boxes cycle through: no entry lot, one "REC" lot, two "REC" lots (the
// later counts), and "REC" lots followed by lots of other kinds.
void writeReceiptsFixed(Sink &s)
{
    Rows r(30000);
    Rng rng(20261130);
    int nextBox = 930000;
    auto newBox = [&](int product) {
        const int n = nextBox++;
        const int kind = n % 5;
        Box b{n, {}, false};
        if (kind == 1)
            b.recSifs = {kSifs[rng.next() % 7]};
        else if (kind == 2)
            b.recSifs = {kSifs[rng.next() % 7], kSifs[rng.next() % 7]};
        else if (kind == 3) {
            b.recSifs = {kSifs[rng.next() % 7]};
            b.otherKinds = true;
        } else if (kind == 4)
            b.recSifs = {kSifs[n % 3]}; // a few common origins, so that rows add up
        addBox(r, b, product);
        return n;
    };

    // company 1: three receipts a day from domestic senders, one from abroad
    // every other day; every eighth receipt still open
    for (int day = 0; day < 30; ++day) {
        const int receipts = day % 2 == 0 ? 4 : 3;
        for (int k = 0; k < receipts; ++k) {
            const bool foreign = k == 3;
            const Sender &e =
                foreign ? kSenders[kDomestic + (day / 2) % kForeign] : kSenders[(day * 3 + k) % kDomestic];
            const char *type = kTypes[(day + k) % 6];
            const DateTime when = kMonth.plusDays(day);
            const DateTime at{when.y, when.m, when.d, 6 + 3 * k, (day * 7) % 60, 0};
            const bool open = (r.receipt % 8) == 5;
            const std::int64_t id = addReceipt(r, 1, e.id, type, at, !open);
            const int items = 2 + static_cast<int>(rng.next() % 4);
            for (int i = 0; i < items; ++i) {
                const Product &p = kProducts[rng.next() % kListedProducts];
                addItem(r, id, p.id, newBox(p.id), rng.kg(180, 1400));
            }
        }
    }
    // items that are never listed (no inspection record, no category), a
    // box without number, and an unlisted product beside a listed one
    std::int64_t id = addReceipt(r, 1, 3003, "C", DateTime{2026, 11, 12, 14, 0}, true);
    addItem(r, id, 3012, newBox(3012), 850.0);
    addItem(r, id, 3013, newBox(3013), 420.5);
    addItem(r, id, 3001, 0, 615.25);
    // the final day late in the evening, the day after at midnight and the
    // day before at the last second
    id = addReceipt(r, 1, 3005, "N", DateTime{2026, 11, 30, 23, 47, 10}, true);
    addItem(r, id, 3002, newBox(3002), 1288.4);
    id = addReceipt(r, 1, 3005, "N", DateTime{2026, 12, 1}, true);
    addItem(r, id, 3002, newBox(3002), 999.0);
    id = addReceipt(r, 1, 3020, "C", DateTime{2026, 10, 31, 23, 59, 59}, true);
    addItem(r, id, 3001, newBox(3001), 777.0);
    // companies 2 (not seen by OPERADOR) and 3
    for (int day = 1; day < 30; day += 4) {
        id = addReceipt(r, 2, kSenders[day % kDomestic].id, kTypes[day % 6], kMonth.plusDays(day), true);
        addItem(r, id, 3004, newBox(3004), rng.kg(300, 900));
        id = addReceipt(r, 2, 3023, "C", kMonth.plusDays(day), day % 3 != 0);
        addItem(r, id, 3001, newBox(3001), rng.kg(300, 900));
        id = addReceipt(r, 3, kSenders[(day + 5) % kDomestic].id, "E", kMonth.plusDays(day), true);
        addItem(r, id, 3005, newBox(3005), rng.kg(100, 400));
    }
    flush(s, r);
}

// A large plant: `days` days ending on 2026-11-30, `itemsPerDay` items a day
// for company 1 from 40 senders (every tenth foreign), 20 items a receipt.
// Three boxes in four have a "REC" lot.
void writeReceiptsBulk(Sink &s, const DemoSize &size)
{
    if (size.receiptDays <= 0 || size.receiptItemsPerDay <= 0)
        return;
    const int base = 3000000;
    const DateTime first = DateTime{2026, 11, 30}.plusDays(1 - size.receiptDays);
    std::vector<Row> ent;
    for (int i = 0; i < 40; ++i) {
        const Sender &model = kSenders[i % 10 == 9 ? kDomestic + i % kForeign : i % kDomestic];
        ent.push_back({I(base + i), S(std::string(model.nome) + " - unidade " + std::to_string(i + 1)), S(model.cidade),
                       S(model.uf), model.pais ? I(model.pais) : Value(null)});
    }
    table(s, "kelmo_ven.entidade", {"id_entidade", "nome", "cidade", "uf", "id_pais"}, ent);

    Rows r(base);
    Rng rng(4001);
    int box = 9300000;
    for (int d = 0; d < size.receiptDays; ++d) {
        const DateTime day = first.plusDays(d);
        int left = size.receiptItemsPerDay, k = 0;
        while (left > 0) {
            const int items = left < 20 ? left : 20;
            left -= items;
            const int sender = base + static_cast<int>(rng.next() % 40);
            const DateTime at{day.y, day.m, day.d, 5 + (k % 16), static_cast<int>(rng.next() % 60), 0};
            const std::int64_t id = addReceipt(r, 1, sender, kTypes[rng.next() % 6], at, rng.next() % 10 != 0);
            ++k;
            for (int i = 0; i < items; ++i) {
                const Product &p = kProducts[rng.next() % kListedProducts];
                if (rng.next() % 4 != 0)
                    r.le.push_back({I(r.lot++), I(1), I(p.id), I(box), S("REC"), I(kSifs[rng.next() % 7]), I(0)});
                addItem(r, id, p.id, box++, rng.kg(50, 1500));
            }
        }
        if (r.irp.size() > 50000)
            flush(s, r);
    }
    flush(s, r);
}

} // namespace

void writeReceipts(Sink &s, const DemoSize &size)
{
    writeReceiptReference(s);
    writeReceiptsFixed(s);
    writeReceiptsBulk(s, size);
}

} // namespace ded::erp
