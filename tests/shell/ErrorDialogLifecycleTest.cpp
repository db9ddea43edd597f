// The error dialog is a module-wide object: created at start-up, made the
// handler of the module's guard by DOVovo, released by LibExit.
#include "db/DbError.h"
#include "errors/Erro.h"
#include "forms/Guard.h"
#include "shell/Module.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

TEST(ErrorDialogLifecycle, CreatedAtStartUpInstalledByDoVovoReleasedByLibExit)
{
    ded::shell::startUp();
    QPointer<ded::errors::TF_Erro> dialog = ded::shell::errorDialog();
    ASSERT_FALSE(dialog.isNull());

    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    // What the module needs of a bare host database: its session table and
    // the one-row table DUAL (the ERP's routines are registered by the module).
    sqlite3_exec(db,
                 "CREATE TEMP TABLE kelmo_session (name TEXT, c_value TEXT, n_value INTEGER);"
                 "CREATE VIEW dual AS SELECT 'X' AS dummy",
                 nullptr, nullptr, nullptr);
    Ded063DbHandle h{DED063_ENGINE_SQLITE, db};
    ded::shell::doVovo(&h);
    EXPECT_EQ(ded::shell::errorDialog(), dialog.data());

    // An error that reaches the guard ends in the dialog with the ERP's text.
    QString shown;
    bool wasTheDialog = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer.stop();
        wasTheDialog = modal == dialog.data();
        if (wasTheDialog)
            shown = dialog->Memo1->toPlainText();
        QTest::keyClick(modal, Qt::Key_Return);
    });
    timer.start();
    ded::guarded([] { throw ded::db::DbError(QStringLiteral("UNIQUE constraint failed: usuario.usuario")); });
    timer.stop();
    EXPECT_TRUE(wasTheDialog);
    EXPECT_EQ(shown, QStringLiteral("Registro duplicado: já existe um registro com esta chave."));

    ded::shell::libExit();
    EXPECT_EQ(ded::shell::errorDialog(), nullptr);
    EXPECT_TRUE(dialog.isNull());
    sqlite3_close(db);
}

// Before any DOVovo (a window on the module's own login) an error also ends
// in the error dialog: the message function cannot be reached, so the
// built-in Portuguese text is shown and the raw text is only the technical one.
TEST(ErrorDialogLifecycle, ErrorsBeforeDoVovoReachTheDialogToo)
{
    ded::shell::startUp();
    QPointer<ded::errors::TF_Erro> dialog = ded::shell::errorDialog();
    ASSERT_FALSE(dialog.isNull());
    const QString raw = QStringLiteral("UNIQUE constraint failed: usuario.usuario");
    QString shown, technical;
    bool wasTheDialog = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer.stop();
        wasTheDialog = modal == dialog.data();
        if (wasTheDialog) {
            shown = dialog->Memo1->toPlainText();
            technical = dialog->sMensagemTecnica;
        }
        QTest::keyClick(modal, Qt::Key_Return);
    });
    timer.start();
    ded::guarded([&] { throw ded::db::DbError(raw); });
    timer.stop();
    EXPECT_TRUE(wasTheDialog);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.contains(raw)) << shown.toStdString();
    EXPECT_TRUE(technical.contains(raw)) << technical.toStdString();
    ded::shell::libExit();
}
