#pragma once
// The data output of a report: the rows its pipeline feeds it, in the same
// order, written as CSV or as an XLSX workbook.
//
// CSV: UTF-8, ';' between values, CRLF line ends, RFC 4180 quoting; a header
// line with the row source's field names (an empty result is that line alone).
// Values are written the same whatever database produced them: numbers with a
// '.' decimal point, rounded to the decimals of the column's display format
// (weights "#,0.000" give "10.300", never a binary residue such as
// 10.299999999999999), whole numbers without decimals; dates ISO
// "YYYY-MM-DD", with " HH:MM:SS" only when the time is not midnight; null
// as nothing.
//
// XLSX: one sheet, a bold header row that stays in view (frozen), numbers as
// numbers with the column's display format, dates as dates, text as text,
// columns as wide as their longest value.
#include "engine/Pipeline.h"

#include <QString>
#include <QVariant>
#include <vector>

class QIODevice;

namespace ded::engine {
class Report;
}

namespace ded::exporter {

struct Column {
    QString field;  // name in the row source
    QString format; // display format ("#,0.000;-#,0.000", "dd/mm/yyyy"); empty: none
    QString title;  // the spreadsheet's header text; empty: the field's name
    // A column the report prints as fixed text on every row (a label of the
    // detail band): its field is empty and every row holds this text.
    QString fixedText;
};

// Every field of the report's pipeline in the pipeline's order, each with the
// display format of the first data field (or memo) of the report that prints
// it. Throws ExportError when the report has no pipeline.
std::vector<Column> reportColumns(const engine::Report &report);

// The columns as the printed report shows them, for people: the report's
// printed columns (Report::printedColumns) whose component is visible, in
// that order, each titled with its labels' texts (a trailing colon dropped,
// joined by a blank) and with its component's display format; a label
// printed on every row gives a column of its fixed text. A report that
// declares none gives reportColumns(). Throws ExportError when the report has
// no pipeline or a declared component or label is not a data field, memo or
// label of the report.
std::vector<Column> printedColumns(const engine::Report &report);

// One value as CSV writes it, before quoting. A text cell beginning with =,
// +, -, @, a tab or a carriage return gets a leading apostrophe.
QString csvText(const QVariant &value, const QString &format);
// The value quoted when it holds ';', '"', CR or LF (quotes doubled).
QString csvField(const QString &text);

// Writes the header and every row of `rows` from the first; returns the
// number of rows. Throws ExportError when the device refuses a write.
int writeCsv(engine::RowSource &rows, const std::vector<Column> &columns, QIODevice &out);

// Writes the workbook to `path` (a file the library creates); returns the
// number of rows. Throws ExportError on any failure of the library.
int writeXlsx(engine::RowSource &rows, const std::vector<Column> &columns, const QString &sheetName,
              const QString &path);

// The same, written whole or not at all over `target` (AtomicFile).
int exportCsv(engine::RowSource &rows, const std::vector<Column> &columns, const QString &target);
int exportXlsx(engine::RowSource &rows, const std::vector<Column> &columns, const QString &sheetName,
               const QString &target);

} // namespace ded::exporter
