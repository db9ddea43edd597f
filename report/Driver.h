#pragma once
// The map driver: the report window's handler of the visualise and print
// buttons. It validates the choice of maps, then walks the map sections in
// their fixed order; the first ticked section whose query has rows is output
// and ends the press (the stock section lets the verification listing follow).
//
// The driver keeps no state between presses. The map queries do persist: they
// live in a MapQueries object owned by the window (the slaughter query's
// order section is edited there and stays edited).
#include "DriverSection.h"
#include "MapParams.h"
#include "Ports.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

namespace ded::report {

class HeaderSource;

// Messages of the driver, exactly as the user sees them.
namespace msg {
inline const QString kDataInvalida = QStringLiteral("Data Inicial ou Data Final Inválida!");
inline const QString kSelecioneMapa = QStringLiteral("Favor Selecionar um Mapa, para geração do relatório!");
inline const QString kSelecioneRecebimento = QStringLiteral("Favor Selecionar o Relatório, Interestadual ou Importações!");
inline const QString kEstoqueRecebimentos = QStringLiteral("É Necessário Selecionar o Mapa de Recebimentos! ");
inline const QString kEstoqueVendas = QStringLiteral("É Necessário Selecionar o Mapa de Vendas! ");
inline const QString kEstoqueProducao = QStringLiteral("É Necessário Selecionar o Mapa de Produção! ");
inline const QString kEstoqueRecInter = QStringLiteral("É Necessário Selecionar Recebimentos Interestadual! ");
inline const QString kEstoqueRecImp = QStringLiteral("É Necessário Selecionar Recebimentos Importações! ");
inline const QString kEstoqueVendEst = QStringLiteral("É Necessário Selecionar Vendas Interestadual! ");
inline const QString kEstoqueVendInt = QStringLiteral("É Necessário Selecionar Vendas Internacional! ");
} // namespace msg

// The window's map sections, each holding its query and report for the
// lifetime of the window. Sections are walked in order of position().
class MapQueries {
public:
    MapQueries() = default;
    MapQueries(const MapQueries &) = delete;
    MapQueries &operator=(const MapQueries &) = delete;

    // Adds a section; a section with the same position replaces the old one.
    void add(std::unique_ptr<MapSection> section);
    // Sections sorted by position.
    const std::vector<std::unique_ptr<MapSection>> &sections() const { return m_sections; }
    MapSection *find(const QString &name) const;

private:
    std::vector<std::unique_ptr<MapSection>> m_sections;
};

// B_Imprime prints; any other sender (B_Visualiza, or none) previews.
OutputMode modeForSender(const QObject *sender);

// What a press produced, for callers that need to tell the outcomes apart
// (the command-line tool's exit codes). The window ignores it.
struct DriverOutcome {
    QStringList produced;       // names of the sections whose report was output
    QStringList empty;          // names of the ticked sections that had no rows
};

// Validation only: shows the messages and throws ded::SilentAbort on failure.
void validateParams(const MapParams &p, DriverPorts &ports);

// One press. Throws ded::SilentAbort after a validation message (or when the
// stock map has no rows); database and output errors propagate after any
// preview window has been released.
// `headerSource` feeds the reports' before-print handlers; null means the
// database (user name, logo, SIF number of Data_Base).
DriverOutcome runDriver(const MapParams &p, MapQueries &queries, DriverPorts &ports, OutputMode mode,
                        HeaderSource *headerSource = nullptr);

// The window's sections: every map that exists, in its place of the walk.
std::unique_ptr<MapQueries> makeMapQueries();
// Adds the window's map sections to an existing holder.
void addStandardSections(MapQueries &queries);

// ckOrdMunicipio's click: switches the slaughter query's order section.
void ordenarAbatePorMunicipio(MapQueries &queries, bool porMunicipio);

} // namespace ded::report
