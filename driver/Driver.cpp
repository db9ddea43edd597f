#include "Driver.h"
#include "PageHeader.h"

#include "ParamRules.h"
#include "core/Progress.h"
#include "core/SilentAbort.h"
#include "db/Database.h"

namespace ded::report {

OutputMode modeForSender(const QObject *sender)
{
    if (sender && sender->objectName() == QLatin1String("B_Imprime"))
        return OutputMode::Print;
    return OutputMode::Preview;
}

void validateParams(const MapParams &p, DriverPorts &ports)
{
    auto fail = [&](const QString &text, bool focus) {
        ports.messages.showMessage(MessageKind::Error, text);
        if (focus)
            ports.focus.requestFocus(kFocusDataInicial);
        abortSilently();
    };

    const QString blank = QStringLiteral(" ");
    if (p.dataInicialTexto == blank || p.dataFinalTexto == blank)
        fail(msg::kDataInvalida, true);
    if (!finalDayAccepted(p.dataFinal))
        fail(msg::kDataInvalida, true);

    if (!p.ckMapaRecebimento && !p.ckMapaAbate && !p.ckMapaProducao && !p.ckMapaVendas && !p.ckMapaEstoque &&
        !p.ckProdutos)
        fail(msg::kSelecioneMapa, false);

    if (p.ckMapaRecebimento && !p.ckInterMapRec && !p.ckImpMapRec)
        fail(msg::kSelecioneRecebimento, true);

    if (p.ckMapaEstoque) {
        const std::pair<bool, const QString &> prerequisites[] = {
            {p.ckMapaRecebimento, msg::kEstoqueRecebimentos},
            {p.ckMapaVendas, msg::kEstoqueVendas},
            {p.ckMapaProducao, msg::kEstoqueProducao},
            {p.ckInterMapRec, msg::kEstoqueRecInter},
            {p.ckImpMapRec, msg::kEstoqueRecImp},
            {p.ckEstadualMapaVendas, msg::kEstoqueVendEst},
            {p.ckInternacionalMapaVendas, msg::kEstoqueVendInt},
        };
        bool warned = false;
        for (const auto &[ticked, text] : prerequisites) {
            if (!ticked) {
                ports.messages.showMessage(MessageKind::Warning, text);
                warned = true;
            }
        }
        if (warned)
            abortSilently();
    }

    // Both sales maps run with the one destination field for the stock map.
    if (const QString problem = stockDestinationProblem(p); !problem.isEmpty())
        fail(problem, false);

    // The window and the command-line tool refuse a missing company first;
    // this is the last guard before a statement would list every company.
    if (p.codigoEmpresa == 0)
        fail(msg::kEmpresaNaoInformada, false);
}

static void output(MapSection &section, DriverPorts &ports, OutputMode mode, const MapParams &p, HeaderSource *source)
{
    const HeaderComponents names = section.headerComponents();
    if (engine::Report *r = section.report(); r && !names.userLabel.isEmpty())
        installBeforePrint(*r, names, p.codigoEmpresa, source ? *source : databaseHeaderSource());

    if (mode == OutputMode::Print) {
        ports.output.print(section.report(), section.reportName());
        return;
    }
    // Released when it closes and when an error interrupts it.
    std::unique_ptr<PreviewWindow> preview = ports.output.createPreview();
    preview->execute(section.report(), section.reportName());
}

static DriverOutcome runSections(const MapParams &p, MapRegistry &registry, DriverPorts &ports, OutputMode mode,
                                 HeaderSource *headerSource);

DriverOutcome runDriver(const MapParams &p, MapRegistry &registry, DriverPorts &ports, OutputMode mode,
                        HeaderSource *headerSource)
{
    validateParams(p, ports);
    Progress *progress = currentProgress();
    try {
        return runSections(p, registry, ports, mode, headerSource);
    } catch (...) {
        if (!progress || !progress->cancelRequested())
            throw;
        // Stopped by the user: whatever the stopped statement or layout gave
        // (an interrupted statement's error included) ends the press
        // silently, and no cursor stays open on the connection (the
        // window's lists, read whole, stay as they are).
        if (db::Database *db = db::Database::find(QString::fromLatin1(db::kDataBase)))
            db->closeStreams();
        throw Cancelled();
    }
}

static DriverOutcome runSections(const MapParams &p, MapRegistry &registry, DriverPorts &ports, OutputMode mode,
                                 HeaderSource *headerSource)
{
    const HeaderTexts texts = headerTexts(p);
    SectionContext ctx{p, texts, {}, &ports.messages};
    DriverOutcome outcome;

    for (const auto &sp : registry.sections()) {
        MapSection &section = *sp;
        if (!section.ticked(p))
            continue;
        if (Progress *progress = currentProgress()) {
            progress->checkpoint();
            progress->setCaption(section.caption().toStdString());
            progress->setPhase(ProgressPhase::Reading);
        }
        section.open(ctx);
        if (p.ckMapaEstoque) {
            if (const std::optional<StockFeed> feed = section.stockFeed()) {
                // Left open: the stock section copies these rows.
                ctx.stockInputs.push_back({section.name(), &section.rows(), *feed});
                continue;
            }
        }
        if (section.isEmpty()) {
            progressPhase(ProgressPhase::Starting); // between maps: the warning comes now
            outcome.empty << section.name();
            ports.messages.showMessage(MessageKind::Warning, section.noDataWarning());
            if (section.abortsWhenEmpty())
                abortSilently();
            continue;
        }
        output(section, ports, mode, p, headerSource);
        // A preview closes itself when its pages were cancelled.
        progressCheckpoint();
        outcome.produced << section.name();
        if (!section.continuesAfterOutput())
            break;
    }
    return outcome;
}

} // namespace ded::report
