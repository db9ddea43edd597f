// Modal opening: the clock check decides between the warning and the window.
#include "erp/erp_connect.h"
#include "erp/erp_db.h"
#include "shell/Module.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <sqlite3.h>

namespace {

// The host's connection, opened as the ERP opens it.
std::unique_ptr<ded::erp::NativeConnection> openHost(const std::string &path)
{
    ded::erp::ConnectOptions o;
    o.where = QString::fromStdString(path);
    o.user = QStringLiteral("KELMO");
    return ded::erp::openNative(o);
}

struct ModalCase {
    const char *name;
    qint64 serverAheadSecs;
    bool windowShown;
};

class ModalOpening : public ::testing::TestWithParam<ModalCase> {};

// openReportWindow blocks while its modal window or warning is up, so the timer has to be running
// beforehand: it fires inside the modal event loop, notes what it finds and closes it, and only
// then do the checks below run.
TEST_P(ModalOpening, WarnsOrShowsByTheClockDifference)
{
    const ModalCase c = GetParam();
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("demo.db")).toStdString();
    ded::erp::createSqliteDemo(path);
    const auto host = openHost(path);
    ASSERT_TRUE(host);
    Ded063DbHandle h = host->handle();
    ded::shell::doVovo(&h);

    QString modalTitle, modalText;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m)
            return;
        timer.stop();
        modalTitle = m->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(m)) {
            modalText = box->text();
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            box->accept();
        } else {
            m->close();
        }
    });
    timer.start();

    // At 2h59 ahead the server shows 00:59 on 1 December: another day, yet the window must still
    // open.
    const QDateTime local(QDate(2026, 11, 30), QTime(22, 0));
    ded::shell::openReportWindow(
        true, [&] { return local.addSecs(c.serverAheadSecs); }, [&] { return local; });
    if (c.windowShown) {
        EXPECT_EQ(modalTitle, QStringLiteral("DED063 - Relatório Mapa SIGSIF"));
        // The timer fills modalText only for a message box, so empty text confirms that it met the
        // window itself.
        EXPECT_TRUE(modalText.isEmpty());
    } else {
        EXPECT_EQ(modalText, QString::fromUtf8(ded::shell::kClockMessage));
    }
    // Either way the window is gone when the call returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ded::shell::lastReportWindow(), nullptr);
    ded::shell::libExit();
}

// Minimising the modal window hides it on the window system's side; the call
// must go on waiting until the user closes the window.
TEST(ModalWindow, MinimisingDoesNotEndTheModalCall)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("demo.db")).toStdString();
    ded::erp::createSqliteDemo(path);
    const auto host = openHost(path);
    ASSERT_TRUE(host);
    Ded063DbHandle h = host->handle();
    ded::shell::doVovo(&h);

    bool aliveAfterMinimise = false;
    // 0 waits for the window to be visible, 1 means it has been minimised, 2 that it is being
    // closed. Minimising and closing take separate ticks, so the event loop runs in between.
    int step = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *w = ded::shell::lastReportWindow();
        if (!w)
            return;
        if (step == 0 && w->isVisible()) {
            w->showMinimized();
            step = 1;
        } else if (step == 1) {
            aliveAfterMinimise = ded::shell::lastReportWindow() != nullptr;
            step = 2;
            timer.stop();
            w->close();
        }
    });
    timer.start();

    // One instant serves as both clocks: the difference is zero and no warning takes the window's
    // place.
    const QDateTime now = QDateTime::currentDateTime();
    ded::shell::openReportWindow(
        true, [&] { return now; }, [&] { return now; });
    // Had the call returned on minimising, no further tick would have come and step would still be
    // 1.
    EXPECT_EQ(step, 2);
    EXPECT_TRUE(aliveAfterMinimise);
    // No event loop runs once the call has returned, so a deletion left by deleteLater() is
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ded::shell::lastReportWindow(), nullptr);
    ded::shell::libExit();
}

// The names become part of the test names, so they keep to letters, digits and underscores. The
// differences are 10740 and -10860 seconds, a minute either side of three hours (10800).
INSTANTIATE_TEST_SUITE_P(Shell, ModalOpening,
                         ::testing::Values(ModalCase{"ahead_2h59", 2 * 3600 + 59 * 60, true},
                                           ModalCase{"behind_3h01", -(3 * 3600 + 60), false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
