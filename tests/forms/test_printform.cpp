/*
 * Tests the report window: what a click on its buttons goes through before the report handler
 * runs, how Enter and Esc behave, and the captions in three languages. A click first runs the
 * check of the field that has the focus. If the check refuses, the handler is not called;
 * otherwise it runs with BotaoClicado set, and the flag is cleared again even when it throws.
 * Errors end up in the handler installed by the fixture, silent aborts do not. The language tests
 * switch the shared dispatcher and finish with language 1.
 */
#include "forms/Guard.h"
#include "forms/Language.h"
#include "forms/NumEdit.h"
#include "forms/PrintForm5.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace ded;

namespace {

// A report window whose handler records its senders and can be told to
// throw or to click again while it runs.
class ReportForm : public TF_Print_Form5 {
public:
    // Filled before `during` runs, so a run that throws is recorded too.
    std::vector<QObject *> senders;
    std::function<void()> during;

    void B_VisualizaClick(QObject *sender) override
    {
        senders.push_back(sender);
        // Samples the flag inside the handler, as it is cleared again by the time the click
        // returns.
        flagInside = BotaoClicado;
        if (during)
            during();
    }
    // One handler for both buttons, told apart by sender.
    void B_ImprimeClick(QObject *sender) override { B_VisualizaClick(sender); }
    bool flagInside = false;
};

// `form` is declared first because the fields are its children. They are created in tab order:
// field, num, last.
struct PrintFormFixture : ::testing::Test {
    ReportForm form;
    QLineEdit *field = new QLineEdit(&form);
    TNumEdit *num = new TNumEdit(&form);
    QLineEdit *last = new QLineEdit(&form);
    std::vector<std::string> errors;
    ErrorHandler previous;

    void SetUp() override
    {
        // Collects reported errors, so a test can tell a silent stop from one that was shown.
        previous = setErrorHandler([this](const std::exception &e) { errors.push_back(e.what()); });
        field->setGeometry(10, 50, 100, 22);
        num->setGeometry(10, 80, 100, 22);
        last->setGeometry(10, 110, 100, 22);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // The installed handler refers to this fixture and must be replaced before the fixture is
    // destroyed.
    void TearDown() override { setErrorHandler(previous); }
};

} // namespace

TEST_F(PrintFormFixture, HandlerGetsTheClickedButtonAfterTheFieldIsLeft)
{
    int checks = 0;
    form.registerExitCheck(field, [&] { ++checks; });
    field->setFocus();
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    form.clickImprime();
    ASSERT_EQ(form.senders.size(), 2u);
    EXPECT_EQ(form.senders[0], form.B_Visualiza);
    EXPECT_EQ(form.senders[1], form.B_Imprime);
    // The check ran for the first click only: the field had lost the focus by the second, so there
    // was nothing left to check.
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(form.flagInside);
    EXPECT_FALSE(form.BotaoClicado);
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(PrintFormFixture, RefusedExitCheckStopsTheReport)
{
    form.registerExitCheck(field, [] { abortSilently(); });
    field->setFocus();
    // No handler call, no message, and the focus stays in the refused field for the user to
    // correct it.
    form.clickVisualiza();
    EXPECT_TRUE(form.senders.empty());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(errors.empty()); // silent

    // A check that fails with an error shows it and also stops the report.
    form.registerExitCheck(field, [] { throw std::runtime_error("Código inválido"); });
    // The second registration for the same field replaced the first. Had both stayed, the silent
    // one could have stopped the click before any error was reported.
    form.clickImprime();
    EXPECT_TRUE(form.senders.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Código inválido");
    EXPECT_FALSE(form.BotaoClicado);
}

TEST_F(PrintFormFixture, NumericFieldOutOfRangeStopsTheReport)
{
    num->setMinValue(1);
    num->setMaxValue(10);
    num->setFocus();
    // Out of range but accepted by setValue; the click is what brings the range check into play.
    num->setValue(50);
    form.clickVisualiza();
    EXPECT_TRUE(form.senders.empty());
    EXPECT_TRUE(num->hasFocus());

    num->setValue(5);
    form.clickVisualiza();
    EXPECT_EQ(form.senders.size(), 1u);
}

TEST_F(PrintFormFixture, SecondClickWhileRunningIsIgnored)
{
    // Clicks the other button from inside the running handler. Both buttons share one handler,
    // which would call `during` again, so without the BotaoClicado guard this would recurse
    // without end.
    form.during = [&] { form.clickImprime(); };
    form.clickVisualiza();
    ASSERT_EQ(form.senders.size(), 1u);
    EXPECT_EQ(form.senders[0], form.B_Visualiza);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(form.BotaoClicado);
}

TEST_F(PrintFormFixture, FlagClearedWhenTheHandlerThrows)
{
    form.during = [] { throw std::runtime_error("falhou"); };
    form.clickVisualiza();
    EXPECT_FALSE(form.BotaoClicado);
    ASSERT_EQ(errors.size(), 1u);

    form.during = [] { abortSilently(); };
    form.clickVisualiza();
    EXPECT_FALSE(form.BotaoClicado);
    // Still the one error from before: the silent abort clears the flag but reports nothing.
    EXPECT_EQ(errors.size(), 1u);

    form.during = nullptr;
    form.clickImprime();
    // Two runs that threw and this one make three, which shows that no earlier failure blocks a
    // later click.
    EXPECT_EQ(form.senders.size(), 3u);
}

TEST_F(PrintFormFixture, ExitCheckAlsoRunsWhenTheWindowIsInactive)
{
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    int checks = 0;
    form.registerExitCheck(field, [&] {
        ++checks;
        abortSilently();
    });
    // In an inactive window this only marks the field as the form's focus widget and no focus
    // events are sent. The check must therefore be started by the click and not by a focus change.
    field->setFocus();
    form.clickVisualiza();
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(form.senders.empty());
}

TEST_F(PrintFormFixture, EscDoesNotCloseTheReportWindow)
{
    field->setFocus();
    // Differs from TF_Single_Form5, where the same key closes the window.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(PrintFormFixture, EnterMovesToTheNextField)
{
    field->setFocus();
    field->setText(QStringLiteral("abc"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(num->hasFocus());
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    // Key_Enter is the keypad key and has to move on just as Key_Return does.
    QTest::keyClick(num, Qt::Key_Enter);
    EXPECT_TRUE(last->hasFocus());
    // From the last field back to the first: the tool-bar buttons are not stops.
    QTest::keyClick(last, Qt::Key_Return);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(form.senders.empty()); // no button was pressed on the way
}

TEST_F(PrintFormFixture, EnterInAGridMovesTheColumnAndWraps)
{
    QStandardItemModel model(2, 3);
    auto *grid = new QTableView(&form);
    grid->setModel(&model);
    grid->setGeometry(120, 50, 300, 100);
    grid->show();
    grid->setFocus();
    // Starts at row 1, column 1 of three columns. The first Return goes to column 2, the second
    // wraps to column 0 of the same row and not into another row.
    grid->setCurrentIndex(model.index(1, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), model.index(1, 2));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), model.index(1, 0));
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(PrintFormFixture, EnterInAMultiLineBoxAddsALine)
{
    auto *memo = new QPlainTextEdit(&form);
    memo->setGeometry(120, 50, 200, 80);
    memo->show();
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("a"));
    // The multi-line box keeps the key for itself, and the focus stays.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("b"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_TRUE(memo->hasFocus());
}

TEST(PrintFormLanguage, CaptionsFollowTheDispatcher)
{
    const struct {
        int language;
        const char *title, *view, *print, *exit, *viewHint, *exitHint;
    } cases[] = {
        {2, "Reporte", "&Ver", "&Imprime", "&Salir", "Vea el informe en video", "Cierre la ventana"},
        {3, "Report", "&View", "&Print", "E&xit", "View the report on video", "Close the window"},
        {1, "Relatorio", "&Visualiza", "&Imprime", "&Sair", "Exibir o relatório em vídeo", "Fechar a janela"},
    };
    // One window serves all three rounds, so the captions must change while it exists. Language 1
    // comes last and proves the way back.
    TF_Print_Form5 form;
    for (const auto &c : cases) {
        LangDispatcher::instance().setLanguage(c.language);
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(form.B_Visualiza->text(), QString::fromUtf8(c.view));
        EXPECT_EQ(form.B_Imprime->text(), QString::fromUtf8(c.print));
        EXPECT_EQ(form.B_Sair->text(), QString::fromUtf8(c.exit));
        EXPECT_EQ(form.B_Visualiza->toolTip(), QString::fromUtf8(c.viewHint));
        EXPECT_EQ(form.B_Sair->toolTip(), QString::fromUtf8(c.exitHint));
    }
    // A window created while another language is active starts in it.
    LangDispatcher::instance().setLanguage(3);
    TF_Print_Form5 later;
    EXPECT_EQ(later.B_Visualiza->text(), QStringLiteral("&View"));
    // The dispatcher is a single shared instance, so the language is put back for later tests.
    LangDispatcher::instance().setLanguage(1);
}

TEST(PrintFormLayout, ButtonsAtTheirPlaces)
{
    TF_Print_Form5 form;
    EXPECT_EQ(form.B_Visualiza->geometry(), QRect(0, 0, 65, 26));
    EXPECT_EQ(form.B_Imprime->geometry(), QRect(65, 0, 65, 26));
    // The buttons are 65 wide and this one starts at 260, which leaves room for two of the same
    // width between it and B_Imprime, from 130 on.
    EXPECT_EQ(form.B_Sair->geometry(), QRect(260, 0, 65, 26));
    // isHidden and not isVisible, because the form is never shown and every child would count as
    // not visible.
    EXPECT_TRUE(form.B_Envia->isHidden());
    EXPECT_TRUE(form.B_Exportar->isHidden());
    EXPECT_EQ(form.size(), QSize(481, 199));
}

TEST(PrintFormLanguage, MessageBoxButtonsInSpanish)
{
    TF_Print_Form5 form; // installs the button texts
    // Builds a new box on each call, so the text comes from the language active at that moment.
    auto buttonText = [](QMessageBox::StandardButton b) {
        QMessageBox box;
        box.setStandardButtons(b);
        return box.button(b)->text();
    };
    LangDispatcher::instance().setLanguage(2);
    EXPECT_EQ(buttonText(QMessageBox::Yes), QStringLiteral("&Sí"));
    EXPECT_EQ(buttonText(QMessageBox::Cancel), QStringLiteral("Cancelar"));
    EXPECT_EQ(buttonText(QMessageBox::Ignore), QStringLiteral("&Pasar por alto"));
    LangDispatcher::instance().setLanguage(1);
    // Back in language 1 the button has Qt's own English text again, so the Spanish one must not
    // linger.
    EXPECT_EQ(buttonText(QMessageBox::Yes), QStringLiteral("&Yes"));
}
