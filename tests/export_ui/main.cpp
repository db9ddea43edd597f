// Widget tests run headless; errors that reach the module's guard are kept
// for the tests to look at.
#include "forms/Guard.h"

#include <QApplication>
#include <QStringList>
#include <cstdlib>
#include <gtest/gtest.h>

namespace ded::test {
QStringList &handledErrors()
{
    static QStringList errors;
    return errors;
}
int grabExportWindows(const QString &folder);
int grabReportExportWindows(const QString &folder);
} // namespace ded::test

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ded::setErrorHandler([](const std::exception &e) { ded::test::handledErrors() << QString::fromUtf8(e.what()); });
    // DED063_EXPORT_PNG=<folder>: pictures of the export windows instead of the tests.
    if (const char *png = std::getenv("DED063_EXPORT_PNG")) {
        const QString folder = QString::fromLocal8Bit(png);
        return ded::test::grabExportWindows(folder) | ded::test::grabReportExportWindows(folder);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
