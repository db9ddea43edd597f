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

namespace {

// What the first modal window showed while an error went through the
// module's guard (closed with Enter).
struct Shown {
    bool wasTheDialog = false;
    QString text, technical;
};

Shown throughTheGuard(ded::errors::TF_Erro *dialog, const ded::db::DbError &error)
{
    Shown seen;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer.stop();
        seen.wasTheDialog = modal == dialog;
        if (seen.wasTheDialog) {
            seen.text = dialog->Memo1->toPlainText();
            seen.technical = dialog->sMensagemTecnica;
        }
        QTest::keyClick(modal, Qt::Key_Return);
    });
    timer.start();
    ded::guarded([&] { throw error; });
    timer.stop();
    return seen;
}

} // namespace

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
    const Shown seen =
        throughTheGuard(dialog.data(), ded::db::DbError(QStringLiteral("UNIQUE constraint failed: usuario.usuario")));
    EXPECT_TRUE(seen.wasTheDialog);
    EXPECT_EQ(seen.text, QStringLiteral("Registro duplicado: já existe um registro com esta chave."));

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
    const Shown seen = throughTheGuard(dialog.data(), ded::db::DbError(raw));
    EXPECT_TRUE(seen.wasTheDialog);
    EXPECT_FALSE(seen.text.isEmpty());
    EXPECT_FALSE(seen.text.contains(raw)) << seen.text.toStdString();
    EXPECT_TRUE(seen.technical.contains(raw)) << seen.technical.toStdString();
    ded::shell::libExit();
}
