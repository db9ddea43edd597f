#pragma once
// The driver's ports without a window: messages go to stderr, any output
// (preview or print) is written to one PDF file.
#include "report/Ports.h"

#include <QString>
#include <QStringList>

namespace ded::cli {

class CliPorts : public report::MessagePort, public report::FocusPort, public report::OutputPort {
public:
    explicit CliPorts(QString pdfFile) : m_pdfFile(std::move(pdfFile)) {}
    report::DriverPorts ports() { return report::DriverPorts{*this, *this, *this}; }

    void showMessage(report::MessageKind kind, const QString &text) override;
    void requestFocus(const QString &) override {}
    std::unique_ptr<report::PreviewWindow> createPreview() override;
    void print(engine::Report *report, const QString &reportName) override;

    const QStringList &warnings() const { return m_warnings; }

private:
    QString m_pdfFile;
    QStringList m_warnings;
};

} // namespace ded::cli
