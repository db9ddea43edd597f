#include "Module.h"

#include "DataModule.h"
#include "db/DbError.h"
#include "db/Kelmo.h"
#include "engine/Printer.h"
#include "erp/erp_connect.h"
#include "errors/Erro.h"
#include "forms/Guard.h"
#include "forms/Language.h"
#include "forms/MessageTexts.h"
#include "lookup/SharedDialogs.h"
#include "window/ReportWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

namespace ded::shell {

namespace {

// The application object: the host's when it has one, else ours.
int g_argc = 1;
char g_arg0[] = "ded063";
char *g_argv[] = {g_arg0, nullptr};
QApplication *g_ownApp = nullptr;

// Module-wide objects, in creation order: the four search dialogs (held in
// lookup/SharedDialogs), the error dialog, then the data module.
errors::TF_Erro *g_erro = nullptr;
TDataModule_Library *g_dataModule = nullptr;

// Report windows opened non-modally live until libExit.
std::vector<QPointer<QWidget>> g_windows;
QPointer<QWidget> g_lastWindow;

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // Without a display, the offscreen platform keeps the host from aborting.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_ownApp = new QApplication(g_argc, g_argv);
    // Report windows are never the host's main window.
    g_ownApp->setQuitOnLastWindowClosed(false);
}

QString hostExecutableDir()
{
    return QCoreApplication::applicationDirPath();
}

// Shows a window modally and returns when it is closed or hidden by the
// program. A hide that the window system reports on its own (the user
// minimising the window) leaves the window open and the call waiting.
class ModalLoop : public QObject {
public:
    explicit ModalLoop(QWidget *w) : m_window(w) { w->installEventFilter(this); }
    void run()
    {
        m_window->setWindowModality(Qt::ApplicationModal);
        m_window->show();
        if (m_window->isVisible())
            m_loop.exec();
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // A close the window accepts is followed by its hide; one it refuses
        // leaves it open.
        if (o == m_window && e->type() == QEvent::Hide && !e->spontaneous())
            m_loop.quit();
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QEventLoop m_loop;
};

// Errors that reach the module's guard go to the error dialog.
void installErrorDialog()
{
    setErrorHandler([](const std::exception &e) {
        if (g_erro)
            g_erro->Translate(e);
    });
}

} // namespace

void startUp()
{
    if (g_dataModule)
        return;
    ensureApplication();
    // What the ERP database needs on every connection the module works on.
    erp::installConnectionSetup();
    // Reports printed to the "Printer" device go to the print dialog.
    engine::installPrinterDevice();
    // Module-wide objects, in order: the search dialogs, the error dialog,
    // then the data module.
    lookup::createSharedDialogs();
    g_erro = new errors::TF_Erro();
    // A window opened before DOVovo (the module's own login) shows its
    // errors in the error dialog too, never the engine's raw text in a box.
    installErrorDialog();
    g_dataModule = new TDataModule_Library(hostExecutableDir());
    // Short date format of the module: dd/MM/yyyy with Brazilian separators.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

db::NativeHandle adoptedHandle(const Ded063DbHandle &handle)
{
    static_assert(int(db::Engine::Sqlite) == DED063_ENGINE_SQLITE &&
                  int(db::Engine::PostgreSql) == DED063_ENGINE_POSTGRESQL);
    if (handle.engine != DED063_ENGINE_SQLITE && handle.engine != DED063_ENGINE_POSTGRESQL)
        throw db::DbError(QStringLiteral("Unknown database engine %1 in handle").arg(handle.engine));
    return {db::Engine(handle.engine), handle.native};
}

void doVovo(const Ded063DbHandle *handle)
{
    if (!g_dataModule)
        startUp();
    installErrorDialog();
    db::Database &database = g_dataModule->Database1();
    database.close(); // datasets closed, foreign handle detached
    if (!handle) {
        database.clearHostHandle();
        throw db::DbError(QStringLiteral("DOVovo: nenhum handle de banco de dados"));
    }
    // From here on the module works on the host's connection only: one lost
    // is an error until the host has reset it, never a login of the module's.
    const db::NativeHandle native = adoptedHandle(*handle);
    database.setHostHandle(native);
    database.attachHandle(native);
    const QString lines = db::SincronizaSessao();
    database.detachHandle();
    database.setParams(lines.isEmpty() ? QStringList() : lines.split(QLatin1Char('\n')));
    database.attachHandle(native);

    bool ok = false;
    const int language = database.param(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    LangDispatcher::instance().setLanguage(ok ? language : 1);
}

bool clocksAgree(const QDateTime &server, const QDateTime &local)
{
    // Both clocks are compared as the wall-clock times they show (days and
    // fractions of a day), so that a daylight-saving change between them
    // does not count. 0.125 day = 3 hours; exactly 3 hours still agrees.
    const auto wallMs = [](const QDateTime &t) {
        return t.date().toJulianDay() * 86400000LL + t.time().msecsSinceStartOfDay();
    };
    const qint64 limitMs = 3LL * 60 * 60 * 1000;
    const qint64 diff = wallMs(server) - wallMs(local);
    return diff <= limitMs && diff >= -limitMs;
}

void openReportWindow(bool modal, const Clock &serverClock, const Clock &localClock)
{
    if (!g_dataModule)
        startUp();
    auto *window = new report::TF_RMapa_SIGSIF_DED063();
    window->setAttribute(Qt::WA_QuitOnClose, false);
    g_lastWindow = window;
    if (modal) {
        std::unique_ptr<QWidget> owner(window); // destroyed before returning, on every path
        if (!clocksAgree(serverClock(), localClock())) {
            QMessageBox box(QMessageBox::Warning, warningTitle(), QString::fromUtf8(kClockMessage), QMessageBox::Ok);
            box.exec();
            return;
        }
        ModalLoop(window).run();
        return;
    }
    // Closing a non-modal window only hides it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    g_windows.emplace_back(window);
    window->show();
}

void openReportWindow(bool modal)
{
    openReportWindow(
        modal, [] { return db::DataServidor(); }, [] { return QDateTime::currentDateTime(); });
}

void libExit()
{
    for (auto &w : g_windows) {
        QWidget *window = w.data();
        w.clear();
        delete window;
    }
    g_windows.clear();
    g_lastWindow.clear();
    // Nothing of the module may outlive its code: objects whose release was
    // posted go now, and the translator leaves the host's application.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    removeMessageTexts();

    // Each reference is cleared before its object is released.
    lookup::releaseSharedDialogs();
    setErrorHandler({});
    errors::TF_Erro *erro = g_erro;
    g_erro = nullptr;
    delete erro;
    TDataModule_Library *dm = g_dataModule;
    g_dataModule = nullptr;
    delete dm;

    if (g_ownApp) {
        QApplication *app = g_ownApp;
        g_ownApp = nullptr;
        delete app;
    }
}

TDataModule_Library *dataModule()
{
    return g_dataModule;
}
errors::TF_Erro *errorDialog()
{
    return g_erro;
}
QWidget *lastReportWindow()
{
    return g_lastWindow.data();
}

} // namespace ded::shell
