#pragma once
// The engine's own join and grouping of each map's rows: the same tables,
// joins and group keys as the map's statement, in the map's order, without
// the map's own logic (permission routine, optional filters, the SIF of a
// box's latest entry lot, netting and clamping of sales, by-products).
// A map benchmark times its statement against this: the floor that matters
// for a grouped map. Company 1; bound with the period only
// (maps::bindPeriod).
#include "BenchSupport.h"

#include <QDate>
#include <QStringList>

namespace ded::bench {

extern const QStringList kGroupAbate;
extern const QStringList kGroupRecebimentoInterestadual;
extern const QStringList kGroupRecebimentoImportacao;
extern const QStringList kGroupVendasInterestadual;
extern const QStringList kGroupVendasInternacional;
extern const QStringList kGroupProducao;

// Times `sql` bound by maps::bindPeriod over [first, last], read forward to
// its last row, `repeat` times; `rows` gets the row count.
Stats timedGroup(int repeat, const QStringList &sql, const QDate &first, const QDate &last, int *rows);

// One line of the table "statement against the engine's grouping".
struct GroupRow {
    QString engine, map, period;
    int groupRows = 0, rows = 0;
    Stats group, query;
};
// The rows collected by a benchmark's run, printed after its own table.
std::vector<GroupRow> &groupRows();
void printGroupTable();

} // namespace ded::bench
