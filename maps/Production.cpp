/*
 * Defines the production map and the functions that run for it. The code lists are stored under
 * their keys before the statement opens, productionStatement switches on the sections whose
 * filters are in use, and bindProduction supplies their parameters. Statement and binding must
 * apply the same test, a code other than 0, or a section would be on without its value.
 * readCodeList is the one parser behind the sections, the stored lists and the report header,
 * which keeps them in step.
 */
#include "Production.h"
#include "MapOptions.h"

#include "Period.h"
#include "db/Kelmo.h"
#include "db/Query.h"
#include "db/SqlMarkers.h"
#include "driver/Ports.h"
#include "engine/Model.h"

#include <QLocale>
#include <cmath>

namespace ded::maps {

// The lines "10", " " and "x" give codes {10}, invalid {"x"}, used true and display "10,x,". A
// list with only unreadable lines still counts as used, so its section is switched on.
CodeList readCodeList(const QStringList &lines)
{
    CodeList out;
    for (const QString &line : lines) {
        const QString code = line.trimmed();
        if (code.isEmpty())
            continue;
        out.used = true;
        bool ok = false;
        // The C locale reads a decimal point whatever the user's settings are. The finite test is
        // needed because "inf" and "nan" also convert successfully.
        const double v = QLocale::c().toDouble(code, &ok);
        if (ok && std::isfinite(v))
            out.codes << v;
        else
            out.invalid << line;
        // Unreadable entries are shown as well, and the comma after the last one is left for
        // withoutLastChar to cut.
        out.display += code + QLatin1Char(',');
    }
    return out;
}

QString tipoProducaoTexto(const report::MapParams &p)
{
    return p.cbTipoProd == 0 ? QStringLiteral("Automática") : QStringLiteral("Manual");
}

QStringList productionStatement(const QStringList &stored, const report::MapParams &p)
{
    QStringList on;
    if (p.numLote != 0)
        on << QStringLiteral("NRO_LOTE");
    if (p.numOrdem != 0)
        on << QStringLiteral("TABELA");
    if (p.numGrupo != 0)
        on << QStringLiteral("GRUPO");
    if (p.numFamilia != 0)
        on << QStringLiteral("FAMILIA");
    if (p.numFamiliaRend != 0)
        on << QStringLiteral("FAMILIA_REND");
    if (p.numLinha != 0)
        on << QStringLiteral("LINHA");
    if (readCodeList(p.memoLinhaProd).used)
        on << QStringLiteral("LINHA_PRODUCAO");
    if (readCodeList(p.memoLinhaProdNao).used)
        on << QStringLiteral("LINHA_PRODUCAO_NAO");
    if (readCodeList(p.memoGrupoSIFNao).used)
        on << QStringLiteral("INSP_CODIGO_NAO");

    // The lines are joined so that a section spanning several of them can be switched in one text,
    // then split again for the caller.
    QString text = stored.join(QLatin1Char('\n'));
    // Everything goes off before the chosen sections go on, so the result depends on this press
    // alone and not on how the stored text was left. A name missing from kProductionSections would
    // escape this reset.
    db::switchSections(text, kProductionSections, db::SectionState::Off);
    db::switchSections(text, on, db::SectionState::On);
    return text.split(QLatin1Char('\n'));
}

void bindProduction(db::Query &q, const report::MapParams &p)
{
    q.setFloat(QStringLiteral("codigo_empresa"), p.codigoEmpresa);
    bindPeriod(q, p);
    q.setFloat(QStringLiteral("CODIGO_INSP"), p.numSIF);
    q.setFloat(QStringLiteral("CODIGO_CATEGORIA"), p.numCategoria);
    q.setText(QStringLiteral("operacao"), QStringLiteral("P"));
    q.setText(QStringLiteral("especie_movimento"), QStringLiteral("PRD"));
    // Any index other than 0 is bound as 1, the same split that tipoProducaoTexto prints as
    // "Manual".
    q.setInteger(QStringLiteral("tipo_producao"), p.cbTipoProd == 0 ? 0 : 1);

    // A section is on exactly when its code is not 0; its code is bound
    // whenever it is on, so no value of an earlier press lingers.
    const auto optional = [&q](const char *name, double v) {
        if (v != 0)
            q.setFloat(QString::fromLatin1(name), v);
    };
    optional("P_NUMERO_LOTE", p.numLote);
    optional("ID_TABELA_PCP", p.numOrdem);
    optional("CODIGO_GRUPO", p.numGrupo);
    optional("CODIGO_FAMILIA", p.numFamilia);
    optional("CODIGO_FAMILIA_REND", p.numFamiliaRend);
    // Format 'f' with no decimals writes 1234567 as "1234567"; the default format would give
    // "1.23457e+06", which matches no code.
    if (p.numLinha != 0) // the sales line's code is text in the ERP
        q.setText(QStringLiteral("CODIGO_LINHA"), QString::number(p.numLinha, 'f', 0));
}

void fillProductionLists(const report::MapParams &p, report::MessagePort *messages)
{
    const std::pair<int, const QStringList *> lists[] = {
        {kChaveLinhaProducao, &p.memoLinhaProd},
        {kChaveGrupoSifNao, &p.memoGrupoSIFNao},
        {kChaveLinhaProducaoNao, &p.memoLinhaProdNao},
    };
    for (const auto &[chave, lines] : lists) {
        // Each key is cleared even when its list is empty, so codes from an earlier press don't
        // remain.
        db::LimpaClausulaIn(chave);
        const CodeList list = readCodeList(*lines);
        for (double code : list.codes)
            db::InsereClausulaIn(chave, code);
        // The port may be null; unreadable lines are then skipped without a warning, and the
        // readable codes are stored either way.
        if (messages)
            for (const QString &line : list.invalid)
                messages->showMessage(report::MessageKind::Warning, kCampoInvalido + line);
    }
}

static QString withoutLastChar(QString s)
{
    // Chopping an empty string does nothing, so an unused list stays empty.
    s.chop(1);
    return s;
}

QList<std::pair<QString, QString>> productionHeaderLabels(const report::SectionContext &ctx)
{
    const report::MapParams &p = ctx.params;
    // The lines "10" and "20" print as "10,20". Without any line the header says "< Todas >",
    // while the two exclusion lists stay blank.
    const CodeList linhas = readCodeList(p.memoLinhaProd);
    return {
        {QStringLiteral("ppProducaoAuto"), tipoProducaoTexto(p)},
        {QStringLiteral("pplDescEmpresaProducao"), ctx.texts.empresa},
        {QStringLiteral("pplDescPeriodoProducao"), ctx.texts.periodo},
        {QStringLiteral("pplGrupoSifProducao"), ctx.texts.grupoSif},
        {QStringLiteral("ppCategoriaProducao"), ctx.texts.categoriaSif},
        {QStringLiteral("ppLoteProducao"), p.lbLote},
        {QStringLiteral("ppFamiliaProducao"), p.lbFamilia},
        {QStringLiteral("ppFamiliaRendProducao"), p.lbFamiliaRend},
        {QStringLiteral("ppOrdemProducao"), p.lbOrdem},
        {QStringLiteral("ppGrupoProducao"), p.lbGrupo},
        {QStringLiteral("ppLinhaProducao"),
         linhas.display.isEmpty() ? QStringLiteral("< Todas >") : withoutLastChar(linhas.display)},
        {QStringLiteral("ppGrupoN2"), withoutLastChar(readCodeList(p.memoGrupoSIFNao).display)},
        {QStringLiteral("ppLinhaN2"), withoutLastChar(readCodeList(p.memoLinhaProdNao).display)},
    };
}

void prepareProductionReport(engine::Report &r, const report::MapParams &p)
{
    const bool naoListar =
        !readCodeList(p.memoGrupoSIFNao).display.isEmpty() || !readCodeList(p.memoLinhaProdNao).display.isEmpty();
    // The exclusion block is shown or hidden as a whole, even if just one of the two lists is
    // filled. Visibility is set both ways, so an earlier state doesn't carry over.
    for (const char *name : {"ppNaoListar", "ppGrupoN1", "ppGrupoN2", "ppLinhaN1", "ppLinhaN2", "ppShape1"})
        r.component(QString::fromLatin1(name)).setVisible(naoListar);
    for (const char *name : {"lblSobra", "ppDBSobra", "ppDBCalcSobra2"})
        r.component(QString::fromLatin1(name)).setVisible(p.ckVisualizaSobras);
    r.checkBox(QStringLiteral("ckVisualisarSobrasProducao")).setChecked(p.ckVisualizaSobras);
}

MapDefinition productionMap()
{
    MapDefinition d;
    // The SIF options are joined in because bindProduction always binds numSIF and numCategoria, 0
    // included.
    d.options = sifFilterOptions() + productionOptions();
    d.position = 6;
    d.name = QStringLiteral("producao");
    d.caption = QStringLiteral("Mapa de Produção");
    d.reportName = QStringLiteral("ppRelMapaProd");
    d.noDataWarning = QStringLiteral("Mapa de Produção - Nenhuma informação encontrada!");
    d.statement = QStringLiteral("producao.sql");
    d.ticked = [](const report::MapParams &p) { return p.ckMapaProducao; };
    d.tick = [](report::MapParams &p) { p.ckMapaProducao = true; };
    // The lists are filled here so that they are in place, on the same connection, when the
    // statement opens.
    d.beforeOpen = [](const report::SectionContext &ctx) { fillProductionLists(ctx.params, ctx.messages); };
    d.adjust = productionStatement;
    d.bind = bindProduction;
    d.headerLabels = productionHeaderLabels;
    d.prepareReport = [](engine::Report &r, const report::SectionContext &ctx) {
        prepareProductionReport(r, ctx.params);
    };
    d.headerComponents = {QStringLiteral("lblNomeUsuarioProducao"), QStringLiteral("ImageLogoProducao"),
                          QStringLiteral("ppLabel119")};
    d.stockFeed = report::StockFeed{1, QStringLiteral("data_producao"), 1};
    return d;
}

} // namespace ded::maps
