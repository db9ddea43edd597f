#pragma once
// The driver's ports for the report window: message dialogs with an icon and
// one OK button, focus moves to the named child control, the preview window
// TF_Preview (owned by the window, released after use) and the printer.
#include "Ports.h"

class QWidget;

namespace ded::report {

class WidgetPorts : public MessagePort, public FocusPort, public OutputPort {
public:
    explicit WidgetPorts(QWidget *window) : m_window(window) {}
    DriverPorts ports() { return DriverPorts{*this, *this, *this}; }

    void showMessage(MessageKind kind, const QString &text) override;
    void requestFocus(const QString &controlName) override;
    std::unique_ptr<PreviewWindow> createPreview() override;
    void print(engine::Report *report, const QString &reportName) override;

private:
    QWidget *m_window;
};

} // namespace ded::report
