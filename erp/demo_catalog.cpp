// The demo's large catalogue: many products and entities with plausible,
// accented Portuguese names, for the search dialogs' responsiveness. Ids
// start at 1,000,000 to stay clear of the fixed demo data; every value comes
// from the index, so the rows are the same on every run and engine.
#include "demo_sink.h"

#include <string>

namespace ded::erp {

namespace {

// Fills a material, a product and an entity table through the sink when the large catalogue is
// asked for. The word tables below act like the digits of a counter: the row index picks an entry
// from each by division and remainder, so the first word changes on every row and the later ones
// more slowly. Each table is written as begin, its rows, then end, and the column list given to
// begin fixes the order of the values in a row.
const char *const kCuts[] = {
    "Picanha",    "Alcatra",          "Costela",      "Fraldinha",  "Músculo", "Acém",   "Cupim",  "Lombo",   "Pernil",
    "Paleta",     "Bisteca",          "Toucinho",     "Linguiça",   "Coração", "Fígado", "Língua", "Maminha", "Patinho",
    "Contrafilé", "Miolo da alcatra", "Capa de filé", "Costelinha", "Joelho",  "Rabada", "Bucho"};
const char *const kKinds[] = {"bovina",    "suína",    "resfriada", "congelada",
                              "temperada", "defumada", "in natura", "porcionada"};
const char *const kPacks[] = {"1 kg",    "500 g",  "caixa 20 kg",  "a vácuo",
                              "bandeja", "granel", "peça inteira", "fatiada"};

const char *const kFirst[] = {"João",      "Maria",     "José",   "Ana",    "Antônio", "Francisca", "Luís",
                              "Conceição", "Sebastião", "Lúcia",  "Márcio", "Cláudia", "Rogério",   "Fátima",
                              "Vinícius",  "Inês",      "Otávio", "Débora", "Ângelo",  "Célia"};
const char *const kLast[] = {"Silva",    "Souza",   "Conceição", "Gonçalves", "Araújo",   "Müller",
                             "Fagundes", "Simões",  "Guimarães", "Magalhães", "Brandão",  "Assunção",
                             "Mendonça", "Peçanha", "Nóbrega",   "Sá",        "Loureiro", "Pimentel"};
const char *const kForms[] = {"", " Ltda", " S.A.", " ME", " Agropecuária", " e Filhos"};
const char *const kCities[][2] = {{"Chapecó", "SC"}, {"Concórdia", "SC"}, {"Toledo", "PR"},       {"Cascavel", "PR"},
                                  {"Erechim", "RS"}, {"São Paulo", "SP"}, {"Campo Grande", "MS"}, {"Goiânia", "GO"}};

// Takes the array by reference so that its length comes from the type; a word added to a table
// then changes the index arithmetic with no constant to update.
template <class T, std::size_t N> constexpr std::size_t count(T (&)[N])
{
    return N;
}

} // namespace

void writeCatalog(Sink &s, const DemoSize &size)
{
    if (!size.largeCatalog)
        return;
    const std::int64_t base = 1000000;
    // One finished-product material for the whole catalogue (type 'P',
    // situation 'D'), so that the product verification listing reads it.
    s.begin("kelmo_mat.material", {"codigo_material", "descricao", "tipo_material", "situacao"});
    s.row({std::int64_t(base), std::string("Produtos do catálogo"), std::string("P"), std::string("D")});
    s.end();
    s.begin("kelmo_ven.produto", {"sequencial_produto", "codigo_produto", "descricao", "data_criacao",
                                  "id_inspecao_federal", "id_categoria_sif", "comestivel", "codigo_material"});
    std::vector<Value> row(8);
    for (int i = 0; i < kCatalogProducts; ++i) {
        // The three words repeat after 25 * 8 * 8 = 1600 rows, so the number at the end keeps the
        // description unique. Row 1234 gives a = 9, b = 49 % 8 = 1 and c = 6: "Paleta suína peça
        // inteira nº 1234".
        const std::size_t a = std::size_t(i) % count(kCuts);
        const std::size_t b = (std::size_t(i) / count(kCuts)) % count(kKinds);
        const std::size_t c = (std::size_t(i) / (count(kCuts) * count(kKinds))) % count(kPacks);
        row[0] = std::int64_t(base + i);
        row[1] = "P" + std::to_string(100000 + i);
        row[2] = std::string(kCuts[a]) + " " + kKinds[b] + " " + kPacks[c] + " nº " + std::to_string(i);
        row[3] = DateTime{2026, 1, 1}.plusDays(i % 300).text();
        // This id and the next repeat as a pair every 25 rows, the length of kCuts, so a given cut
        // has the same pair in all its rows; row 7 gets 3 and 2.
        row[4] = std::int64_t(1 + i % 5);
        row[5] = std::int64_t(1 + (i / 5) % 5);
        row[6] = std::int64_t(i % 7 == 0 ? 0 : 1);
        row[7] = base;
        s.row(row);
    }
    s.end();

    s.begin("kelmo_ven.entidade", {"id_entidade", "nome", "cnpj_cpf", "cidade", "uf", "id_pais"});
    std::vector<Value> e(6);
    for (int i = 0; i < kCatalogEntities; ++i) {
        // First names and surnames make 20 * 18 = 360 pairs before the suffix moves on. Row 745
        // gives a = 5, b = 37 % 18 = 1 and f = 2: "Francisca Souza S.A. 745".
        const std::size_t a = std::size_t(i) % count(kFirst);
        const std::size_t b = (std::size_t(i) / count(kFirst)) % count(kLast);
        const std::size_t f = (std::size_t(i) / (count(kFirst) * count(kLast))) % count(kForms);
        const auto &city = kCities[std::size_t(i) % count(kCities)];
        e[0] = std::int64_t(base + i);
        e[1] = std::string(kFirst[a]) + " " + kLast[b] + kForms[f] + " " + std::to_string(i);
        e[2] = std::to_string(10000000000LL + i);
        e[3] = std::string(city[0]);
        e[4] = std::string(city[1]);
        e[5] = std::int64_t(1058);
        s.row(e);
    }
    s.end();
}

} // namespace ded::erp
