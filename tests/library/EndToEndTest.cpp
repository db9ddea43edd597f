// The module as the host sees it: the built library loaded at run time, the
// host's connection and session rows, the report windows and LibExit.
#include "erp/erp_connect.h"
#include "erp/erp_db.h"
#include "include/ded063.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <sqlite3.h>

#include <functional>

#ifndef DED063_LIBRARY_PATH
#error "DED063_LIBRARY_PATH must name the built library"
#endif

namespace {

// The title is the handle by which these tests recognise the module's windows, since opening one
// returns no pointer. It must equal the caption the module sets, character for character, or every
// search comes back empty.
const QString kCaption = QStringLiteral("DED063 - Relatório Mapa SIGSIF");

// Hidden windows stay in the list of top-level widgets, so the two modes together tell closed from
// destroyed. With two windows open and one closed, the result is 1 window for true and 2 for
// false.
QList<QWidget *> reportWindows(bool visibleOnly)
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowTitle() == kCaption && (!visibleOnly || w->isVisible()))
            out << w;
    return out;
}

// Runs `action` once the next modal loop is running.
void whenModal(std::function<void(QWidget *)> action)
{
    // On the heap because this function returns before the timer fires. The ticks arrive inside
    // the event loop of the modal window, while the call that opened it is still blocked.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            // Stopped before the action, so that an event loop run by the action cannot start it a
            // second time. The timer is deleted later because its own signal is still being
            // delivered here.
            timer->stop();
            timer->deleteLater();
            action(m);
        }
    });
    timer->start();
}

// Each test gets its own temporary database, a host connection to it and the loaded library. The
// module is always driven through the three resolved functions, as a host would do it. The members
// depend on each other in order: the connection needs the folder, and the raw SQLite pointer needs
// the connection.
class Host : public ::testing::Test {
protected:
    using DOVovoFn = void (*)(intptr_t, Ded063DbHandle *, intptr_t);
    using OpenFn = void (*)(intptr_t, uint8_t);
    using ExitFn = void (*)();

    // The demo database has to exist before the connection is opened. A failed ASSERT leaves SetUp
    // early and the test body is then not run, so the bodies can use the connection and the
    // functions unchecked.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const std::string path = dir.filePath(QStringLiteral("demo.db")).toStdString();
        ded::erp::createSqliteDemo(path);
        // The host opens the ERP database as the ERP does.
        ded::erp::ConnectOptions o;
        o.where = QString::fromStdString(path);
        o.user = QStringLiteral("KELMO");
        ASSERT_NO_THROW(host = ded::erp::openNative(o));
        // Borrowed from the host connection, so nothing here closes it, and it must not be used
        // after host.reset().
        db = host->lite();
        lib.setFileName(QStringLiteral(DED063_LIBRARY_PATH));
        ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
        doVovo = reinterpret_cast<DOVovoFn>(lib.resolve("DOVovo"));
        open = reinterpret_cast<OpenFn>(lib.resolve("Ex_F_RMapa_SIGSIF_DED063"));
        libExit = reinterpret_cast<ExitFn>(lib.resolve("LibExit"));
        ASSERT_TRUE(doVovo && open && libExit);
    }
    // Runs even when SetUp stopped half way, hence the null check. LibExit goes first, while the
    // connection that the module was given is still open. A test that has ended the module itself
    // sets libExit to null to avoid a second call.
    void TearDown() override
    {
        if (libExit)
            libExit();
        host.reset();
    }
    void exec(const char *sql)
    {
        char *err = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    }
    // Returns -1 when the statement gives no row, which includes a statement that could not be
    // prepared. A failed query therefore cannot pass for a true count of 0.
    int count(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        int n = -1;
        if (sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    }

    // Declared before the connection and so destroyed after it: the folder with demo.db is removed
    // only when nothing has the file open any more.
    QTemporaryDir dir;
    std::unique_ptr<ded::erp::NativeConnection> host;
    sqlite3 *db = nullptr;
    QLibrary lib;
    DOVovoFn doVovo = nullptr;
    OpenFn open = nullptr;
    ExitFn libExit = nullptr;
};

TEST_F(Host, NonModalWindowsLiveSideBySideAndFollowTheHostLanguage)
{
    // The host leaves its parameters in its own session.
    exec("INSERT INTO temp.kelmo_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE','3',1)");
    // The handle carries the host's own sqlite3 pointer. That matters here because temporary
    // tables in SQLite belong to one connection: over a second connection the module would not see
    // the row just inserted into temp.kelmo_session.
    Ded063DbHandle h{DED063_ENGINE_SQLITE, db};
    doVovo(0, &h, 0);
    // DOVovo takes the parameters out of the session table as it reads them. The row inserted
    // above must be gone, and a missing table would show as -1, not 0.
    EXPECT_EQ(count("SELECT count(*) FROM temp.kelmo_session"), 0);

    open(0, 0);
    // The second call must build another window and not bring the first one back.
    open(0, 0);
    QList<QWidget *> windows = reportWindows(true);
    // Fatal on purpose, because windows[0] is used below.
    ASSERT_EQ(windows.size(), 2);
    // Tool bar in English, the window's own texts in Portuguese.
    auto *view = windows[0]->findChild<QAbstractButton *>(QStringLiteral("B_Visualiza"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text(), QStringLiteral("&View"));

    if (const QByteArray shot = qgetenv("DED063_WINDOW_SHOT"); !shot.isEmpty())
        windows[0]->grab().save(QString::fromLocal8Bit(shot));

    // Closing one only hides it; the other stays open and usable.
    windows[0]->close();
    // Read together, the two counts say that close() hid the window without destroying it.
    EXPECT_EQ(reportWindows(true).size(), 1);
    EXPECT_EQ(reportWindows(false).size(), 2);

    // LibExit releases them; the host's connection stays usable.
    libExit();
    // Keeps TearDown from calling LibExit again.
    libExit = nullptr;
    // An object released with deleteLater lives until its DeferredDelete event is delivered. No
    // event loop is running in the test, so the events are delivered by hand before the windows
    // are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(reportWindows(false).isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM kelmo_fis.empresa") > 0, true);
}

TEST_F(Host, ModalWindowBlocksUntilClosedAndIsDestroyed)
{
    Ded063DbHandle h{DED063_ENGINE_SQLITE, db};
    doVovo(0, &h, 0);
    QString seen;
    // Has to be set up before open, which does not return while the modal window is up. The title
    // is copied out because the window is gone by the time it is compared.
    whenModal([&](QWidget *w) {
        seen = w->windowTitle();
        w->close();
    });
    open(0, 1); // returns when the window is closed
    // Would still be empty if no modal window had come up.
    EXPECT_EQ(seen, kCaption);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(reportWindows(false).isEmpty());
}

TEST_F(Host, VisualiseShowsTheSlaughterMapInThePreview)
{
    Ded063DbHandle h{DED063_ENGINE_SQLITE, db};
    doVovo(0, &h, 0);
    open(0, 0);
    QList<QWidget *> windows = reportWindows(true);
    ASSERT_EQ(windows.size(), 1);
    QWidget *w = windows[0];
    // Dates are typed as day/month/year, so the two fields span November 2026.
    w->findChild<QLineEdit *>(QStringLiteral("cxDataInicial"))->setText(QStringLiteral("01/11/2026"));
    w->findChild<QLineEdit *>(QStringLiteral("cxDataFinal"))->setText(QStringLiteral("30/11/2026"));
    w->findChild<QCheckBox *>(QStringLiteral("ckMapaAbate"))->setChecked(true);

    QString previewName, status;
    // The click below returns only after the preview has closed, so everything to be checked is
    // copied out here, while the preview exists.
    whenModal([&](QWidget *m) {
        previewName = m->objectName();
        if (auto *s = m->findChild<QLabel *>(QStringLiteral("L_Status")))
            status = s->text();
        if (const QByteArray shot = qgetenv("DED063_PREVIEW_SHOT"); !shot.isEmpty())
            m->grab().save(QString::fromLocal8Bit(shot));
        m->close();
    });
    w->findChild<QAbstractButton *>(QStringLiteral("B_Visualiza"))->click();
    EXPECT_EQ(previewName, QStringLiteral("F_Preview"));
    EXPECT_FALSE(status.isEmpty());
    // The preview is released when it closes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->findChild<QWidget *>(QStringLiteral("F_Preview")), nullptr);
}

// The module on its own: no DOVovo; the own login's settings file names the
// SQLite database and the user, whose companies the window then lists, and
// Visualiza shows the slaughter map.
TEST_F(Host, WithoutDOVovoTheOwnLoginProducesTheMap)
{
    libExit(); // the next start-up reads the settings
    const QString settings = dir.filePath(QStringLiteral("ded063.conf"));
    {
        // The inner block closes the file, and so writes it out, before the module reads it.
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# own login of the module\nSERVER NAME=" + dir.filePath(QStringLiteral("demo.db")).toUtf8() +
                "\nUSER NAME=operador\n");
    }
    QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner);
    // The destructor removes the variable even when a failed ASSERT leaves the test early.
    // Otherwise the tests that follow in this process would start with this login's settings.
    struct Env {
        explicit Env(const QString &v) { qputenv("DED063_SETTINGS", v.toUtf8()); }
        ~Env() { qunsetenv("DED063_SETTINGS"); }
    } env(settings);

    // This call starts the module again, so libExit is left set and TearDown ends the module a
    // second time.
    open(0, 0);
    // value(0) gives null for an empty list, which the next line reports as a failure, where
    // windows[0] would read past the end.
    QWidget *w = reportWindows(true).value(0);
    ASSERT_NE(w, nullptr);
    auto *empresas = w->findChild<QComboBox *>(QStringLiteral("dbLookEmpresa"));
    ASSERT_NE(empresas, nullptr);
    // Collected as text so that a wrong count prints the companies that were listed.
    QStringList items;
    for (int i = 0; i < empresas->count(); ++i)
        items << empresas->itemText(i);
    // OPERADOR may see companies 1 and 3 only.
    EXPECT_EQ(items.size(), 2) << items.join(QLatin1Char('|')).toStdString();
    w->findChild<QLineEdit *>(QStringLiteral("cxDataInicial"))->setText(QStringLiteral("01/11/2026"));
    w->findChild<QLineEdit *>(QStringLiteral("cxDataFinal"))->setText(QStringLiteral("30/11/2026"));
    w->findChild<QCheckBox *>(QStringLiteral("ckMapaAbate"))->setChecked(true);

    QString previewName, status;
    whenModal([&](QWidget *m) {
        previewName = m->objectName();
        if (auto *s = m->findChild<QLabel *>(QStringLiteral("L_Status")))
            status = s->text();
        m->close();
    });
    w->findChild<QAbstractButton *>(QStringLiteral("B_Visualiza"))->click();
    EXPECT_EQ(previewName, QStringLiteral("F_Preview"));
    EXPECT_FALSE(status.isEmpty());
}

TEST_F(Host, PrintShowsThePrintDialogWithPageRange)
{
    Ded063DbHandle h{DED063_ENGINE_SQLITE, db};
    doVovo(0, &h, 0);
    open(0, 0);
    QWidget *w = reportWindows(true).value(0);
    ASSERT_NE(w, nullptr);
    w->findChild<QLineEdit *>(QStringLiteral("cxDataInicial"))->setText(QStringLiteral("01/11/2026"));
    w->findChild<QLineEdit *>(QStringLiteral("cxDataFinal"))->setText(QStringLiteral("30/11/2026"));
    w->findChild<QCheckBox *>(QStringLiteral("ckMapaAbate"))->setChecked(true);

    bool printDialog = false, pageRange = false, printToFile = false;
    // Rejecting the dialog cancels the job, so nothing is printed. Any other modal window is
    // closed as well: the click can then return, and the test fails on printDialog instead of
    // hanging.
    whenModal([&](QWidget *m) {
        if (auto *d = qobject_cast<QPrintDialog *>(m)) {
            printDialog = true;
            pageRange = d->testOption(QAbstractPrintDialog::PrintPageRange);
            printToFile = d->testOption(QAbstractPrintDialog::PrintToFile);
            d->reject();
        } else {
            m->close();
        }
    });
    w->findChild<QAbstractButton *>(QStringLiteral("B_Imprime"))->click();
    EXPECT_TRUE(printDialog);
    EXPECT_TRUE(pageRange);
    EXPECT_TRUE(printToFile);
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin while it is constructed. The
    // offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // a host with its own application object
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
