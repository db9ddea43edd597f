#pragma once
// Where the report window's reports go: the preview window TF_Preview (owned
// by the window, released after use) and the printer with its print dialog.
// The window itself shows the driver's messages and takes its focus requests.
#include "driver/MapParams.h"
#include "driver/Ports.h"

class QWidget;

namespace ded::report {

class MapRegistry;

class WidgetOutput : public OutputPort {
public:
    explicit WidgetOutput(QWidget *window) : m_window(window) {}

    // The maps and the parameters of the press under way: the preview's
    // export names the file and the sheet after the map and its period.
    void setExportContext(const MapRegistry *registry, const MapParams &params)
    {
        m_registry = registry;
        m_params = params;
    }

    std::unique_ptr<PreviewWindow> createPreview() override;
    void print(engine::Report *report, const QString &reportName) override;

private:
    QWidget *m_window;
    const MapRegistry *m_registry = nullptr;
    MapParams m_params;
};

} // namespace ded::report
