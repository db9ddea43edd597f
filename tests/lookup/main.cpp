// Widget tests run headless; messages of the dialogs and errors that reach
// the module's handler are recorded instead of shown.
#include "LookupDb.h"

#include "forms/Guard.h"
#include "lookup/Messages.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

namespace ded::test {
int grabDialogs(const QString &folder);
}

int main(int argc, char **argv)
{
    // The 0 keeps a platform that the caller has already chosen. It must be set before
    // QApplication is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ded::setErrorHandler([](const std::exception &e) {
        ded::test::recorded() << QStringLiteral("error:") + QString::fromUtf8(e.what());
    });
    // Icons other than Information share the prefix "message:".
    ded::lookup::setMessageHandler([](QWidget *, QMessageBox::Icon icon, const QString &text) {
        ded::test::recorded() << (icon == QMessageBox::Information ? QStringLiteral("info:")
                                                                   : QStringLiteral("message:")) +
                                     text;
    });
    // Checked before Google Test starts, so a picture run executes no tests.
    if (const char *png = std::getenv("DED063_LOOKUP_PNG"))
        return ded::test::grabDialogs(QString::fromLocal8Bit(png));
    testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    // The catalogue goes while the QApplication is alive, not with the static objects after main.
    ded::test::LookupDb::releaseAll();
    return rc;
}
