#pragma once
// The one period rule of every map: from the first day at 00:00 up to, not
// including, the day after the final day, so the final day counts whole
// (a movement at 23:59:59.999 included). The bounds are calendar dates, bound
// as dates: no local time of day is involved. Statements compare
//     col >= :data_inicial and col < :data_final_excl
#include "driver/MapParams.h"

#include <QDate>

namespace ded::db {
class Query;
}

namespace ded::maps {

struct PeriodBounds {
    QDate first;     // bound to :data_inicial (00:00 of the first day)
    QDate afterLast; // bound to :data_final_excl (00:00 of the day after the final day)
};

PeriodBounds periodBounds(const QDate &first, const QDate &last);

// Binds :data_inicial and :data_final_excl from the snapshot's dates.
void bindPeriod(db::Query &q, const report::MapParams &p);

} // namespace ded::maps
