#pragma once
// The report window with its message dialogs recorded instead of shown.
#include "window/ReportWindow.h"

#include <QStringList>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace ded::test {

// Errors handed to the module's error handler during the run (see main.cpp).
QStringList &handledErrors();

class RecordingWindow : public report::TF_RMapa_SIGSIF_DED063 {
public:
    QStringList messages; // "error:TEXT" / "warning:TEXT"

protected:
    void message(QMessageBox::Icon icon, const QString &text) override
    {
        messages << (icon == QMessageBox::Critical ? QStringLiteral("error:") : QStringLiteral("warning:")) + text;
    }
};

} // namespace ded::test
