/*
 * Defines the two sales maps and binds their parameters. Both share bindCommon() for company,
 * period, SIF filters and fixed values, and differ in the destination: the interstate map passes
 * the field's text on as UF, the international one requires a country code as PAIS. The section
 * runs the binder before it opens its query, so an unusable country ends the opening with
 * InvalidDestino before a row is read.
 */
#include "Sales.h"
#include "MapOptions.h"

#include "Period.h"
#include "db/Query.h"

namespace ded::maps {

namespace {

// Only orders in this situation (invoiced) count.
const QString kSitPed = QStringLiteral("F");
// The order-category operation that sends container orders to the interstate map.
const QString kSitOp = QStringLiteral("R");
// The value the company permission function returns for a company the user may see.
constexpr double kEmpPermissao = 1;

// Holds what both sales statements take; each binder adds its own destination afterwards, because
// the parameter name and the check differ.
void bindCommon(db::Query &q, const report::MapParams &p)
{
    q.setFloat(QStringLiteral("codigo_empresa"), p.codigoEmpresa);
    bindPeriod(q, p);
    q.setFloat(QStringLiteral("CODIGO_INSP"), p.numSIF);
    q.setFloat(QStringLiteral("CODIGO_CATEGORIA"), p.numCategoria);
    q.setText(QStringLiteral("SIT_PED"), kSitPed);
    q.setFloat(QStringLiteral("emp_permissao"), kEmpPermissao);
    q.setText(QStringLiteral("SIT_OP"), kSitOp);
}

} // namespace

QString destinoParam(const QString &edDestino)
{
    // " SP " becomes "SP"; a field of blanks becomes "0".
    const QString t = edDestino.trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

QString paisParam(const QString &edDestino)
{
    const QString t = destinoParam(edDestino);
    // A country code is a whole number of the country table; anything else
    // could only fail inside the statement, with a less readable message.
    bool ok = false;
    const qlonglong code = t.toLongLong(&ok);
    // "2147483647" passes; "2147483648" still parses as 64 bits but exceeds the limit, "-1" is
    // negative and "BR" leaves ok false, so these three throw. An empty field arrives as "0" and
    // passes.
    if (!ok || code < 0 || code > 2147483647)
        throw InvalidDestino(QStringLiteral("Destino inválido para o Mapa de Vendas Internacional: \"%1\" "
                                            "(informe o código do país)")
                                 .arg(t)
                                 .toStdString());
    // Returns the trimmed text, not the parsed number, since PAIS is bound as text: "007" stays
    // "007".
    return t;
}

void bindInterstateSales(db::Query &q, const report::MapParams &p)
{
    bindCommon(q, p);
    // No check is made here: a text that is no state code goes to the statement as typed, apart
    // from outer blanks.
    q.setText(QStringLiteral("UF"), destinoParam(p.edDestino));
}

void bindInternationalSales(db::Query &q, const report::MapParams &p)
{
    bindCommon(q, p);
    // May throw after the common values are bound; the section has closed the query before
    // binding, so no rows are open then.
    q.setText(QStringLiteral("PAIS"), paisParam(p.edDestino));
}

MapDefinition interstateSalesMap()
{
    MapDefinition d;
    d.options = sifFilterOptions() + salesOptions();
    d.position = 4;
    d.name = QStringLiteral("vendas-interestadual");
    d.caption = QStringLiteral("Mapa de Vendas Interestadual");
    d.reportName = QStringLiteral("ppRelVendEst");
    d.noDataWarning = QStringLiteral("Mapa de Vendas Estaduais - Nenhuma informação encontrada!");
    d.statement = QStringLiteral("vendas_interestadual.sql");
    d.ticked = [](const report::MapParams &p) { return p.ckMapaVendas && p.ckEstadualMapaVendas; };
    // Clears the international box so that only this one of the two sales maps is selected.
    d.tick = [](report::MapParams &p) {
        p.ckMapaVendas = p.ckEstadualMapaVendas = true;
        p.ckInternacionalMapaVendas = false;
    };
    d.bind = bindInterstateSales;
    d.headerLabels = [](const report::SectionContext &ctx) {
        return QList<std::pair<QString, QString>>{
            {QStringLiteral("pplDescEmpresaVendEst"), ctx.texts.empresa},
            {QStringLiteral("pplDescPeriodoVendEst"), ctx.texts.periodo},
            {QStringLiteral("ppGrupoSIFVendEst"), ctx.texts.grupoSif},
            {QStringLiteral("ppCategoriaVendEst"), ctx.texts.categoriaSif},
            {QStringLiteral("ppDestinoVendEst"), ctx.texts.destino},
        };
    };
    d.headerComponents = {QStringLiteral("ppLabel94"), QStringLiteral("ImageLogoVendEst"), QStringLiteral("ppLabel49")};
    // The -1 goes with the sales maps' role as exits in the stock map; the receipt maps pass 1.
    d.stockFeed = report::StockFeed{4, QStringLiteral("data_faturamento"), -1};
    return d;
}

MapDefinition internationalSalesMap()
{
    MapDefinition d;
    d.options = sifFilterOptions() + salesOptions();
    d.position = 5;
    d.name = QStringLiteral("vendas-internacional");
    d.caption = QStringLiteral("Mapa de Vendas Internacional");
    d.reportName = QStringLiteral("ppRelVendInt");
    d.noDataWarning = QStringLiteral("Mapa de Vendas Internacionais - Nenhuma informação encontrada!");
    d.statement = QStringLiteral("vendas_internacional.sql");
    d.ticked = [](const report::MapParams &p) { return p.ckMapaVendas && p.ckInternacionalMapaVendas; };
    // Without the clearing, the interstate map could stay ticked as well, since both test
    // ckMapaVendas.
    d.tick = [](report::MapParams &p) {
        p.ckMapaVendas = p.ckInternacionalMapaVendas = true;
        p.ckEstadualMapaVendas = false;
    };
    d.bind = bindInternationalSales;
    d.headerLabels = [](const report::SectionContext &ctx) {
        return QList<std::pair<QString, QString>>{
            {QStringLiteral("pplDescEmpresaVendInt"), ctx.texts.empresa},
            {QStringLiteral("pplDescPeriodoVendInt"), ctx.texts.periodo},
            {QStringLiteral("pplGrupoSifVendInt1"), ctx.texts.grupoSif},
            {QStringLiteral("ppCategoriaVendInt"), ctx.texts.categoriaSif},
            {QStringLiteral("ppDestinoVendInt"), ctx.texts.destino},
        };
    };
    d.headerComponents = {QStringLiteral("ppLabel102"), QStringLiteral("ImageLogoVendInt"),
                          QStringLiteral("ppLabel100")};
    d.stockFeed = report::StockFeed{5, QStringLiteral("data_faturamento"), -1};
    return d;
}

} // namespace ded::maps
