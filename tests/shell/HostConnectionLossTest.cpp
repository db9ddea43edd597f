// The host's PostgreSQL connection dies under the module (the server ends
// its session). The module reports a lost connection, never logs in by
// itself, and works again on the same handle once the host has reset it.
#include "PageTexts.h"
#include "errors/Erro.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/HostConnection.h"
#include "db/Kelmo.h"
#include "db/Query.h"
#include "shell/Module.h"
#include "support/ErpTestDb.h"
#include "window/ReportWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <functional>

namespace {

using ded::db::DbError;
using ded::db::Engine;

class HostConnectionLoss : public ::testing::Test {
protected:
    void SetUp() override
    {
        DED_REQUIRE_PG();
        erp = std::make_unique<ded::test::ErpTestDb>(Engine::PostgreSql);
        erp->loadDemo();
        host = erp->connect();
        handle = host->handle();
    }
    void TearDown() override { ded::shell::libExit(); }

    // What a press runs first: a statement on the module's connection.
    static QString press()
    {
        ded::db::Query q;
        q.setSql(QStringLiteral("select count(*) n from kelmo_fis.empresa"));
        q.open();
        return q.value(QStringLiteral("n")).toString();
    }
    // The message of the DbError fn throws ("" when none).
    static QString errorOf(const std::function<void()> &fn)
    {
        try {
            fn();
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    }
    void endTheModulesSession()
    {
        const auto killer = erp->connect(QString(), false);
        ded::test::exec(*killer, QStringLiteral("select pg_terminate_backend(%1)").arg(PQbackendPID(host->pg())));
    }

    std::unique_ptr<ded::test::ErpTestDb> erp;
    std::unique_ptr<ded::erp::NativeConnection> host;
    Ded063DbHandle handle{};
};

TEST_F(HostConnectionLoss, LostConnectionIsAnErrorUntilTheHostResetsIt)
{
    ded::shell::doVovo(&handle);
    const QString companies = press();
    ASSERT_NE(companies.toInt(), 0);

    endTheModulesSession();
    const QString lost = ded::db::connectionLostText();
    const QString onPress = errorOf([] { press(); });
    EXPECT_TRUE(onPress.startsWith(lost)) << onPress.toStdString();

    // The host calls DOVovo again with its dead connection, and the user
    // presses again (and opens a window, which reads the server's clock).
    const QString onDoVovo = errorOf([&] { ded::shell::doVovo(&handle); });
    EXPECT_TRUE(onDoVovo.startsWith(lost)) << onDoVovo.toStdString();
    for (int i = 0; i < 2; ++i) {
        const QString again = errorOf([] { press(); });
        EXPECT_EQ(again, lost) << "never an own login: " << again.toStdString();
        EXPECT_EQ(errorOf([] { ded::db::DataServidor(); }), lost);
    }

    // The host resets its connection and starts a new ERP session on it: the
    // next press works on it without another DOVovo.
    PQreset(host->pg());
    ASSERT_EQ(PQstatus(host->pg()), CONNECTION_OK);
    EXPECT_EQ(press(), companies);
    EXPECT_TRUE(ded::db::DataServidor().isValid());
    // The module's session work tables are there again on the new session.
    EXPECT_NO_THROW(ded::db::InsereClausulaIn(1, 2.0));
    EXPECT_TRUE(ded::db::Database::byAlias(QStringLiteral("Data_Base")).hasForeignHandle());
}

// Reset by the host while the module still held it (no error seen in
// between): the next statement runs on the new session, prepared again.
TEST_F(HostConnectionLoss, ResetBehindTheModulesBackIsPreparedAgain)
{
    ded::shell::doVovo(&handle);
    ded::db::InsereClausulaIn(1, 2.0);
    endTheModulesSession();
    PQreset(host->pg());
    ASSERT_EQ(PQstatus(host->pg()), CONNECTION_OK);
    EXPECT_NO_THROW(ded::db::InsereClausulaIn(1, 3.0));
    EXPECT_NE(press().toInt(), 0);
}

// The same through the window: each press while the connection is lost
// shows the lost connection (the error handler's box), and the first press
// after the host's reset prints the map.
TEST_F(HostConnectionLoss, WindowPressesReportTheLossAndPrintAfterTheReset)
{
    ded::shell::doVovo(&handle);
    ded::shell::openReportWindow(false);
    auto *window = qobject_cast<ded::report::TF_RMapa_SIGSIF_DED063 *>(ded::shell::lastReportWindow());
    ASSERT_NE(window, nullptr);
    ded::test::PagesOutput pages;
    window->setOutputPort(&pages);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->cxDataInicial->setDate(QDate(2026, 11, 1));
    window->cxDataFinal->setDate(QDate(2026, 11, 30));
    window->ckMapaAbate->click();
    window->dbLookEmpresa->setCurrentIndex(1);
    window->reloadLinhas();
    window->DBLookLinha->setCurrentIndex(1);
    window->NumSIF->setFocus();

    // Presses Visualiza; the message boxes shown meanwhile are answered and kept.
    const auto pressVisualiza = [&] {
        QStringList shown;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                shown << box->text();
                box->accept();
            } else if (auto *erro = qobject_cast<ded::errors::TF_Erro *>(modal); erro && erro->isVisible()) {
                // The error dialog: what the error said, before its readable text.
                shown << erro->sMensagemTecnica;
                erro->accept();
            }
        });
        timer.start();
        window->clickVisualiza();
        return shown;
    };
    ASSERT_EQ(pressVisualiza(), QStringList());
    ASSERT_EQ(pages.documents.size(), 1u);
    const QStringList printed = ded::test::documentLines(pages.documents[0]);

    endTheModulesSession();
    const QString lost = ded::db::connectionLostText();
    QStringList shown = pressVisualiza();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(lost)) << shown[0].toStdString();

    EXPECT_FALSE(errorOf([&] { ded::shell::doVovo(&handle); }).isEmpty());
    shown = pressVisualiza();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], lost);
    EXPECT_EQ(pages.documents.size(), 1u);

    PQreset(host->pg());
    ASSERT_EQ(PQstatus(host->pg()), CONNECTION_OK);
    EXPECT_EQ(pressVisualiza(), QStringList());
    ASSERT_EQ(pages.documents.size(), 2u);
    EXPECT_EQ(ded::test::documentLines(pages.documents[1]), printed);
}

} // namespace
