#include "DriverPortsWidgets.h"

#include "engine/Model.h"
#include "engine/Printer.h"
#include "forms/Preview.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace ded::report {

namespace {
class WindowPreview : public PreviewWindow {
public:
    explicit WindowPreview(QWidget *owner) : m_preview(new TF_Preview(owner)) {}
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

std::unique_ptr<PreviewWindow> WidgetOutput::createPreview()
{
    return std::make_unique<WindowPreview>(m_window);
}

void WidgetOutput::print(engine::Report *report, const QString &)
{
    if (!report)
        return;
    report->deviceType = engine::DeviceType::Printer;
    report->showPrintDialog = true;   // the dialog allows printing to a file
    engine::printReport(*report, m_window, report->showPrintDialog);
}

} // namespace ded::report
