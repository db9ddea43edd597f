#pragma once
// A report written to a file as the command-line tool writes it: the pages
// as PDF, or the rows the report prints as CSV or XLSX; whole or not at all
// (AtomicFile). The tool and the preview window's export both write through
// here, so the same map and parameters give the same file.
#include <QDateTime>
#include <QString>
#include <functional>

namespace ded::engine {
class Report;
}

namespace ded::exporter {

enum class ReportFormat { Pdf, Csv, Xlsx };

// "pdf", "csv", "xlsx" (any case); false for anything else.
bool reportFormatFromSuffix(const QString &suffix, ReportFormat &format);
QString reportFormatSuffix(ReportFormat format);

struct ReportFileResult {
    int rows = 0;  // rows the report printed (PDF) or the file holds
    int pages = 0; // PDF only
};

// Writes `report` to `target`. `sheetName` names the XLSX sheet;
// `beforeLayout` runs before pages are laid out (PDF); `printedAt` is the
// print time on the pages and in the PDF's information (invalid: now).
// Throws engine::EngineError for a failure of the report, ExportError for a
// failed write; the target is then left as it was.
ReportFileResult writeReportFile(engine::Report &report, ReportFormat format, const QString &target,
                                 const QString &sheetName, const std::function<void()> &beforeLayout = {},
                                 const QDateTime &printedAt = {});

} // namespace ded::exporter
