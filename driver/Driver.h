#pragma once
// The map driver: the report window's handler of the visualise and print
// buttons. It validates the choice of maps, then walks the map sections in
// their fixed order; the first ticked section whose query has rows is output
// and ends the press (the stock section lets the verification listing follow).
//
// The driver keeps no state between presses. The map sections persist in a
// MapRegistry owned by the window; each section rebuilds its statement from
// the parameter snapshot when it opens.
#include "MapParams.h"
#include "MapRegistry.h"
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
inline const QString kSelecioneRecebimento =
    QStringLiteral("Favor Selecionar o Relatório, Interestadual ou Importações!");
inline const QString kEstoqueRecebimentos = QStringLiteral("É Necessário Selecionar o Mapa de Recebimentos! ");
inline const QString kEstoqueVendas = QStringLiteral("É Necessário Selecionar o Mapa de Vendas! ");
inline const QString kEstoqueProducao = QStringLiteral("É Necessário Selecionar o Mapa de Produção! ");
inline const QString kEstoqueRecInter = QStringLiteral("É Necessário Selecionar Recebimentos Interestadual! ");
inline const QString kEstoqueRecImp = QStringLiteral("É Necessário Selecionar Recebimentos Importações! ");
inline const QString kEstoqueVendEst = QStringLiteral("É Necessário Selecionar Vendas Interestadual! ");
inline const QString kEstoqueVendInt = QStringLiteral("É Necessário Selecionar Vendas Internacional! ");
// A snapshot without a company (code 0, which the map statements read as
// "every company").
inline const QString kEmpresaNaoInformada = QStringLiteral("Nenhuma empresa selecionada!");
} // namespace msg

// B_Imprime prints; any other sender (B_Visualiza, or none) previews.
OutputMode modeForSender(const QObject *sender);

// What a press produced, for callers that need to tell the outcomes apart
// (the command-line tool's exit codes). The window ignores it.
struct DriverOutcome {
    QStringList produced; // names of the sections whose report was output
    QStringList empty;    // names of the ticked sections that had no rows
};

// Validation only: shows the messages and throws ded::SilentAbort on failure.
void validateParams(const MapParams &p, DriverPorts &ports);

// One press. Throws ded::SilentAbort after a validation message (or when the
// stock map has no rows); database and output errors propagate after any
// preview window has been released.
// `headerSource` feeds the reports' before-print handlers; null means the
// database (user name, logo, SIF number of Data_Base).
DriverOutcome runDriver(const MapParams &p, MapRegistry &registry, DriverPorts &ports, OutputMode mode,
                        HeaderSource *headerSource = nullptr);

} // namespace ded::report
