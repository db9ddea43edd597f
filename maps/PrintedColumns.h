#pragma once
// The columns of each map as a reader finds them on the printed page, for the
// spreadsheet a clerk types the inspection figures from: per report, the data
// field that prints each column, left to right (the slaughter map's and the
// stock map's date, printed above each day's rows, first), or the label
// printed on every row, and the heading labels above it.
#include "engine/Model.h"

#include <vector>

namespace ded::maps {

// The printed columns of the report `reportName` ("ppRelAbate"); empty for a
// report without a table here.
std::vector<engine::Report::PrintedColumn> printedColumnsOf(const QString &reportName);

} // namespace ded::maps
