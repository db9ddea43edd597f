#pragma once
// The driver's ports without a window: messages go to stderr, one line each;
// the map's output (preview or print alike) is written to one file, as PDF,
// CSV or XLSX, whole or not at all.
#include "driver/Ports.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace ded::cli {

enum class OutputFormat { Pdf, Csv, Xlsx };

// What the written file holds, for the tool's summary line.
struct Written {
    QString map;
    int rows = 0;
    int pages = 0; // PDF only
};

class CliPorts : public report::MessagePort, public report::FocusPort, public report::OutputPort {
public:
    // `mapName` names the sheet of an XLSX file. `beforeLayout` runs before
    // pages are laid out (the tool creates its GUI application there).
    CliPorts(QString file, OutputFormat format, QString mapName, std::function<void()> beforeLayout = {})
        : m_file(std::move(file)), m_format(format), m_mapName(std::move(mapName)),
          m_beforeLayout(std::move(beforeLayout))
    {
    }
    report::DriverPorts ports() { return report::DriverPorts{*this, *this, *this}; }

    void showMessage(report::MessageKind kind, const QString &text) override;
    void requestFocus(const QString &) override {}
    std::unique_ptr<report::PreviewWindow> createPreview() override;
    // Throws engine::EngineError or exporter::ExportError; the target is then
    // left as it was.
    void print(engine::Report *report, const QString &reportName) override;

    const QStringList &warnings() const { return m_warnings; }
    const Written &written() const { return m_written; }

private:
    QString m_file;
    OutputFormat m_format;
    QString m_mapName;
    std::function<void()> m_beforeLayout;
    QStringList m_warnings;
    Written m_written;
};

} // namespace ded::cli
