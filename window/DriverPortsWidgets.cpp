/*
 * Sends a finished report either to the preview window or to the printer, and marks the report
 * with the target device first. The preview gets a copy of the parameters of the current press, so
 * setExportContext() has to be called before createPreview() for an export to carry the right map
 * and period.
 */
#include "DriverPortsWidgets.h"

#include "driver/MapRegistry.h"
#include "driver/MapSection.h"
#include "engine/Model.h"
#include "engine/Printer.h"
#include "export/PreviewExport.h"
#include "forms/Preview.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace ded::report {

namespace {
class WindowPreview : public PreviewWindow {
public:
    WindowPreview(QWidget *owner, const MapRegistry *registry, const MapParams &params)
        : m_preview(new TF_Preview(owner)), m_registry(registry), m_params(params)
    {
    }
    // The preview window also has the report window as owner; deleting it here frees it right
    // after use and takes it off that owner.
    ~WindowPreview() override { delete m_preview; }
    void execute(engine::Report *report, const QString &reportName) override
    {
        if (!report)
            return;
        report->deviceType = engine::DeviceType::Screen;
        exporter::PreviewExportInfo info;
        info.from = m_params.dataInicial;
        info.to = m_params.dataFinal;
        info.caption = reportName;
        // The name is compared without regard to case. If no section matches, the caption stays
        // the report's name and mapName stays empty.
        if (m_registry)
            for (const auto &section : m_registry->sections())
                if (section->reportName().compare(reportName, Qt::CaseInsensitive) == 0) {
                    info.mapName = section->name();
                    info.caption = section->caption();
                }
        // The file holds what the screen shows: the same print time.
        m_preview->setExportHandler([this, report, info] {
            // The handler keeps the pointer to the report, so the report must live as long as an
            // export can be started from the preview.
            exporter::exportFromPreview(m_preview, *report, info, m_preview->ppViewer1->pages().document().printedAt);
        });
        m_preview->Execute(*report);
    }

private:
    TF_Preview *m_preview;
    const MapRegistry *m_registry;
    MapParams m_params;
};
} // namespace

std::unique_ptr<PreviewWindow> WidgetOutput::createPreview()
{
    return std::make_unique<WindowPreview>(m_window, m_registry, m_params);
}

void WidgetOutput::print(engine::Report *report, const QString &)
{
    if (!report)
        return;
    report->deviceType = engine::DeviceType::Printer;
    report->showPrintDialog = true; // the dialog allows printing to a file
    engine::printReport(*report, m_window, report->showPrintDialog);
}

} // namespace ded::report
