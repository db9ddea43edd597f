#pragma once
// The small interfaces through which the map driver reaches the user: messages,
// focus requests and the output of a report. The report window, the headless
// command-line tool and the tests each supply their own implementation, so the
// driver runs over values and never touches a widget.
#include <QString>
#include <memory>

namespace ded::engine {
class Report;
}

namespace ded::report {

// Icon of a message dialog; every message has one OK button.
enum class MessageKind { Error, Warning };

// Where a report goes: the modal preview window, or the printer (print dialog).
enum class OutputMode { Preview, Print };

// Controls the driver may ask the window to focus, by component name.
inline const QString kFocusDataInicial = QStringLiteral("cxDataInicial");

class MessagePort {
public:
    virtual ~MessagePort() = default;
    // Shows the text exactly as given (trailing blanks included) and waits for OK.
    virtual void showMessage(MessageKind kind, const QString &text) = 0;
};

class FocusPort {
public:
    virtual ~FocusPort() = default;
    // Moves the focus to the named control ("cxDataInicial"); a no-op where there is none.
    virtual void requestFocus(const QString &controlName) = 0;
};

// One preview window, created for one report and released when it closes or
// when an error interrupts it (the owner holds it in a unique_ptr).
class PreviewWindow {
public:
    virtual ~PreviewWindow() = default;
    // Shows the report modally; returns when the user closes the window.
    // `report` is the map's report object (null only for test sections that
    // have no layout); `reportName` is its component name ("ppRelAbate").
    virtual void execute(engine::Report *report, const QString &reportName) = 0;
};

class OutputPort {
public:
    virtual ~OutputPort() = default;
    virtual std::unique_ptr<PreviewWindow> createPreview() = 0;
    // Device "Printer", printing to a file allowed; the print dialog comes first.
    virtual void print(engine::Report *report, const QString &reportName) = 0;
};

// Everything the driver needs from its surroundings, in one bundle.
struct DriverPorts {
    MessagePort &messages;
    OutputPort &output;
    FocusPort &focus;
};

} // namespace ded::report
