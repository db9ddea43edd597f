/*
 * Carries out the driver's requests on the desktop. Messages wait in a modal box until the user
 * answers, and focus goes to a child control found by its object name. A report is routed by
 * setting its device type just before it runs: screen for a preview, printer for a print.
 */
#include "DriverPortsWidgets.h"

#include "engine/Model.h"
#include "forms/Preview.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace ded::report {

void WidgetPorts::showMessage(MessageKind kind, const QString &text)
{
    QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::Warning,
                    m_window ? m_window->windowTitle() : QString(), text, QMessageBox::Ok, m_window);
    box.exec();
}

void WidgetPorts::requestFocus(const QString &controlName)
{
    if (!m_window)
        return;
    if (auto *w = m_window->findChild<QWidget *>(controlName))
        w->setFocus(Qt::OtherFocusReason);
}

namespace {
class WindowPreview : public PreviewWindow {
public:
    explicit WindowPreview(QWidget *owner) : m_preview(new TF_Preview(owner)) {}
    // Deleted here, so the preview goes right after use instead of staying until the owner window
    // is destroyed.
    ~WindowPreview() override { delete m_preview; }
    void execute(engine::Report *report, const QString &) override
    {
        if (!report)
            return;
        report->deviceType = engine::DeviceType::Screen;
        m_preview->Execute(*report);
    }
private:
    TF_Preview *m_preview;
};
} // namespace

std::unique_ptr<PreviewWindow> WidgetPorts::createPreview()
{
    return std::make_unique<WindowPreview>(m_window);
}

void WidgetPorts::print(engine::Report *report, const QString &)
{
    if (!report)
        return;
    report->deviceType = engine::DeviceType::Printer;
    report->showPrintDialog = true;   // the dialog allows printing to a file
    report->print();
}

} // namespace ded::report
