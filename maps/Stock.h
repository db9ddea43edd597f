#pragma once
// The stock map ("Mapa de Estoque", section 7, sql/estoque.sql): the net
// weight of the period that stays in stock per day, SIF category and SIF
// group. It reads no movement table itself: the production, receipt and
// sales sections of the same press leave their statements open, and the
// stock step copies their rows into the session's work table
// KELMO_VEN.MAPA_SIF_DED063_TMP (sales negated) before its own statement
// sums them.
#include "MapDefinition.h"

#include <vector>

namespace ded::maps {

// Empties the work table and copies every row of `inputs` into it, the
// sources in their copy order (production, interstate receipts, import
// receipts, interstate sales, international sales): one unit of work and one
// insert compiled once for every row. Each source is read from its first row
// to its end. A database error rolls the whole copy back and propagates.
// Returns the number of rows copied.
int fillStockTable(const std::vector<report::StockInput> &inputs,
                   const QString &databaseAlias = QStringLiteral("Data_Base"));

MapDefinition stockMap();

} // namespace ded::maps
