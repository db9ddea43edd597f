/*
 * Defines the slaughter map: chooses the statement's order by the municipality switch, binds line,
 * company and period, and names the report's header components. At each opening the section calls
 * slaughterStatement() first, then bindSlaughter() on the query holding the resulting text.
 */
#include "Slaughter.h"
#include "MapOptions.h"

#include "Period.h"
#include "db/Query.h"
#include "db/SqlMarkers.h"

namespace ded::maps {

QStringList slaughterStatement(const QStringList &stored, const report::MapParams &p)
{
    // Starts from the stored text rather than the last one run, so switching between the two
    // orders leaves nothing of the earlier choice.
    return db::replaceOrderBy(stored, p.ckOrdMunicipio ? kOrderByMunicipio : kOrderByLote);
}

void bindSlaughter(db::Query &q, const report::MapParams &p)
{
    q.setFloat(QStringLiteral("id_linha_producao"), p.idLinhaProducao);
    q.setFloat(QStringLiteral("codigo_empresa"), p.codigoEmpresa);
    bindPeriod(q, p);
}

MapDefinition slaughterMap()
{
    MapDefinition d;
    d.position = 1;
    d.name = QStringLiteral("abate");
    d.caption = QStringLiteral("Mapa de Abate");
    d.reportName = QStringLiteral("ppRelAbate");
    d.noDataWarning = QStringLiteral("Mapa de Abate - Nenhuma informação encontrada!");
    d.statement = QStringLiteral("abate.sql");
    d.ticked = [](const report::MapParams &p) { return p.ckMapaAbate; };
    d.tick = [](report::MapParams &p) { p.ckMapaAbate = true; };
    d.adjust = slaughterStatement;
    d.bind = bindSlaughter;
    // The line shown is the description from the parameters, while the filter uses
    // idLinhaProducao, so both must stand for the same production line.
    d.headerLabels = [](const report::SectionContext &ctx) {
        return QList<std::pair<QString, QString>>{
            {QStringLiteral("rlblPeriodoAbate"), ctx.texts.periodo},
            {QStringLiteral("rlblEmpresa"), ctx.texts.empresa},
            {QStringLiteral("rblLinhaProducaoAbate"), ctx.params.linhaDescricao},
        };
    };
    d.headerComponents = {QStringLiteral("pplNomeUsuarioMPAbate"), QStringLiteral("ppImageLogo"),
                          QStringLiteral("ppLabel1")};
    d.options = slaughterOptions();
    return d;
}

} // namespace ded::maps
