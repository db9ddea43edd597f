#include "CliPorts.h"

#include "engine/Devices.h"
#include "engine/EngineError.h"
#include "engine/Layout.h"
#include "engine/Model.h"
#include "engine/PdfWriter.h"
#include "export/AtomicFile.h"
#include "export/DataExport.h"
#include "export/ExportError.h"

#include <cstdio>

namespace ded::cli {

void CliPorts::showMessage(report::MessageKind kind, const QString &text)
{
    const QString prefix = kind == report::MessageKind::Error ? QStringLiteral("Erro: ") : QStringLiteral("Aviso: ");
    if (kind == report::MessageKind::Warning)
        m_warnings << text;
    QString line = prefix + text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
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

int countRows(engine::RowSource *rows)
{
    int n = 0;
    if (rows)
        for (rows->first(); !rows->eof(); rows->next())
            ++n;
    return n;
}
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
        m_written.rows = countRows(report->pipeline());
        exporter::AtomicFile file(m_file);
        file.open();
        // Pages go to the file as they are laid out; an error of the report
        // itself stays what it is, a failed write names the file.
        engine::PdfWriter writer(file.device());
        try {
            engine::generate(*report, writer);
        } catch (const engine::EngineError &e) {
            if (!writer.writeFailed()) throw;
            throw exporter::ExportError(QStringLiteral("não foi possível gravar %1: %2").arg(m_file, e.message()));
        }
        file.commit();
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
