#include "CliPorts.h"
#include "ProgressLine.h"

#include "core/Progress.h"

#include "engine/Devices.h"
#include "engine/EngineError.h"
#include "engine/Layout.h"
#include "engine/Model.h"
#include "engine/BackgroundSink.h"
#include "engine/PdfWriter.h"
#include "export/AtomicFile.h"
#include "export/DataExport.h"
#include "export/ExportError.h"

#include <cstdio>
#include <optional>

namespace ded::cli {

void CliPorts::showMessage(report::MessageKind kind, const QString &text)
{
    const QString prefix = kind == report::MessageKind::Error ? QStringLiteral("Erro: ") : QStringLiteral("Aviso: ");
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
    void execute(engine::Report *report, const QString &reportName) override
    {
        m_ports.print(report, reportName);
    }
private:
    CliPorts &m_ports;
};

// Puts the report's pipeline back however the layout ends.
class PipelineSwap {
public:
    PipelineSwap(engine::Report &report, engine::RowSource *source)
        : m_report(report), m_saved(report.pipeline())
    {
        m_report.setPipeline(source);
    }
    ~PipelineSwap() { m_report.setPipeline(m_saved); }

private:
    engine::Report &m_report;
    engine::RowSource *m_saved;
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
    m_written = Written{m_mapName, 0, 0};
    switch (m_format) {
    case OutputFormat::Pdf: {
        if (m_beforeLayout)
            m_beforeLayout();
        exporter::AtomicFile file(m_file);
        file.open();
        // Pages go to the file as they are laid out; an error of the report
        // itself stays what it is, a failed write names the file. The rows
        // are counted as the layout reads them: they are walked once.
        engine::PdfWriter writer(file.device());
        std::optional<engine::CountingRowSource> counted;
        if (engine::RowSource *rows = report->pipeline())
            counted.emplace(*rows);
        try {
            // The writer works on its own thread while the layout goes on.
            engine::BackgroundSink background(writer);
            PipelineSwap swap(*report, counted ? &*counted : nullptr);
            engine::generate(*report, background);
        } catch (const engine::EngineError &e) {
            if (!writer.writeFailed()) throw;
            throw exporter::ExportError(QStringLiteral("não foi possível gravar %1: %2").arg(m_file, e.message()));
        }
        progressCheckpoint();   // a run cancelled now keeps the earlier file
        file.commit();
        m_written.rows = counted ? counted->count() : 0;
        m_written.pages = writer.pageCount();
        break;
    }
    case OutputFormat::Csv:
    case OutputFormat::Xlsx: {
        // The rows the report prints, in its order; throws when it has none.
        const std::vector<exporter::Column> columns = exporter::reportColumns(*report);
        engine::RowSource &rows = *report->pipeline();
        m_written.rows = m_format == OutputFormat::Csv ? exporter::exportCsv(rows, columns, m_file)
                                                       : exporter::exportXlsx(rows, columns, m_mapName, m_file);
        break;
    }
    }
}

} // namespace ded::cli
