/*
 * Two stateless checks: one caps a period's final day, the other words the refusal of a
 * destination while the stock map is ticked.
 */
#include "ParamRules.h"

namespace ded::report {

bool finalDayAccepted(const QDate &last)
{
    // An invalid date passes, so an unset day isn't refused here.
    return !last.isValid() || last <= kLastFinalDay;
}

QString stockDestinationProblem(const MapParams &p)
{
    if (!p.ckMapaEstoque || p.edDestino.trimmed().isEmpty())
        return {};
    return QStringLiteral("Mapa de Estoque: deixe o campo Destino em branco. O destino \"%1\" não serve aos dois "
                          "Mapas de Vendas (a sigla do estado é do Interestadual, o código do país do "
                          "Internacional).")
        .arg(p.edDestino.trimmed());
}

} // namespace ded::report
