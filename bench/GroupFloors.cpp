/*
 * Makes the database engine do the plain joining and grouping behind each map, and times it so
 * that a map's own statement can be judged against that cost. Each statement is kept as a list of
 * lines and names the same two period parameters, with the start included and the end excluded, so
 * a single binding step in timedGroup serves them all. A benchmark stores the measured pair in the
 * list from groupRows, and printGroupTable prints that list at the end. Queries run on the
 * attached database, so one must be attached before anything is timed.
 */
#include "GroupFloors.h"

#include "BenchSupport.h"
#include "db/Query.h"
#include "maps/Period.h"

#include <cstdio>

namespace ded::bench {

// Lots of the period with their carcasses, order, line, agent and the
// municipalities of the order's receipts; per lot, day and municipality.
const QStringList kGroupAbate = {
    QStringLiteral("select l.data, max(l.sequencia) as sequencia, cd.descricao || ' - ' || cd.uf as cidade,"),
    QStringLiteral("       count(*) as n, sum(c.peso1 + c.peso2) as peso"),
    QStringLiteral("  from kelmo_pec.carcaca_pesagem c"),
    QStringLiteral("  join kelmo_pec.lote_abate l on l.id_lote_abate = c.id_lote_abate"),
    QStringLiteral("  join kelmo_pec.ordem_compra_gado ocg on ocg.id_ordem_compra_gado = l.id_ordem_compra_gado"),
    QStringLiteral("  join kelmo_pcp.linha_producao lo on lo.id_linha_producao = ocg.id_linha_producao"),
    QStringLiteral("  join kelmo_ven.entidade ent on ent.id_entidade = ocg.id_entidade_acessor"),
    QStringLiteral("  join kelmo_pec.recebimento_gado r on r.id_ordem_compra_gado = ocg.id_ordem_compra_gado"),
    QStringLiteral("  join kelmo_pec.propriedade_rural pr on pr.id_propriedade_rural = r.id_propriedade_rural"),
    QStringLiteral("  join kelmo_fin.cep cp on cp.cep = pr.cep"),
    QStringLiteral("  join kelmo_fin.cidade cd on cd.id_cidade = cp.codigo_cidade"),
    QStringLiteral(" where l.data >= :data_inicial and l.data < :data_final_excl and ocg.codigo_empresa = 1"),
    QStringLiteral(" group by l.id_lote_abate, l.data, cd.descricao, cd.uf"),
    QStringLiteral(" order by 1, 2, 3, l.id_lote_abate"),
};

namespace {

// Builds both receipt statements from one text, so that their shared joins, company and period
// cannot drift apart. They differ in the place columns, the country join, the state filter, and
// the grouping and ordering that follow from these. The state 'EX' divides the rows: one statement
// takes everything else and the other takes only that. A row whose state is null appears in
// neither, because a comparison with null is not true in SQL.
QStringList receipts(bool interstate)
{
    // The variants have to change together. A place column that is selected must also be grouped,
    // and the order clause counts columns by position: 2 is the category, 4 the inspection code, 6
    // the edible mark, 7 the city or the country. The state is column 8 in the interstate form
    // only; in the import form column 8 is the sum. Inserting a column therefore means renumbering
    // the order clause. The date is wrapped in max because one group can span several days. The
    // country is left-joined, so a supplier without one keeps its rows, grouped under a null
    // country.
    return {
        QStringLiteral("select max(rp.data_recepcao) as data_recepcao, cat.id_categoria_sif, cat.descricao,"),
        QStringLiteral("       insp.codigo_inspecao, insp.descricao as desc_sif, prod.comestivel,"),
        interstate ? QStringLiteral("       ent.cidade, ent.uf, sum(irp.peso) as quantidade")
                   : QStringLiteral("       pais.descricao as pais, sum(irp.peso) as quantidade"),
        QStringLiteral("  from kelmo_ven.recepcao_produto rp"),
        QStringLiteral(
            "  join kelmo_ven.item_recepcao_produto irp on irp.id_recepcao_produto = rp.id_recepcao_produto"),
        QStringLiteral("  join kelmo_ven.entidade ent on ent.id_entidade = rp.id_entidade"),
        QStringLiteral("  join kelmo_ven.produto prod on prod.sequencial_produto = irp.sequencial_produto"),
        QStringLiteral("  join kelmo_pec.inspecao_federal insp on insp.id_inspecao_federal = prod.id_inspecao_federal"),
        QStringLiteral("  join kelmo_ven.v_categoria_sif cat on cat.id_categoria_sif = prod.id_categoria_sif"),
        interstate ? QStringLiteral("")
                   : QStringLiteral("  left join kelmo_fis.pais pais on pais.id_pais = ent.id_pais"),
        QStringLiteral(" where rp.codigo_empresa = 1"),
        QStringLiteral("   and rp.data_recepcao >= :data_inicial and rp.data_recepcao < :data_final_excl"),
        interstate ? QStringLiteral("   and ent.uf <> 'EX'") : QStringLiteral("   and ent.uf = 'EX'"),
        interstate
            ? QStringLiteral(" group by cat.id_categoria_sif, cat.descricao, insp.codigo_inspecao, insp.descricao,"
                             " prod.comestivel, ent.cidade, ent.uf")
            : QStringLiteral(" group by cat.id_categoria_sif, cat.descricao, insp.codigo_inspecao, insp.descricao,"
                             " prod.comestivel, pais.descricao"),
        interstate ? QStringLiteral(" order by 2, 4, 7, 8, 6") : QStringLiteral(" order by 2, 4, 7, 6"),
    };
}

} // namespace

// A const object at namespace scope is normally private to its source file. The extern
// declarations in the included header are what give these lists external linkage, so that other
// files can link to them. They are filled during static initialization, from literals only, and so
// do not depend on the order in which other globals are built.
const QStringList kGroupRecebimentoInterestadual = receipts(true);
// Grouped by country instead of city and state, so this result has eight columns where the
// interstate one has nine.
const QStringList kGroupRecebimentoImportacao = receipts(false);

// Invoiced order items of the period per category, inspection record and
// the customer's state (no returns, no origin or container rules).
const QStringList kGroupVendasInterestadual = {
    QStringLiteral("select max(p.data_faturamento) as data_faturamento, cat.id_categoria_sif, cat.descricao,"),
    QStringLiteral(
        "       insp.codigo_inspecao, insp.descricao as desc_sif, ent.uf, max(prod.comestivel) as comestivel,"),
    QStringLiteral("       sum(ip.quantidade_peso) as quantidade"),
    QStringLiteral("  from kelmo_ven.pedido p"),
    QStringLiteral("  join kelmo_ven.item_pedido ip on ip.sequencial_pedido = p.sequencial_pedido"),
    QStringLiteral("  join kelmo_ven.produto prod on prod.sequencial_produto = ip.sequencial_produto"),
    QStringLiteral("  join kelmo_fin.cliente cl on cl.codigo_cliente = p.codigo_cliente"),
    QStringLiteral("  join kelmo_ven.entidade ent on ent.id_entidade = cl.id_entidade"),
    QStringLiteral("  join kelmo_pec.inspecao_federal insp on insp.id_inspecao_federal = prod.id_inspecao_federal"),
    QStringLiteral("  join kelmo_ven.v_categoria_sif cat on cat.id_categoria_sif = prod.id_categoria_sif"),
    QStringLiteral(" where p.codigo_empresa = 1 and p.situacao = 'F'"),
    QStringLiteral("   and p.data_faturamento >= :data_inicial and p.data_faturamento < :data_final_excl"),
    QStringLiteral(" group by cat.id_categoria_sif, cat.descricao, insp.codigo_inspecao, insp.descricao, ent.uf"),
    QStringLiteral(" order by 2, 4, 6"),
};

// Items of the period's orders shipped in a container, per category,
// inspection record and the sales order's destination country.
const QStringList kGroupVendasInternacional = {
    QStringLiteral("select max(p.data_faturamento) as data_faturamento, cat.id_categoria_sif, cat.descricao,"),
    QStringLiteral("       insp.codigo_inspecao, insp.descricao as desc_sif, pais.descricao as pais_desc,"),
    QStringLiteral("       max(prod.comestivel) as comestivel, sum(ip.quantidade_peso) as quantidade"),
    QStringLiteral("  from kelmo_ven.pedido p"),
    QStringLiteral("  join kelmo_ven.container c on c.sequencial_pedido = p.sequencial_pedido"),
    QStringLiteral("  join kelmo_ven.invoice i on i.id_invoice = c.id_invoice"),
    QStringLiteral("  join kelmo_ven.ordem_venda ov on ov.id_ordem_venda = i.id_ordem_venda"),
    QStringLiteral("  join kelmo_fis.pais pais on pais.id_pais = ov.pais_destino"),
    QStringLiteral("  join kelmo_ven.item_pedido ip on ip.sequencial_pedido = p.sequencial_pedido"),
    QStringLiteral("  join kelmo_ven.produto prod on prod.sequencial_produto = ip.sequencial_produto"),
    QStringLiteral("  join kelmo_pec.inspecao_federal insp on insp.id_inspecao_federal = prod.id_inspecao_federal"),
    QStringLiteral("  join kelmo_ven.v_categoria_sif cat on cat.id_categoria_sif = prod.id_categoria_sif"),
    QStringLiteral(" where p.codigo_empresa = 1 and p.situacao = 'F'"),
    QStringLiteral("   and p.data_faturamento >= :data_inicial and p.data_faturamento < :data_final_excl"),
    QStringLiteral(
        " group by cat.id_categoria_sif, cat.descricao, insp.codigo_inspecao, insp.descricao, pais.descricao"),
    QStringLiteral(" order by 2, 4, 6"),
};

// Lots and weighings of the period with their products, per category,
// inspection record and edibility (no lot parameter, order, line grant,
// cancellation or reversal rules, no by-products).
const QStringList kGroupProducao = {
    QStringLiteral("select cat.id_categoria_sif, cat.descricao, insp.codigo_inspecao, insp.descricao as desc_sif,"),
    QStringLiteral("       prod.comestivel, max(t.dia) as data_producao, sum(t.peso) as quantidade"),
    QStringLiteral("  from (select le.sequencial_produto, le.data_producao as dia, le.peso"),
    QStringLiteral("          from kelmo_pcp.lote_entrada le"),
    QStringLiteral("         where le.codigo_empresa = 1"),
    QStringLiteral("           and le.data_producao >= :data_inicial and le.data_producao < :data_final_excl"),
    QStringLiteral("        union all"),
    QStringLiteral("        select pp.sequencial_produto, pp.data_movimento, pp.peso"),
    QStringLiteral("          from kelmo_pcp.pesagem_produto pp"),
    QStringLiteral("         where pp.codigo_empresa = 1"),
    QStringLiteral("           and pp.data_movimento >= :data_inicial and pp.data_movimento < :data_final_excl) t"),
    QStringLiteral("  join kelmo_ven.produto prod on prod.sequencial_produto = t.sequencial_produto"),
    QStringLiteral("  join kelmo_pec.inspecao_federal insp on insp.id_inspecao_federal = prod.id_inspecao_federal"),
    QStringLiteral("  join kelmo_ven.v_categoria_sif cat on cat.id_categoria_sif = prod.id_categoria_sif"),
    QStringLiteral(
        " group by cat.id_categoria_sif, cat.descricao, insp.codigo_inspecao, insp.descricao, prod.comestivel"),
    QStringLiteral(" order by 1, 3, 5"),
};

// Returns the list by reference so that callers append to it directly. Rows print in the order
// they were added, and nothing here removes them.
std::vector<GroupRow> &groupRows()
{
    // Built on the first call, so it is ready whenever a caller first needs it.
    static std::vector<GroupRow> rows;
    return rows;
}

// Prints whatever has been collected so far; with no rows only the title and headings appear.
void printGroupTable()
{
    std::printf("\nthe map's statement against the engine's own join and grouping of the same rows (min / median):\n");
    // Column widths must match the row format below: two times of width 8 and a slash fill 17
    // characters, and a ratio of width 7 with its "x" fills 8.
    std::printf("%-10s %-26s %-9s %6s %17s %6s %17s %8s\n", "engine", "map", "period", "groups", "group s", "rows",
                "statement s", "st/group");
    // The ratio compares the two minimums, the runs least disturbed by other load: 0.150 s for the
    // statement against 0.100 s for the grouping prints 1.50x. A grouping time of zero prints
    // 0.00x instead of dividing by it. The temporary byte arrays live until the end of the printf
    // call, so their pointers stay valid.
    for (const GroupRow &r : groupRows())
        std::printf("%-10s %-26s %-9s %6d %8.3f/%8.3f %6d %8.3f/%8.3f %7.2fx\n", r.engine.toUtf8().constData(),
                    r.map.toUtf8().constData(), r.period.toUtf8().constData(), r.groupRows, r.group.min, r.group.median,
                    r.rows, r.query.min, r.query.median, r.group.min > 0 ? r.query.min / r.group.min : 0.0);
}

// Prepares the query once and times only the repeated part: binding, opening and reading to the
// end. repeat must be at least 1, because the statistics need a value.
Stats timedGroup(int repeat, const QStringList &sql, const QDate &first, const QDate &last, int *rows)
{
    // Only the two dates are filled in; the statements fix the company themselves.
    report::MapParams p;
    p.dataInicial = first;
    p.dataFinal = last;
    db::Query q;
    q.setSql(sql);
    q.setFetchMode(db::FetchMode::Forward);
    const Stats s = timed(repeat, [&] {
        // Ends the previous repeat's result before binding again; on the first pass nothing is
        // open yet.
        q.close();
        maps::bindPeriod(q, p);
        q.open();
        int n = 0;
        // Reads to the last row because an engine may still be producing rows after the open, and
        // that work belongs in the time. Rows are counted without reading a column.
        for (; !q.eof(); q.next())
            ++n;
        // Each repeat overwrites the count with its own. A null pointer means the caller does not
        // want it.
        if (rows)
            *rows = n;
    });
    // The last repeat leaves its result open; closing it here keeps that step out of the measured
    // time.
    q.close();
    return s;
}

} // namespace ded::bench
