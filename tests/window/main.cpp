// Widget tests run headless; errors that reach the module's handler are kept
// for the tests to look at instead of opening a dialog.
#include "WindowTestSupport.h"

#include "forms/Guard.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

namespace ded::test {
QStringList &handledErrors()
{
    static QStringList errors;
    return errors;
}
} // namespace ded::test

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ded::setErrorHandler([](const std::exception &e) { ded::test::handledErrors() << QString::fromUtf8(e.what()); });
    // DED063_WINDOW_PNG=file.png: save a picture of the window (ticks given
    // as object names in DED063_WINDOW_TICKS, separated by blanks) and stop.
    if (const char *png = std::getenv("DED063_WINDOW_PNG")) {
        ded::test::RecordingWindow w;
        for (const QString &name :
             QString::fromLocal8Bit(std::getenv("DED063_WINDOW_TICKS")).split(' ', Qt::SkipEmptyParts))
            if (auto *c = w.findChild<QCheckBox *>(name))
                c->click();
        return w.grab().save(QString::fromLocal8Bit(png)) ? 0 : 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
