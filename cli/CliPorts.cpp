/*
 * Sends a report to a file and messages to stderr. Preview and print end in the same place: the
 * preview object has no window and calls back into print(). Warnings and the row and page counts
 * stay in the port to be read afterwards.
 */
#include "CliPorts.h"
#include "ProgressLine.h"

#include "core/Progress.h"

#include "engine/BackgroundSink.h"
#include "engine/Devices.h"
#include "engine/EngineError.h"
#include "engine/Layout.h"
#include "engine/Model.h"
#include "engine/PdfWriter.h"
#include "export/AtomicFile.h"
#include "export/DataExport.h"
#include "export/ExportError.h"
#include "export/ReportFile.h"

#include <cstdio>
#include <optional>

namespace ded::cli {

void CliPorts::showMessage(report::MessageKind kind, const QString &text)
{
    const QString prefix = kind == report::MessageKind::Error ? QStringLiteral("Erro: ") : QStringLiteral("Aviso: ");
    // Kept without the prefix and with its line breaks; on stderr "A\nB" becomes "Aviso: A B".
    if (kind == report::MessageKind::Warning)
        m_warnings << text;
    QString line = prefix + text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    eraseProgressLine();
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

namespace {
class FilePreview : public report::PreviewWindow {
public:
    explicit FilePreview(CliPorts &ports) : m_ports(ports) {}
    void execute(engine::Report *report, const QString &reportName) override { m_ports.print(report, reportName); }

private:
    // Not owned: the ports must outlive the preview made from them.
    CliPorts &m_ports;
};

} // namespace

std::unique_ptr<report::PreviewWindow> CliPorts::createPreview()
{
    return std::make_unique<FilePreview>(*this);
}

void CliPorts::print(engine::Report *report, const QString &reportName)
{
    if (!report)
        throw engine::EngineError(QStringLiteral("relatório %1 sem layout").arg(reportName));
    // Cleared before writing, so a write that throws leaves zero counts, not those of an earlier
    // report; a null report throws above and leaves them untouched.
    m_written = Written{m_mapName, 0, 0};
    const exporter::ReportFormat format = m_format == OutputFormat::Pdf   ? exporter::ReportFormat::Pdf
                                          : m_format == OutputFormat::Csv ? exporter::ReportFormat::Csv
                                                                          : exporter::ReportFormat::Xlsx;
    const exporter::ReportFileResult r = exporter::writeReportFile(*report, format, m_file, m_mapName, m_beforeLayout);
    m_written.rows = r.rows;
    m_written.pages = r.pages;
}

} // namespace ded::cli
