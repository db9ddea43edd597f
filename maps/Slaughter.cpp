#include "Slaughter.h"

#include "engine/Model.h"
#include "db/Database.h"
#include "engine/Template.h"

#include <QTime>

namespace ded::maps {

QStringList slaughterSql()
{
    // Every carcass row is repeated once per receipt key (property, order,
    // owner) of its lot's purchase order, so a lot received from several
    // properties shows on each municipality's line with its full figures.
    // Category test: REPLACE is case-sensitive on every engine (LIKE is not on
    // SQLite), and replacing by one character keeps the text non-empty.
    return {
        QStringLiteral("select tbm.data as data,"),
        QStringLiteral("       max(tbm.sequencia) as sequencia,"),
        QStringLiteral("       tbm.cidade as cidade,"),
        QStringLiteral("       max(tbm.sexo) as sexo,"),
        QStringLiteral("       max(tbm.quantidade) as quantidade,"),
        QStringLiteral("       sum(tbm.peso_total) as peso_total,"),
        QStringLiteral("       max(tbm.qt_morto) as qt_morto,"),
        QStringLiteral("       tbm.numero_gta as numero_gta,"),
        QStringLiteral("       tbm.serie as serie"),
        QStringLiteral("  from (select l.id_lote_abate,"),
        QStringLiteral("               l.data,"),
        QStringLiteral("               l.sequencia,"),
        QStringLiteral("               cd.descricao || ' - ' || cd.uf as cidade,"),
        QStringLiteral("               case"),
        QStringLiteral("                 when replace(e.descricao, 'PORCO', '#') <> e.descricao"),
        QStringLiteral("                   or replace(e.descricao, 'PORCA', '#') <> e.descricao"),
        QStringLiteral("                   or replace(e.descricao, 'SUINO', '#') <> e.descricao then"),
        QStringLiteral("                   case e.sexo when 'F' then 'SUINO FÊMEA' when 'M' then 'SUINO MACHO' end"),
        QStringLiteral("                 else"),
        QStringLiteral("                   case e.sexo when 'F' then 'BOVINO FÊMEA' when 'M' then 'BOVINO MACHO' end"),
        QStringLiteral("               end as sexo,"),
        QStringLiteral("               lac.quantidade,"),
        QStringLiteral("               c.peso1 + c.peso2 as peso_total,"),
        QStringLiteral("               lac.qt_morto,"),
        QStringLiteral("               gt.numero_gta,"),
        QStringLiteral("               gs.serie"),
        QStringLiteral("          from kelmo_pec.carcaca_pesagem c"),
        QStringLiteral("          join kelmo_pec.classificacao_pesagem p"),
        QStringLiteral("            on p.id_classificacao_pesagem = c.id_classificacao_pesagem"),
        QStringLiteral("          join kelmo_pec.especie_gado e on e.id_especie_gado = p.id_especie_gado"),
        QStringLiteral("          join kelmo_pec.lote_abate l on l.id_lote_abate = c.id_lote_abate"),
        QStringLiteral("          join kelmo_pec.ordem_compra_gado ocg"),
        QStringLiteral("            on ocg.id_ordem_compra_gado = l.id_ordem_compra_gado"),
        QStringLiteral("          left join kelmo_fis.empresa emp on emp.codigo_empresa = ocg.codigo_empresa"),
        QStringLiteral("          join (select distinct id_propriedade_rural, id_ordem_compra_gado, id_entidade_proprietario"),
        QStringLiteral("                  from kelmo_pec.recebimento_gado) re"),
        QStringLiteral("            on re.id_ordem_compra_gado = ocg.id_ordem_compra_gado"),
        QStringLiteral("          join kelmo_pcp.linha_producao lo"),
        QStringLiteral("            on lo.id_linha_producao = ocg.id_linha_producao and lo.tipo_processo = 'M'"),
        QStringLiteral("          join (select id_lote_abate,"),
        QStringLiteral("                       sum(quantidade) as quantidade,"),
        QStringLiteral("                       sum(quantidade_morto + quantidade_emergencia) as qt_morto"),
        QStringLiteral("                  from kelmo_pec.lote_abate_curral"),
        QStringLiteral("                 group by id_lote_abate) lac on lac.id_lote_abate = l.id_lote_abate"),
        QStringLiteral("          join kelmo_ven.entidade ent on ent.id_entidade = ocg.id_entidade_acessor"),
        QStringLiteral("          join kelmo_pec.propriedade_rural pr on pr.id_propriedade_rural = re.id_propriedade_rural"),
        QStringLiteral("          join kelmo_fin.cep cp on cp.cep = pr.cep"),
        QStringLiteral("          join kelmo_fin.cidade cd on cd.id_cidade = cp.codigo_cidade"),
        QStringLiteral("          left join (select id_lote_abate, max(numero_gta) as numero_gta"),
        QStringLiteral("                       from kelmo_pec.gta group by id_lote_abate) gt"),
        QStringLiteral("            on gt.id_lote_abate = l.id_lote_abate"),
        QStringLiteral("          left join (select id_lote_abate, numero_gta, min(serie) as serie"),
        QStringLiteral("                       from kelmo_pec.gta group by id_lote_abate, numero_gta) gs"),
        QStringLiteral("            on gs.id_lote_abate = gt.id_lote_abate and gs.numero_gta = gt.numero_gta"),
        QStringLiteral("         where (:codigo_empresa = 0 or coalesce(ocg.codigo_empresa, 0) = :codigo_empresa)"),
        QStringLiteral("           and (:id_linha_producao = 0 or lo.id_linha_producao = :id_linha_producao)"),
        QStringLiteral("           and l.data between :data_inicial and :data_final) tbm"),
        QStringLiteral(" group by tbm.id_lote_abate, tbm.data, tbm.cidade, tbm.numero_gta, tbm.serie"),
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
