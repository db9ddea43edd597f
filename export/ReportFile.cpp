#include "ReportFile.h"

#include "AtomicFile.h"
#include "DataExport.h"
#include "ExportError.h"
#include "core/Progress.h"
#include "engine/BackgroundSink.h"
#include "engine/EngineError.h"
#include "engine/Layout.h"
#include "engine/Model.h"
#include "engine/PdfWriter.h"

#include <optional>

namespace ded::exporter {

namespace {
// Puts the report's pipeline back however the layout ends.
class PipelineSwap {
public:
    PipelineSwap(engine::Report &report, engine::RowSource *source) : m_report(report), m_saved(report.pipeline())
    {
        m_report.setPipeline(source);
    }
    ~PipelineSwap() { m_report.setPipeline(m_saved); }

private:
    engine::Report &m_report;
    engine::RowSource *m_saved;
};
} // namespace

bool reportFormatFromSuffix(const QString &suffix, ReportFormat &format)
{
    const QString s = suffix.toLower();
    if (s == QLatin1String("pdf"))
        format = ReportFormat::Pdf;
    else if (s == QLatin1String("csv"))
        format = ReportFormat::Csv;
    else if (s == QLatin1String("xlsx"))
        format = ReportFormat::Xlsx;
    else
        return false;
    return true;
}

QString reportFormatSuffix(ReportFormat format)
{
    switch (format) {
    case ReportFormat::Pdf:
        return QStringLiteral("pdf");
    case ReportFormat::Csv:
        return QStringLiteral("csv");
    case ReportFormat::Xlsx:
        return QStringLiteral("xlsx");
    }
    return QString();
}

ReportFileResult writeReportFile(engine::Report &report, ReportFormat format, const QString &target,
                                 const QString &sheetName, const std::function<void()> &beforeLayout,
                                 const QDateTime &printedAt)
{
    ReportFileResult result;
    if (format != ReportFormat::Pdf) {
        // The rows the report prints, in its order; throws when it has none.
        // The CSV, for scripts, has the statement's columns under their names;
        // the workbook, for people, the printed columns under their titles.
        const std::vector<Column> columns =
            format == ReportFormat::Csv ? reportColumns(report) : printedColumns(report);
        engine::RowSource &rows = *report.pipeline();
        result.rows = format == ReportFormat::Csv ? exportCsv(rows, columns, target)
                                                  : exportXlsx(rows, columns, sheetName, target);
        return result;
    }
    if (beforeLayout)
        beforeLayout();
    AtomicFile file(target);
    file.open();
    // Pages go to the file as they are laid out; an error of the report
    // itself stays what it is, a failed write names the file. The rows are
    // counted as the layout reads them: they are walked once.
    engine::PdfWriter writer(file.device());
    std::optional<engine::CountingRowSource> counted;
    if (engine::RowSource *rows = report.pipeline())
        counted.emplace(*rows);
    try {
        // The writer works on its own thread while the layout goes on.
        engine::BackgroundSink background(writer);
        PipelineSwap swap(report, counted ? &*counted : nullptr);
        engine::generate(report, background, printedAt);
    } catch (const engine::EngineError &e) {
        if (!writer.writeFailed())
            throw;
        // The file's own cause ("disco cheio"), not the writer's.
        const QString cause = file.device().errorString();
        throw ExportError(
            QStringLiteral("não foi possível gravar %1: %2").arg(target, cause.isEmpty() ? e.message() : cause));
    }
    progressCheckpoint(); // a run cancelled now keeps the earlier file
    file.commit();
    result.rows = counted ? counted->count() : 0;
    result.pages = writer.pageCount();
    return result;
}

} // namespace ded::exporter
