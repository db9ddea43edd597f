#pragma once
// Where the report window's reports go: the preview window TF_Preview (owned
// by the window, released after use) and the printer with its print dialog.
// The window itself shows the driver's messages and takes its focus requests.
#include "driver/Ports.h"

class QWidget;

namespace ded::report {

class WidgetOutput : public OutputPort {
public:
    explicit WidgetOutput(QWidget *window) : m_window(window) {}

    std::unique_ptr<PreviewWindow> createPreview() override;
    void print(engine::Report *report, const QString &reportName) override;

private:
    QWidget *m_window;
};

} // namespace ded::report
