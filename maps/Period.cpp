/*
 * Computes the period's two date bounds and binds them to a query.
 */
#include "Period.h"

#include "db/Query.h"

namespace ded::maps {

PeriodBounds periodBounds(const QDate &first, const QDate &last)
{
    // A final day of 31 January gives 1 February.
    return {first, last.addDays(1)};
}

void bindPeriod(db::Query &q, const report::MapParams &p)
{
    const PeriodBounds b = periodBounds(p.dataInicial, p.dataFinal);
    q.setDate(QStringLiteral("data_inicial"), b.first);
    q.setDate(QStringLiteral("data_final_excl"), b.afterLast);
}

} // namespace ded::maps
