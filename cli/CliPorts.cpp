#include "CliPorts.h"

#include "engine/EngineError.h"
#include "engine/Model.h"

#include <cstdio>

namespace ded::cli {

void CliPorts::showMessage(report::MessageKind kind, const QString &text)
{
    const QString prefix = kind == report::MessageKind::Error ? QStringLiteral("Erro: ") : QStringLiteral("Aviso: ");
    if (kind == report::MessageKind::Warning)
        m_warnings << text;
    std::fprintf(stderr, "%s\n", (prefix + text).toLocal8Bit().constData());
}

namespace {
class PdfPreview : public report::PreviewWindow {
public:
    explicit PdfPreview(CliPorts &ports) : m_ports(ports) {}
    void execute(engine::Report *report, const QString &reportName) override
    {
        m_ports.print(report, reportName);
    }
private:
    CliPorts &m_ports;
};
} // namespace

std::unique_ptr<report::PreviewWindow> CliPorts::createPreview()
{
    return std::make_unique<PdfPreview>(*this);
}

void CliPorts::print(engine::Report *report, const QString &reportName)
{
    if (!report)
        throw engine::EngineError(QStringLiteral("relatório %1 sem layout").arg(reportName));
    report->deviceType = engine::DeviceType::PDFFile;
    report->pdfFileName = m_pdfFile;
    report->print();
}

} // namespace ded::cli
