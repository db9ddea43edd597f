/*
 * Runs the ticked sections of one request in order of position and sends each to the printer or a
 * preview. runDriver() validates the parameters first, builds the shared header texts, then opens
 * each section and decides whether to output it, leave it open for the stock map, warn that it is
 * empty or stop. Refusals leave through abortSilently(), so no outcome is returned for them.
 */
#include "Driver.h"
#include "DriverHeader.h"
#include "Header.h"

#include "forms/Guard.h"

#include <algorithm>

namespace ded::report {

// Takes ownership and keeps one section per position. A section at a taken position replaces the
// old one, which is destroyed, so pointers from find() to it become invalid.
void MapQueries::add(std::unique_ptr<MapSection> section)
{
    // Read before the pointer is moved from.
    const int pos = section->position();
    auto same = std::find_if(m_sections.begin(), m_sections.end(),
                             [pos](const auto &s) { return s->position() == pos; });
    if (same != m_sections.end())
        *same = std::move(section);
    else
        m_sections.push_back(std::move(section));
    std::stable_sort(m_sections.begin(), m_sections.end(),
                     [](const auto &a, const auto &b) { return a->position() < b->position(); });
}

MapSection *MapQueries::find(const QString &name) const
{
    for (const auto &s : m_sections)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

// Only the button B_Imprime prints; a null sender or any other object gives a preview.
OutputMode modeForSender(const QObject *sender)
{
    if (sender && sender->objectName() == QLatin1String("B_Imprime"))
        return OutputMode::Print;
    return OutputMode::Preview;
}

void validateParams(const MapParams &p, DriverPorts &ports)
{
    // Does not return, so each check below may rely on the earlier ones having passed.
    auto fail = [&](const QString &text, bool focus) {
        ports.messages.showMessage(MessageKind::Error, text);
        if (focus)
            ports.focus.requestFocus(kFocusDataInicial);
        abortSilently();
    };

    const QString blank = QStringLiteral(" ");
    if (p.dataInicialTexto == blank || p.dataFinalTexto == blank)
        fail(msg::kDataInvalida, true);

    if (!p.ckMapaRecebimento && !p.ckMapaAbate && !p.ckMapaProducao && !p.ckMapaVendas
        && !p.ckMapaEstoque && !p.ckProdutos)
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
        // Missing prerequisites are all reported before the single abort: without sales and
        // production, two warnings appear.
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
}

static void output(MapSection &section, DriverPorts &ports, OutputMode mode, const MapParams &p,
                   HeaderSource *source)
{
    const HeaderComponents names = section.headerComponents();
    // The header hook needs both a report and a user label; otherwise the section is output
    // without it.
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

DriverOutcome runDriver(const MapParams &p, MapQueries &queries, DriverPorts &ports, OutputMode mode,
                        HeaderSource *headerSource)
{
    validateParams(p, ports);

    const HeaderTexts texts = headerTexts(p);
    const SectionContext ctx{p, texts};
    DriverOutcome outcome;

    for (const auto &sp : queries.sections()) {
        MapSection &section = *sp;
        if (!section.ticked(p))
            continue;
        section.open(ctx);
        // Tested before emptiness, so a source without rows gives no warning here and does not
        // stop the stock map.
        if (section.feedsStock() && p.ckMapaEstoque)
            continue;   // left open for the stock section
        if (section.isEmpty()) {
            outcome.empty << section.name();
            ports.messages.showMessage(MessageKind::Warning, section.noDataWarning());
            if (section.abortsWhenEmpty())
                abortSilently();
            continue;
        }
        output(section, ports, mode, p, headerSource);
        outcome.produced << section.name();
        // One output ends the run unless the section allows more; later ticked sections are then
        // not even opened.
        if (!section.continuesAfterOutput())
            break;
    }
    return outcome;
}

} // namespace ded::report
