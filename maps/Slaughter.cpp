#include "Slaughter.h"

#include "engine/Model.h"
#include "db/Database.h"
#include "engine/Template.h"

#include <QTime>

namespace ded::maps {

QStringList slaughterSql()
{
    // Carcasses are reduced to one row per lot first (cl: weight sum and the
    // greatest category), so the joins below work on lots, not on carcass
    // rows. The category is worked out once per weighing classification (k);
    // k is grouped so that SQLite keeps it as a small table instead of
    // folding it into the carcass scan and testing every carcass row.
    // Category test: REPLACE is case-sensitive on every engine (LIKE is not on
    // SQLite), and replacing by one character keeps the text non-empty.
    // Every lot row is repeated once per receipt key (property, order, owner)
    // of its purchase order, so a lot received from several properties shows
    // on each municipality's line with its full figures, and its weight counts
    // once per key when two keys share a municipality.
    // The company and line codes (bound as floating-point numbers) are cast to
    // integers, so that PostgreSQL compares the integer columns directly and
    // estimates the filters from their statistics; both codes are whole
    // numbers. An order without a company matches only when every company is
    // asked for (code 0), which is what coalescing it to 0 would give.
    return {
        QStringLiteral("select l.data as data,"),
        QStringLiteral("       max(l.sequencia) as sequencia,"),
        QStringLiteral("       cd.descricao || ' - ' || cd.uf as cidade,"),
        QStringLiteral("       max(cl.sexo) as sexo,"),
        QStringLiteral("       max(lac.quantidade) as quantidade,"),
        QStringLiteral("       sum(cl.peso_total) as peso_total,"),
        QStringLiteral("       max(lac.qt_morto) as qt_morto,"),
        QStringLiteral("       gt.numero_gta as numero_gta,"),
        QStringLiteral("       gs.serie as serie"),
        QStringLiteral("  from (select lp.id_lote_abate,"),
        QStringLiteral("               max(k.sexo) as sexo,"),
        QStringLiteral("               sum(c.peso1 + c.peso2) as peso_total"),
        QStringLiteral("          from kelmo_pec.lote_abate lp"),
        QStringLiteral("          join kelmo_pec.carcaca_pesagem c on c.id_lote_abate = lp.id_lote_abate"),
        QStringLiteral("          join (select p.id_classificacao_pesagem,"),
        QStringLiteral("                       max(case"),
        QStringLiteral("                             when replace(e.descricao, 'PORCO', '#') <> e.descricao"),
        QStringLiteral("                               or replace(e.descricao, 'PORCA', '#') <> e.descricao"),
        QStringLiteral("                               or replace(e.descricao, 'SUINO', '#') <> e.descricao then"),
        QStringLiteral("                               case e.sexo when 'F' then 'SUINO FÊMEA' when 'M' then 'SUINO MACHO' end"),
        QStringLiteral("                             else"),
        QStringLiteral("                               case e.sexo when 'F' then 'BOVINO FÊMEA' when 'M' then 'BOVINO MACHO' end"),
        QStringLiteral("                           end) as sexo"),
        QStringLiteral("                  from kelmo_pec.classificacao_pesagem p"),
        QStringLiteral("                  join kelmo_pec.especie_gado e on e.id_especie_gado = p.id_especie_gado"),
        QStringLiteral("                 group by p.id_classificacao_pesagem) k"),
        QStringLiteral("            on k.id_classificacao_pesagem = c.id_classificacao_pesagem"),
        QStringLiteral("         where lp.data between :data_inicial and :data_final"),
        QStringLiteral("         group by lp.id_lote_abate) cl"),
        QStringLiteral("  join kelmo_pec.lote_abate l on l.id_lote_abate = cl.id_lote_abate"),
        QStringLiteral("  join kelmo_pec.ordem_compra_gado ocg on ocg.id_ordem_compra_gado = l.id_ordem_compra_gado"),
        QStringLiteral("  join kelmo_pcp.linha_producao lo"),
        QStringLiteral("    on lo.id_linha_producao = ocg.id_linha_producao and lo.tipo_processo = 'M'"),
        QStringLiteral("  join kelmo_ven.entidade ent on ent.id_entidade = ocg.id_entidade_acessor"),
        QStringLiteral("  join (select id_lote_abate,"),
        QStringLiteral("               sum(quantidade) as quantidade,"),
        QStringLiteral("               sum(quantidade_morto + quantidade_emergencia) as qt_morto"),
        QStringLiteral("          from kelmo_pec.lote_abate_curral"),
        QStringLiteral("         group by id_lote_abate) lac on lac.id_lote_abate = l.id_lote_abate"),
        QStringLiteral("  left join (select id_lote_abate, max(numero_gta) as numero_gta"),
        QStringLiteral("               from kelmo_pec.gta group by id_lote_abate) gt"),
        QStringLiteral("    on gt.id_lote_abate = l.id_lote_abate"),
        QStringLiteral("  left join (select id_lote_abate, numero_gta, min(serie) as serie"),
        QStringLiteral("               from kelmo_pec.gta group by id_lote_abate, numero_gta) gs"),
        QStringLiteral("    on gs.id_lote_abate = gt.id_lote_abate and gs.numero_gta = gt.numero_gta"),
        QStringLiteral("  join (select distinct id_propriedade_rural, id_ordem_compra_gado, id_entidade_proprietario"),
        QStringLiteral("          from kelmo_pec.recebimento_gado) re"),
        QStringLiteral("    on re.id_ordem_compra_gado = ocg.id_ordem_compra_gado"),
        QStringLiteral("  join kelmo_pec.propriedade_rural pr on pr.id_propriedade_rural = re.id_propriedade_rural"),
        QStringLiteral("  join kelmo_fin.cep cp on cp.cep = pr.cep"),
        QStringLiteral("  join kelmo_fin.cidade cd on cd.id_cidade = cp.codigo_cidade"),
        QStringLiteral(" where (:codigo_empresa = 0 or ocg.codigo_empresa = cast(:codigo_empresa as integer))"),
        QStringLiteral("   and (:id_linha_producao = 0 or lo.id_linha_producao = cast(:id_linha_producao as integer))"),
        QStringLiteral(" group by l.id_lote_abate, l.data, cd.descricao || ' - ' || cd.uf, gt.numero_gta, gs.serie"),
        kOrderMarker,
        kOrderByLote,
    };
}

QStringList switchOrderSection(const QStringList &lines, bool porMunicipio)
{
    QStringList out = lines;
    int last = -1;
    for (int i = 0; i < out.size(); ++i)
        if (out[i].contains(kOrderMarker))
            last = i;
    if (last >= 0)
        out.erase(out.begin() + last, out.end());
    out << kOrderMarker << (porMunicipio ? kOrderByMunicipio : kOrderByLoteSwitched);
    return out;
}

void bindSlaughter(db::Query &q, const report::MapParams &p)
{
    q.setFloat(QStringLiteral("id_linha_producao"), p.idLinhaProducao);
    q.setFloat(QStringLiteral("codigo_empresa"), p.codigoEmpresa);
    q.setDate(QStringLiteral("data_inicial"), p.dataInicial);
    q.setDateTime(QStringLiteral("data_final"), QDateTime(p.dataFinal, QTime(23, 59, 59)));
}

SlaughterSection::SlaughterSection()
    : m_query(QString::fromLatin1(db::kDataBase)), m_rows(m_query)
{
    m_query.setSql(slaughterSql());
}

SlaughterSection::~SlaughterSection() = default;

void SlaughterSection::setOrdenarPorMunicipio(bool porMunicipio)
{
    m_query.setSql(switchOrderSection(m_query.sql(), porMunicipio));
}

engine::Report *SlaughterSection::report()
{
    if (!m_report) {
        m_report = engine::loadTemplate(reportName());
        m_report->setPipeline(&m_rows);
    }
    return m_report.get();
}

void SlaughterSection::open(const report::SectionContext &ctx)
{
    m_query.close();
    m_query.prepare();
    bindSlaughter(m_query, ctx.params);

    engine::Report &r = *report();
    r.label(QStringLiteral("rlblPeriodoAbate")).setText(ctx.texts.periodo);
    r.label(QStringLiteral("rlblEmpresa")).setText(ctx.texts.empresa);
    r.label(QStringLiteral("rblLinhaProducaoAbate")).setText(ctx.params.linhaDescricao);

    m_query.open();
}

} // namespace ded::maps
