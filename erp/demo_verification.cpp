// Demo data of the product verification listing: finished products
// (material type 'P', situation 'D') of every SIF category, some without a
// SIF group (the schema's key keeps unknown ones out), product code "9991"
// among those, and materials the listing leaves out (blocked, not a
// finished product). Product and material ids from 950,000 stay clear of the
// other demo writers.
#include "demo_verification.h"
#include "demo_parts.h"

namespace ded::erp {

namespace {

struct Finished {
    int id;
    const char *codigo; // nullptr: no product code
    const char *descricao;
    int inspecao; // id_inspecao_federal; 0: none
    int categoria;
    int comestivel;
    const char *tipo, *situacao; // the material's type and situation
};

const Finished kFinished[] = {
    {950001, "1001", "Acém bovino resfriado", 1, 1, 1, "P", "D"},
    {950002, "1002", "Alcatra bovina embalada a vácuo", 1, 1, 1, "P", "D"},
    {950003, "1003", "Contrafilé bovino congelado", 1, 1, 1, "P", "D"},
    {950004, "1004", "Músculo bovino porcionado", 1, 1, 1, "P", "D"},
    {950005, "2001", "Lombo suíno temperado", 2, 2, 1, "P", "D"},
    {950006, "2002", "Pernil suíno com osso", 2, 2, 1, "P", "D"},
    {950007, "2003", "Bisteca suína fatiada", 2, 2, 1, "P", "D"},
    {950008, "3001", "Coração bovino", 3, 3, 1, "P", "D"},
    {950009, "3002", "Fígado bovino", 3, 3, 1, "P", "D"},
    {950010, "3003", "Língua bovina", 3, 3, 1, "P", "D"},
    {950011, "4001", "Farinha de carne e ossos", 4, 4, 0, "P", "D"},
    {950012, "4002", "Sebo industrial", 4, 4, 0, "P", "D"},
    {950013, "5001", "Tripa bovina salgada", 5, 5, 1, "P", "D"},
    {950014, "5002", "Mucosa suína", 5, 5, 0, "P", "D"},
    // blank or unknown SIF group: what the maps would miss
    {950015, "1005", "Cupim bovino (sem grupo SIF)", 0, 1, 1, "P", "D"},
    {950016, "2004", "Costelinha suína defumada", 0, 2, 1, "P", "D"},
    {950017, "3004", "Rabada bovina", 0, 3, 1, "P", "D"},
    {950018, "9991", "Produto genérico de balanço", 0, 1, 0, "P", "D"},
    {950019, nullptr, "Linguiça calabresa sem código", 0, 2, 1, "P", "D"},
    {950020, "9991", "Ágata - produto genérico com grupo", 1, 1, 1, "P", "D"},
    // left out: blocked material, and a material that is not a finished product
    {950021, "1006", "Picanha bovina (bloqueada)", 1, 1, 1, "P", "B"},
    {950022, "9001", "Embalagem caixa 20 kg", 0, 1, 0, "E", "D"},
};

} // namespace

void writeVerification(Sink &s)
{
    std::vector<Row> mat, prod;
    for (const Finished &f : kFinished) {
        mat.push_back({I(f.id), S(f.descricao), S(f.tipo), S(f.situacao)});
        prod.push_back({I(f.id), f.codigo ? S(f.codigo) : Value(null), I(f.id), S(f.descricao),
                        S(DateTime{2026, 3, 1}.plusDays(f.id % 200).text()), f.inspecao ? I(f.inspecao) : Value(null),
                        I(f.categoria), I(f.comestivel)});
    }
    table(s, "kelmo_mat.material", {"codigo_material", "descricao", "tipo_material", "situacao"}, mat);
    table(s, "kelmo_ven.produto",
          {"sequencial_produto", "codigo_produto", "codigo_material", "descricao", "data_criacao",
           "id_inspecao_federal", "id_categoria_sif", "comestivel"},
          prod);
}

} // namespace ded::erp
