// A second DOVovo while a non-modal report window is open closes the window's
// company and line lists. The next press must run on the company and line the
// user chose, never on a closed list (which would read as company 0, every
// company), and must refuse a choice the user may no longer make.
#include "PageTexts.h"

#include "db/Query.h"
#include "erp/erp_db.h"
#include "erp/erp_sqlite.h"
#include "shell/Module.h"
#include "window/ReportWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using ded::report::TF_RMapa_SIGSIF_DED063;

class SecondDoVovo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const std::string path = dir.filePath(QStringLiteral("demo.db")).toStdString();
        ded::erp::createSqliteDemo(path);
        ASSERT_EQ(erp_sqlite_open(path.c_str(), "KELMO", 0, &db, nullptr), SQLITE_OK);
        ded::shell::doVovo(&handle());
        ded::shell::openReportWindow(false);
        window = qobject_cast<TF_RMapa_SIGSIF_DED063 *>(ded::shell::lastReportWindow());
        ASSERT_NE(window, nullptr);
        window->setOutputPort(&pages);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));

        // Company 2 and its slaughter line, November 2026.
        window->cxDataInicial->setDate(QDate(2026, 11, 1));
        window->cxDataFinal->setDate(QDate(2026, 11, 30));
        window->ckMapaAbate->click();
        window->dbLookEmpresa->setCurrentIndex(1);
        window->reloadLinhas();
        window->DBLookLinha->setCurrentIndex(1);
        // Away from the company list: leaving it reloads the lines.
        window->NumSIF->setFocus();
    }
    void TearDown() override
    {
        ded::shell::libExit();
        sqlite3_close(db);
    }
    Ded063DbHandle &handle()
    {
        h = Ded063DbHandle{DED063_ENGINE_SQLITE, db};
        return h;
    }
    void exec(const char *sql)
    {
        char *err = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    }
    // Presses Visualiza; message boxes shown meanwhile are answered and kept.
    QStringList press()
    {
        QStringList shown;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->accept();
            }
        });
        timer.start();
        window->clickVisualiza();
        return shown;
    }

    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    Ded063DbHandle h{};
    TF_RMapa_SIGSIF_DED063 *window = nullptr;
    ded::test::PagesOutput pages;
};

TEST_F(SecondDoVovo, NextPressMapsTheChosenCompanyAndLine)
{
    ASSERT_TRUE(press().isEmpty());
    ASSERT_EQ(pages.documents.size(), 1u);
    const QStringList before = ded::test::documentLines(pages.documents[0]);
    ASSERT_EQ(ded::test::lineStartingWith(before, "Empresa:"),
              "Empresa:| 02 - Indústria de Carnes Paraná S.A.|SIF: 4567");

    ded::shell::doVovo(&handle()); // no new session rows from the host
    ASSERT_FALSE(window->Q_Empresa()->isOpen());
    ASSERT_FALSE(window->Q_Linha()->isOpen());

    EXPECT_TRUE(press().isEmpty());
    ASSERT_EQ(pages.documents.size(), 2u);
    EXPECT_EQ(ded::test::documentLines(pages.documents[1]), before);
}

TEST_F(SecondDoVovo, ACompanyNoLongerGrantedIsRefused)
{
    exec("DELETE FROM kelmo.usuario_empresa WHERE usuario = 'KELMO' AND codigo_empresa = 2");
    ded::shell::doVovo(&handle());

    EXPECT_EQ(press(), QStringList{ded::report::msg::kEmpresaIndisponivel});
    EXPECT_TRUE(pages.documents.empty());
    // The window's focus is on the company list when it is active again.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(QApplication::focusWidget(), window->dbLookEmpresa);
    EXPECT_EQ(window->dbLookEmpresa->currentText(), " 01 - Frigorífico São João Ltda");
}

} // namespace
