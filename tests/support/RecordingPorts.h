#pragma once
// Ports that record what the driver asked for, for tests: every message, focus
// request, preview and print, in order, as one event list.
#include "driver/Ports.h"

#include <QStringList>
#include <functional>

namespace ded::report {

class RecordingPorts : public MessagePort, public FocusPort, public OutputPort {
public:
    // "error:TEXT", "warning:TEXT", "focus:NAME", "preview:REPORT", "print:REPORT",
    // "preview-closed"
    QStringList events;
    int previewsAlive = 0;
    int previewsCreated = 0;
    // Runs inside the preview or print, e.g. to throw as a failing report would.
    std::function<void(const QString &reportName)> onOutput;

    DriverPorts ports() { return DriverPorts{*this, *this, *this}; }

    QStringList messages() const
    {
        QStringList out;
        for (const QString &e : events)
            if (e.startsWith(QLatin1String("error:")) || e.startsWith(QLatin1String("warning:")))
                out << e;
        return out;
    }

    void showMessage(MessageKind kind, const QString &text) override
    {
        events << (kind == MessageKind::Error ? QStringLiteral("error:") : QStringLiteral("warning:")) + text;
    }
    void requestFocus(const QString &controlName) override { events << QStringLiteral("focus:") + controlName; }

    class Preview : public PreviewWindow {
    public:
        explicit Preview(RecordingPorts &owner) : m_owner(owner)
        {
            ++m_owner.previewsAlive;
            ++m_owner.previewsCreated;
        }
        ~Preview() override
        {
            --m_owner.previewsAlive;
            m_owner.events << QStringLiteral("preview-closed");
        }
        void execute(engine::Report *, const QString &reportName) override
        {
            m_owner.events << QStringLiteral("preview:") + reportName;
            if (m_owner.onOutput)
                m_owner.onOutput(reportName);
        }

    private:
        RecordingPorts &m_owner;
    };

    std::unique_ptr<PreviewWindow> createPreview() override { return std::make_unique<Preview>(*this); }
    void print(engine::Report *, const QString &reportName) override
    {
        events << QStringLiteral("print:") + reportName;
        if (onOutput)
            onOutput(reportName);
    }
};

} // namespace ded::report
