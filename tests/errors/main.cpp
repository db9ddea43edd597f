// Widget tests run headless.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

namespace ded::test {
int grabErrorWindows(const QString &folder);
}

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (const char *png = std::getenv("DED063_ERRORS_PNG"))
        return ded::test::grabErrorWindows(QString::fromLocal8Bit(png));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
