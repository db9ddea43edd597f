#include "Period.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "driver/ParamRules.h"

namespace ded::maps {

PeriodBounds periodBounds(const QDate &first, const QDate &last)
{
    // A final day of 31 January gives 1 February.
    return {first, last.addDays(1)};
}

void bindPeriod(db::Query &q, const report::MapParams &p)
{
    // The driver refuses such a period first; a bound past the four-digit
    // years would find nothing on SQLite.
    if (!report::finalDayAccepted(p.dataFinal))
        throw db::DbError(
            QStringLiteral("período além de %1").arg(report::kLastFinalDay.toString(QStringLiteral("dd/MM/yyyy"))));
    const PeriodBounds b = periodBounds(p.dataInicial, p.dataFinal);
    q.setDate(QStringLiteral("data_inicial"), b.first);
    q.setDate(QStringLiteral("data_final_excl"), b.afterLast);
}

} // namespace ded::maps
