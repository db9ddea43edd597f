// Deterministic demo data of the substitute ERP. Reference data first, then
// one function per map; a map's data uses the reference rows by their ids.
#include "db/DbError.h"
#include "demo_parts.h"
#include "demo_production.h"
#include "demo_receipts.h"
#include "demo_sales.h"
#include "demo_verification.h"
#include "erp_connect.h"
#include "erp_sqlite.h"

#include <libpq-fe.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>

namespace ded::erp {

namespace {

// Purchase orders, their receipts, slaughter lots, pens and GTAs, in the
// order their keys need.
void writeOrdersAndLots(Sink &s, const std::vector<Row> &ocg, const std::vector<Row> &rec, const std::vector<Row> &la,
                        const std::vector<Row> &lac, const std::vector<Row> &gta)
{
    // Orders come first because receipts and lots carry id_ordem_compra_gado; lots precede pens
    // and GTAs, which carry id_lote_abate. Carcasses are left to the callers: the fixed data
    // writes them as one table, the bulk data row by row.
    table(s, "kelmo_pec.ordem_compra_gado",
          {"id_ordem_compra_gado", "codigo_empresa", "id_linha_producao", "id_entidade_acessor", "data_compra",
           "quantidade"},
          ocg);
    table(s, "kelmo_pec.recebimento_gado",
          {"id_recebimento_gado", "id_ordem_compra_gado", "id_propriedade_rural", "id_entidade_proprietario",
           "data_recebimento", "quantidade"},
          rec);
    table(s, "kelmo_pec.lote_abate", {"id_lote_abate", "id_ordem_compra_gado", "sequencia", "data", "quantidade"}, la);
    table(s, "kelmo_pec.lote_abate_curral",
          {"id_lote_abate_curral", "id_lote_abate", "numero_curral", "quantidade", "quantidade_morto",
           "quantidade_emergencia"},
          lac);
    table(s, "kelmo_pec.gta", {"id_gta", "id_lote_abate", "numero_gta", "serie", "quantidade"}, gta);
}

// ------------------------------------------------------------ reference data

void writeReference(Sink &s)
{
    // The ids in this function are literals that later rows repeat: 1058 here is the id_pais of
    // states and people below. Changing an id means changing its uses in the other tables too.
    table(s, "kelmo_fis.pais", {"id_pais", "descricao", "sigla"},
          {{I(1058), S("Brasil"), S("BR")},
           {I(2496), S("Estados Unidos"), S("US")},
           {I(1600), S("China"), S("CN")},
           {I(3999), S("Japão"), S("JP")},
           {I(6769), S("Federação da Rússia"), S("RU")}});

    // The companies differ on purpose-relevant columns: only company 1 has a logo, and company 3
    // has no SIF number, so both nulls occur in the data.
    table(s, "kelmo_fis.empresa",
          {"codigo_empresa", "razao_social", "nome_fantasia", "cnpj", "sif", "cidade", "uf", "logotipo"},
          {{I(1), S("Frigorífico São João Ltda"), S("Frigo São João"), S("82.123.456/0001-10"), I(1234), S("Chapecó"),
            S("SC"), demoLogoPng()},
           {I(2), S("Indústria de Carnes Paraná S.A."), S("Carnes Paraná"), S("76.543.210/0001-99"), I(4567),
            S("Toledo"), S("PR"), null},
           {I(3), S("Açougue e Charcutaria Modelo Ltda"), S("Modelo"), S("11.222.333/0001-44"), null, S("Concórdia"),
            S("SC"), null},
           {I(4), S("Frigorífico Três Irmãos Ltda"), S("Três Irmãos"), S("55.666.777/0001-88"), I(8910), S("Erechim"),
            S("RS"), null}});

    // One row per user, and one grant per user and company. A user with an empty company list,
    // such as CONSULTA, still gets a row in kelmo.usuario but none in kelmo.usuario_empresa.
    std::vector<Row> users, grants;
    for (const DemoUser &u : demoUsers()) {
        users.push_back({S(u.login), S(u.name)});
        for (int c : u.companies)
            grants.push_back({S(u.login), I(c)});
    }
    table(s, "kelmo.usuario", {"usuario", "nome"}, users);
    table(s, "kelmo.usuario_empresa", {"usuario", "codigo_empresa"}, grants);

    // EX stands for addresses abroad and has no country of its own; the foreign customers carry
    // theirs in entidade.id_pais.
    table(s, "kelmo_mat.estado", {"uf", "nome", "id_pais"},
          {{S("SC"), S("Santa Catarina"), I(1058)},
           {S("PR"), S("Paraná"), I(1058)},
           {S("RS"), S("Rio Grande do Sul"), I(1058)},
           {S("SP"), S("São Paulo"), I(1058)},
           {S("MS"), S("Mato Grosso do Sul"), I(1058)},
           {S("GO"), S("Goiás"), I(1058)},
           {S("EX"), S("Exterior"), null}});

    table(s, "kelmo_fin.cidade", {"id_cidade", "descricao", "uf", "codigo_ibge"},
          {{I(1), S("Chapecó"), S("SC"), I(4204202)},
           {I(2), S("Concórdia"), S("SC"), I(4204301)},
           {I(3), S("Xanxerê"), S("SC"), I(4219507)},
           {I(4), S("Toledo"), S("PR"), I(4127700)},
           {I(5), S("Cascavel"), S("PR"), I(4104808)},
           {I(6), S("Erechim"), S("RS"), I(4307005)},
           {I(7), S("São Paulo"), S("SP"), I(3550308)},
           {I(8), S("Campo Grande"), S("MS"), I(5002704)}});

    // This table links a postal code to a city. A rural property stores only its cep, so its
    // municipality is found through here: 85905-200 leads to city 4, Toledo.
    table(s, "kelmo_fin.cep", {"cep", "codigo_cidade", "logradouro", "bairro"},
          {{S("89801-000"), I(1), S("Avenida Getúlio Vargas"), S("Centro")},
           {S("89802-100"), I(1), S("Linha Água Amarela"), S("Interior")},
           {S("89700-000"), I(2), S("Rua Marechal Deodoro"), S("Centro")},
           {S("89820-000"), I(3), S("Rua Coronel Passos Maia"), S("Centro")},
           {S("85900-000"), I(4), S("Rua Barão do Rio Branco"), S("Centro")},
           {S("85905-200"), I(4), S("Linha São Luiz"), S("Interior")},
           {S("85800-000"), I(5), S("Avenida Brasil"), S("Centro")},
           {S("99700-000"), I(6), S("Avenida Maurício Cardoso"), S("Centro")},
           {S("01001-000"), I(7), S("Praça da Sé"), S("Sé")},
           {S("79002-000"), I(8), S("Rua 14 de Julho"), S("Centro")}});

    // 1-9 cattle people, 20-29 customers
    table(s, "kelmo_ven.entidade", {"id_entidade", "nome", "cnpj_cpf", "cidade", "uf", "id_pais"},
          {{I(1), S("João da Silva"), S("123.456.789-01"), S("Chapecó"), S("SC"), I(1058)},
           {I(2), S("Maria Aparecida Souza"), S("234.567.890-12"), S("Concórdia"), S("SC"), I(1058)},
           {I(3), S("Agropecuária Boa Vista Ltda"), S("12.345.678/0001-90"), S("Xanxerê"), S("SC"), I(1058)},
           {I(4), S("Corretora de Gado Oeste Ltda"), S("23.456.789/0001-01"), S("Chapecó"), S("SC"), I(1058)},
           {I(5), S("Granjas Reunidas do Paraná"), S("34.567.890/0001-12"), S("Toledo"), S("PR"), I(1058)},
           {I(6), S("Lúcio Ferreira Müller"), S("345.678.901-23"), S("Erechim"), S("RS"), I(1058)},
           {I(20), S("Supermercados Paulistão S.A."), S("45.678.901/0001-23"), S("São Paulo"), S("SP"), I(1058)},
           {I(21), S("Distribuidora Pantanal Ltda"), S("56.789.012/0001-34"), S("Campo Grande"), S("MS"), I(1058)},
           {I(22), S("Tokyo Meat Trading Co."), null, S("Tóquio"), S("EX"), I(3999)},
           {I(23), S("Shanghai Food Import Ltd."), null, S("Xangai"), S("EX"), I(1600)}});

    // Customers 100 to 103 point to entities 20 to 23 and repeat their name and uf, so a change
    // there must be made here as well.
    table(s, "kelmo_fin.cliente", {"codigo_cliente", "id_entidade", "nome", "uf"},
          {{I(100), I(20), S("Supermercados Paulistão S.A."), S("SP")},
           {I(101), I(21), S("Distribuidora Pantanal Ltda"), S("MS")},
           {I(102), I(22), S("Tokyo Meat Trading Co."), S("EX")},
           {I(103), I(23), S("Shanghai Food Import Ltd."), S("EX")}});

    // slaughter lines have process type 'M'
    table(s, "kelmo_pcp.linha_producao", {"id_linha_producao", "codigo_empresa", "descricao", "tipo_processo"},
          {{I(1), I(1), S("Abate de Bovinos"), S("M")},
           {I(2), I(1), S("Abate de Suínos"), S("M")},
           {I(3), I(1), S("Desossa"), S("P")},
           {I(4), I(2), S("Abate de Bovinos"), S("M")},
           {I(5), I(2), S("Industrializados"), S("P")},
           {I(6), I(3), S("Abate Misto"), S("M")},
           {I(7), I(4), S("Abate de Bovinos"), S("M")}});

    // Line grants are separate from company grants; the lines a user gets should belong to
    // companies granted above.
    std::vector<Row> lineGrants;
    for (const DemoUser &u : demoUsers())
        for (int l : u.productionLines)
            lineGrants.push_back({S(u.login), I(l)});
    table(s, "kelmo_pcp.usuario_linha_producao", {"usuario", "id_linha_producao"}, lineGrants);

    table(s, "kelmo_pec.inspecao_federal", {"id_inspecao_federal", "codigo_inspecao", "descricao"},
          {{I(1), I(101), S("Carcaças e cortes bovinos")},
           {I(2), I(102), S("Carcaças e cortes suínos")},
           {I(3), I(201), S("Miúdos comestíveis")},
           {I(4), I(301), S("Subprodutos não comestíveis")},
           {I(5), I(401), S("Envoltórios (tripas e mucosas)")}});

    table(s, "kelmo_ven.categoria_sif", {"id_categoria_sif", "descricao"},
          {{I(1), S("Carne bovina in natura")},
           {I(2), S("Carne suína in natura")},
           {I(3), S("Miúdos")},
           {I(4), S("Farinhas e graxarias")},
           {I(5), S("Envoltórios naturais")}});
}

// ------------------------------------------------------------ slaughter map

struct Species {
    // Must equal the row's position in kSpecies counted from 1, because species() finds the row by
    // index.
    int id;
    const char *descricao;
    const char *sexo; // nullptr: not recorded
    // Ten times the species id plus 1, for example 51 for species 5. The carcass loops divide by
    // 10 to get back to the species.
    int classification;
    // Bounds in kg handed to Rng::kg(), once for each of the two weights of a carcass.
    int minKg, maxKg; // weight of half a carcass
};

// Rows stay in id order without gaps. A new species goes at the end with the next id and a
// classification that follows the same pattern, here 8 and 81.
const Species kSpecies[] = {
    {1, "BOI", "M", 11, 110, 160},    {2, "VACA", "F", 21, 95, 135},
    {3, "NOVILHA", "F", 31, 85, 120}, {4, "SUINO MACHO CASTRADO", "M", 41, 40, 52},
    {5, "PORCA", "F", 51, 45, 60},    {6, "PORCO INTEIRO", "M", 61, 42, 55},
    {7, "BEZERRO", "I", 71, 40, 70},
};

// The id must be from 1 to 7 and is not checked. species(5) returns index 4, PORCA.
const Species &species(int id)
{
    return kSpecies[id - 1];
}

// Derives species and their main classifications from kSpecies, so both tables follow a change
// there. The properties are fixed rows whose ids the orders and the bulk data use.
void writeSlaughterReference(Sink &s)
{
    std::vector<Row> esp, cls;
    for (const Species &sp : kSpecies) {
        esp.push_back({I(sp.id), S(sp.descricao), sp.sexo ? S(sp.sexo) : Value(null)});
        cls.push_back({I(sp.classification), I(sp.id), S(std::string("Classificação ") + sp.descricao)});
    }
    // a second classification of the same species (cattle type B)
    cls.push_back({I(12), I(1), S("Classificação BOI tipo B")});
    table(s, "kelmo_pec.especie_gado", {"id_especie_gado", "descricao", "sexo"}, esp);
    table(s, "kelmo_pec.classificacao_pesagem", {"id_classificacao_pesagem", "id_especie_gado", "descricao"}, cls);

    // properties 4 and 5 lie in the same municipality (Toledo)
    table(s, "kelmo_pec.propriedade_rural", {"id_propriedade_rural", "nome", "id_entidade_proprietario", "cep"},
          {{I(1), S("Fazenda Santa Rita"), I(1), S("89802-100")},
           {I(2), S("Sítio Bela Vista"), I(2), S("89700-000")},
           {I(3), S("Fazenda Três Pinheiros"), I(3), S("89820-000")},
           {I(4), S("Granja São Pedro"), I(5), S("85905-200")},
           {I(5), S("Granja Esperança"), I(5), S("85900-000")},
           {I(6), S("Estância Erechim"), I(6), S("99700-000")}});
}

// What one property delivers to an order. property is an id of propriedade_rural and owner an id
// of entidade; in the fixed orders the owner is the one registered for that property.
struct Receipt {
    int property;
    int owner;
    // Stored as the received quantity only; the quantity of a lot is summed from its pens instead.
    int head;
};

// A purchase order with its receipts; one order can supply several lots.
struct Order {
    // line must be a production line of company, and agent is an entidade id. day counts from 1,
    // so day 1 is kMonth itself; the order and its receipts get the same date.
    int id, company, line, agent, day;
    std::vector<Receipt> receipts;
};

// A GTA of a lot. numero is the document's own number; the row id is a running count given when it
// is written.
struct Gta {
    int numero;
    const char *serie;
    int head;
};

// One pen of a lot. Only head counts towards the lot's quantity and its carcasses; dead and
// emergency are stored beside it and neither added nor subtracted.
struct Pen {
    int head, dead, emergency;
};

// A slaughter lot, from which pen, GTA and carcass rows are made. The heads of its GTAs are given
// by hand and should add up to those of its pens, as in lot 5: pens of 2 and 2, GTAs of 2 and 2.
struct Lot {
    int id, order, sequencia;
    // May hold a time of day, which goes into the date text of the lot and of its weighings.
    DateTime data;
    int classification; // of every carcass of the lot
    std::vector<Pen> pens;
    std::vector<Gta> gtas;
};

// Fixed lots of November 2026, each chosen for a case of the slaughter map.
void writeSlaughterFixed(Sink &s)
{
    const std::vector<Order> orders = {
        // one property
        {1, 1, 1, 4, 2, {{1, 1, 8}}},
        // two properties in two municipalities (Concórdia, Xanxerê)
        {2, 1, 1, 4, 2, {{2, 2, 7}, {3, 3, 6}}},
        // two properties in the same municipality (Toledo)
        {3, 1, 2, 4, 3, {{4, 5, 6}, {5, 5, 6}}},
        {4, 1, 2, 4, 3, {{6, 6, 16}}},
        {5, 2, 4, 4, 9, {{1, 1, 5}}},
        {6, 1, 1, 4, 9, {{1, 1, 6}}},
        {7, 3, 6, 4, 20, {{2, 2, 4}}},
    };
    // ids 1.. of lots; dates with a time part on purpose for two of them
    const std::vector<Lot> lots = {
        {1, 1, 1, {2026, 11, 3}, 11, {{8, 1, 0}}, {{10001, "A", 8}}},
        {2, 2, 2, {2026, 11, 3}, 21, {{4, 0, 1}, {3, 0, 0}}, {{10002, "A", 7}}},
        {3, 3, 1, {2026, 11, 4}, 51, {{12, 2, 0}}, {{20001, "B", 12}}},
        {4, 4, 2, {2026, 11, 4}, 41, {{10, 0, 0}}, {{20002, "B", 10}}},
        {5, 6, 3, {2026, 11, 10}, 71, {{2, 0, 0}, {2, 0, 1}}, {{10003, "A", 2}, {10004, "C", 2}}},
        {6, 5, 1, {2026, 11, 10}, 31, {{5, 0, 0}}, {{30001, "U", 5}}},
        {7, 4, 3, {2026, 11, 17}, 61, {{6, 1, 1}}, {{20003, "B", 6}}},
        {8, 2, 4, {2026, 11, 24}, 12, {{6, 0, 0}}, {{10005, "A", 6}}},
        {9, 7, 1, {2026, 11, 20}, 21, {{4, 0, 0}}, {{40001, "A", 4}}},
        // last day of the month in the afternoon, and the first day after it
        {10, 1, 5, {2026, 11, 30, 15, 30}, 11, {{3, 0, 0}}, {{10006, "A", 3}}},
        {11, 1, 6, {2026, 12, 1}, 11, {{2, 0, 0}}, {{10007, "A", 2}}},
        // the day before the month
        {12, 6, 7, {2026, 10, 31, 23, 0}, 2 * 10 + 1, {{2, 0, 0}}, {{10008, "A", 2}}},
    };

    std::vector<Row> ocg, rec;
    // Receipts have no id of their own in the list; they are numbered across all orders, so
    // inserting one shifts the ids after it.
    int recId = 1;
    for (const Order &o : orders) {
        // The order's own quantity stays null here; the heads are found in its receipts.
        ocg.push_back({I(o.id), I(o.company), I(o.line), I(o.agent), S(kMonth.plusDays(o.day - 1).text()), null});
        for (const Receipt &r : o.receipts)
            rec.push_back(
                {I(recId++), I(o.id), I(r.property), I(r.owner), S(kMonth.plusDays(o.day - 1).text()), I(r.head)});
    }

    // A fixed seed makes the weights the same on each run. They are drawn in lot order, so
    // changing the head count of one lot changes the weights of the lots after it.
    Rng rng(20261101);
    std::vector<Row> la, lac, gta, car;
    int penId = 1, gtaId = 1, carId = 1;
    for (const Lot &l : lots) {
        // The lot's quantity is the sum over its pens: lot 2 has 4 + 3 = 7, and so 7 carcasses.
        int head = 0;
        for (const Pen &p : l.pens)
            head += p.head;
        la.push_back({I(l.id), I(l.order), I(l.sequencia), S(l.data.text()), I(head)});
        // Pen numbers start again at 1 in each lot, while penId runs on across lots.
        int curral = 1;
        for (const Pen &p : l.pens)
            lac.push_back({I(penId++), I(l.id), I(curral++), I(p.head), I(p.dead), I(p.emergency)});
        for (const Gta &g : l.gtas)
            gta.push_back({I(gtaId++), I(l.id), I(g.numero), S(g.serie), I(g.head)});
        // The tens digit is the species: 51 is species 5. Classification 12 is the second one of
        // BOI and so belongs to species 1.
        const int spId = l.classification == 12 ? 1 : l.classification / 10;
        const Species &sp = species(spId);
        // sequencia_carcaca counts from 1 within the lot. The elements of a braced list are
        // evaluated from left to right, so peso1 is drawn before peso2 and the result stays
        // repeatable.
        for (int i = 0; i < head; ++i)
            car.push_back({I(carId++), I(l.id), I(l.classification), I(i + 1), D(rng.kg(sp.minKg, sp.maxKg)),
                           D(rng.kg(sp.minKg, sp.maxKg)), S(l.data.text())});
    }
    // Lots must be written before the carcasses, which refer to them.
    writeOrdersAndLots(s, ocg, rec, la, lac, gta);
    table(s, "kelmo_pec.carcaca_pesagem",
          {"id_carcaca_pesagem", "id_lote_abate", "id_classificacao_pesagem", "sequencia_carcaca", "peso1", "peso2",
           "data_pesagem"},
          car);
}

// A large plant: `days` days ending on 2026-11-30, `headPerDay` head a day in
// lots of at most 100 head, alternating cattle (line 1) and pigs (line 2) of
// company 1. Ids start at 1,000,000 to stay clear of the fixed data.
void writeSlaughterBulk(Sink &s, const DemoSize &size)
{
    // A size of zero or less in either field means no bulk data; the fixed lots are written
    // regardless.
    if (size.days <= 0 || size.headPerDay <= 0)
        return;
    // The last day counts too: 1 day starts on 30 November itself, 30 days start on 1 November.
    const DateTime first = DateTime{2026, 11, 30}.plusDays(1 - size.days);
    const int base = 1000000;
    // Classification codes, not species ids. The calf, 71, is not among them, so it occurs only in
    // the fixed lots.
    const int cattle[] = {11, 12, 21, 31};
    const int pigs[] = {41, 51, 61};
    // A generator of its own, so the size of the bulk data does not alter the weights of the fixed
    // lots.
    Rng rng(7919);

    // orders, receipts, lots, pens and GTAs first (small), carcasses streamed
    std::vector<Row> ocg, rec, la, lac, gta;
    // The little that the carcass loop needs to know of a lot. Keeping this instead of finished
    // carcass rows holds memory to one entry per lot, at most 100 head each.
    struct Planned {
        int lot, head, classification;
        std::string date;
    };
    std::vector<Planned> planned;
    // Each bulk lot has one order, one pen and one GTA, so lotId serves as the id of all four.
    // Receipts need their own counter because a lot may have two.
    int lotId = base, recId = base;
    for (int d = 0; d < size.days; ++d) {
        const std::string date = first.plusDays(d).text();
        int left = size.headPerDay, seq = 1;
        while (left > 0) {
            // 250 head a day become lots of 100, 100 and 50.
            const int head = left < 100 ? left : 100;
            left -= head;
            // base is even, so the first lot is cattle. The parity runs on across days: with three
            // lots a day, the second day starts with pigs.
            const bool pig = (lotId % 2) == 1;
            // The draws of this loop share one generator, so adding, removing or reordering one
            // changes all bulk data that follows, the weights included.
            const int cls = pig ? pigs[rng.next() % 3] : cattle[rng.next() % 4];
            const int property = 1 + static_cast<int>(rng.next() % 6);
            ocg.push_back({I(lotId), I(1), I(pig ? 2 : 1), I(4), S(date), I(head)});
            // The owner is left null in the bulk receipts, unlike the fixed ones.
            rec.push_back({I(recId++), I(lotId), I(property), null, S(date), I(head)});
            // One order in five on average. The second property is the next id, wrapping from 6 to
            // 1, so it is never the same as the first.
            if (rng.next() % 5 == 0) // some orders come from a second property
                rec.push_back({I(recId++), I(lotId), I(1 + (property % 6)), null, S(date), I(head / 2)});
            la.push_back({I(lotId), I(lotId), I(seq++), S(date), I(head)});
            const int dead = static_cast<int>(rng.next() % 3);
            lac.push_back({I(lotId), I(lotId), I(1), I(head), I(dead), I(static_cast<int>(rng.next() % 2))});
            gta.push_back({I(lotId), I(lotId), I(lotId), S("A"), I(head)});
            planned.push_back({lotId, head, cls, date});
            ++lotId;
        }
    }
    writeOrdersAndLots(s, ocg, rec, la, lac, gta);

    // Rows go to the sink one at a time between begin() and end(), rather than being collected for
    // table(), since their number is days times headPerDay.
    s.begin("kelmo_pec.carcaca_pesagem", {"id_carcaca_pesagem", "id_lote_abate", "id_classificacao_pesagem",
                                          "sequencia_carcaca", "peso1", "peso2", "data_pesagem"});
    std::int64_t carId = base;
    // One row is reused for all carcasses. Each pass sets all seven cells, in the column order
    // given to begin(), so nothing is left over from the carcass before.
    Row r(7);
    for (const Planned &p : planned) {
        // Same mapping from classification to species as in the fixed lots; the two must change
        // together.
        const Species &sp = species(p.classification == 12 ? 1 : p.classification / 10);
        for (int i = 0; i < p.head; ++i) {
            r[0] = I(carId++);
            r[1] = I(p.lot);
            r[2] = I(p.classification);
            r[3] = I(i + 1);
            r[4] = D(rng.kg(sp.minKg, sp.maxKg));
            r[5] = D(rng.kg(sp.minKg, sp.maxKg));
            r[6] = S(p.date);
            s.row(r);
        }
    }
    s.end();
}

// The reference rows come first because fixed and bulk lots both use their classification and
// property ids. The bulk part reuses no fixed lot or order ids.
void writeSlaughter(Sink &s, const DemoSize &size)
{
    writeSlaughterReference(s);
    writeSlaughterFixed(s);
    writeSlaughterBulk(s, size);
}

} // namespace

const std::vector<DemoUser> &demoUsers()
{
    static const std::vector<DemoUser> users = {
        {"KELMO", "Administrador do Sistema", {1, 2, 3, 4}, {1, 2, 3, 4, 5, 6, 7}},
        {"OPERADOR", "Operador de Abate", {1, 3}, {1, 3, 6}},
        {"CONSULTA", "Usuário sem Empresas", {}, {}},
        // the superuser of a throwaway PostgreSQL test server
        {"POSTGRES", "Administrador do Servidor", {1, 2, 3, 4}, {1, 2, 3, 4, 5, 6, 7}},
    };
    return users;
}

// Draws the logo in memory and returns it as PNG bytes, which go into company 1's logotipo column.
// No image file is needed.
std::vector<unsigned char> demoLogoPng()
{
    QImage img(160, 100, QImage::Format_RGB32);
    img.fill(QColor(255, 255, 255));
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(0, 0, 160, 100, QColor(0, 70, 140));
        // White inset by 6 px on each side, 160 - 12 by 100 - 12, which leaves the blue as a
        // frame.
        p.fillRect(6, 6, 148, 88, QColor(255, 255, 255));
        p.setBrush(QColor(200, 30, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(20, 20, 60, 60));
        // Three bars of 10 px, 17 px apart, so 7 px of white lies between them.
        p.fillRect(92, 28, 50, 10, QColor(0, 70, 140));
        p.fillRect(92, 45, 50, 10, QColor(0, 70, 140));
        p.fillRect(92, 62, 50, 10, QColor(0, 70, 140));
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    // The buffer must be open for writing before save(), which encodes into bytes through it.
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// Reference data, then one writer per map.
void writeDemo(Sink &s, const DemoSize &size)
{
    // First, because the later writers refer to these companies, people, lines and cities by id.
    writeReference(s);
    writeSlaughter(s, size);
    writeCatalog(s, size);
    writeSales(s, size);
    writeReceipts(s, size);
    writeProduction(s, size);
    writeVerification(s);
}

// Loads everything in one transaction: a failure leaves none of the rows behind, and SQLite does
// not have to commit each insert on its own.
void loadDemoData(sqlite3 *db, const DemoSize &size)
{
    SqliteSink sink(db);
    sink.exec("BEGIN");
    try {
        writeDemo(sink, size);
        sink.end();
        sink.exec("COMMIT");
    } catch (...) {
        // Called directly with its result ignored, so a failing rollback cannot replace the
        // exception that is rethrown below.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// The same single transaction for PostgreSQL, followed by maintenance that must run outside it.
void loadDemoData(PGconn *conn, const DemoSize &size)
{
    PgSink sink(conn);
    sink.exec("BEGIN");
    try {
        writeDemo(sink, size);
        // Has to come before the VACUUM at the end, which PostgreSQL refuses inside a transaction
        // block.
        sink.exec("COMMIT");
    } catch (...) {
        // PQexec returns a result that the caller must free, even for a rollback whose outcome is
        // ignored.
        PQclear(PQexec(conn, "ROLLBACK"));
        throw;
    }
    // A server's autovacuum would have passed over a bulk load by now: the
    // visibility map lets the planner read covering indexes alone, and the
    // statistics describe the new rows.
    sink.exec("VACUUM ANALYZE");
}

// Deletes a database file with the journals a previous use may have left.
static void removeDatabaseFile(const std::string &file)
{
    // A journal or WAL left beside a new file of the same name could be taken by SQLite as
    // belonging to it. Results are ignored, since a missing file is the usual case.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        std::remove((file + suffix).c_str());
}

// Rebuilds the demo from nothing: old files go first, then the schema is created, filled and
// analysed. An existing database at path is lost.
void createSqliteDemo(const std::string &path, const DemoSize &size)
{
    removeDatabaseFile(path);
    // Each schema has a database file of its own, so these are removed as well; otherwise old
    // tables would meet the new ones.
    for (const std::string &schema : schemaNames()) {
        char *f = erp_sqlite_schema_file(path.c_str(), schema.c_str());
        removeDatabaseFile(f);
        // The name was allocated by SQLite's allocator, so it is not freed with free() or delete.
        sqlite3_free(f);
    }
    sqlite3 *db = nullptr;
    char *err = nullptr;
    if (erp_sqlite_open(path.c_str(), nullptr, 1, &db, &err) != SQLITE_OK) {
        // Copied before err is freed; sqlite3_free accepts a null pointer.
        std::string msg = err ? err : "cannot open";
        sqlite3_free(err);
        throw ErpError(msg);
    }
    // Closes the connection on return and also when createSchema() or loadDemoData() throws.
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> guard(db, sqlite3_close);
    // a demo is rebuilt, not recovered: no need to wait for the disk
    sqlite3_exec(db, "PRAGMA main.synchronous = OFF", nullptr, nullptr, nullptr);
    // The setting applies to one attached database at a time, so main alone would not cover the
    // schemas.
    for (const std::string &schema : schemaNames())
        sqlite3_exec(db, ("PRAGMA " + schema + ".synchronous = OFF").c_str(), nullptr, nullptr, nullptr);
    createSchema(db);
    loadDemoData(db, size);
    // Run after the load, so that the planner's statistics describe the rows now present.
    for (const std::string &schema : schemaNames())
        sqlite3_exec(db, ("ANALYZE " + schema).c_str(), nullptr, nullptr, nullptr);
}

// Builds the demo on a server in a fixed order: tables, roles, data, then foreign keys. The
// unique_ptr closes the connection on every way out.
void createPgDemo(const std::string &conninfo, const DemoSize &size)
{
    ConnectOptions options;
    options.engine = db::Engine::PostgreSql;
    options.where = QString::fromStdString(conninfo);
    options.beginSession = false; // the schema is created below
    std::unique_ptr<NativeConnection> conn;
    try {
        // A failed connection is turned into ErpError, the type createSqliteDemo() also throws
        // when it cannot open.
        conn = openNative(options);
    } catch (const db::DbError &e) {
        throw ErpError(e.message().toStdString()); // never holds the connection string
    }
    createSchemaWithoutForeignKeys(conn->pg());
    createDemoRoles(conn->pg());
    loadDemoData(conn->pg(), size);
    // Added last, so rows are not checked one by one during the load. The data is already
    // committed by then, so a row that breaks a key shows up here and the load is not rolled back.
    addForeignKeys(conn->pg());
}

} // namespace ded::erp
