// The host's whole life with the module, in one process: its application
// object, the library loaded, DOVovo, the report window opened and closed
// with "Sair", LibExit, the library unloaded, and the application object
// destroyed after that. Anything of the module left behind in the host's
// objects would crash that last step; the process must end with 0.
//   host_unload_test modal|nonmodal
#include "erp/erp_connect.h"
#include "erp/erp_db.h"
#include "include/ded063.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

#ifndef DED063_LIBRARY_PATH
#error "DED063_LIBRARY_PATH must name the built library"
#endif

namespace {

using DOVovoFn = void (*)(intptr_t, Ded063DbHandle *, intptr_t);
using OpenFn = void (*)(intptr_t, uint8_t);
using ExitFn = void (*)();

QWidget *reportWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("DED063 - Relatório Mapa SIGSIF"))
            return w;
    return nullptr;
}

// Clicks the report window's "Sair" once the window is up.
void clickSairWhenShown(bool &clicked)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, &clicked] {
        QWidget *w = reportWindow();
        if (!w)
            return;
        timer->stop();
        timer->deleteLater();
        if (auto *sair = w->findChild<QAbstractButton *>(QStringLiteral("B_Sair"))) {
            sair->click();
            clicked = true;
        }
    });
    timer->start();
}

int fail(const char *what)
{
    std::fprintf(stderr, "host_unload_test: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    const bool modal = argc < 2 || std::strcmp(argv[1], "nonmodal") != 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail("no temporary folder");
    const std::string path = dir.filePath(QStringLiteral("demo.db")).toStdString();
    std::unique_ptr<ded::erp::NativeConnection> conn;
    try {
        ded::erp::createSqliteDemo(path);
        ded::erp::ConnectOptions o;
        o.where = QString::fromStdString(path);
        o.user = QStringLiteral("KELMO");
        conn = ded::erp::openNative(o);
    } catch (const std::exception &e) {
        return fail(e.what());
    }

    QLibrary lib(QStringLiteral(DED063_LIBRARY_PATH));
    if (!lib.load())
        return fail("the library does not load");
    auto doVovo = reinterpret_cast<DOVovoFn>(lib.resolve("DOVovo"));
    auto open = reinterpret_cast<OpenFn>(lib.resolve("Ex_F_RMapa_SIGSIF_DED063"));
    auto libExit = reinterpret_cast<ExitFn>(lib.resolve("LibExit"));
    if (!doVovo || !open || !libExit)
        return fail("an entry point is missing");

    Ded063DbHandle handle = conn->handle();
    doVovo(0, &handle, 0);
    bool clicked = false;
    clickSairWhenShown(clicked);
    if (modal) {
        open(0, 1); // returns when Sair closed the window
    } else {
        open(0, 0);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (clicked && !reportWindow())
                app.quit();
        });
        poll.start(20);
        app.exec();
    }
    if (!clicked)
        return fail("the window was not shown");
    libExit();
    if (!lib.unload())
        return fail("the library does not unload");
    conn.reset();
    return 0; // ~QApplication runs after the library has left memory
}
