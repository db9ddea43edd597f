// The code fields of the report window over a real catalogue on both
// engines: the exit check of each field (found, not found, 0, family
// missing for a group) with its label, message and focus, the lookup buttons
// and F3, the list fields, and the SIF group reaching the map header.
#include "LookupDb.h"

#include "driver/PageHeader.h"
#include "engine/Model.h"
#include "engine/Template.h"
#include "lookup/SharedDialogs.h"
#include "maps/Sales.h"
#include "window/CodeChecks.h"
#include "window/ReportWindow.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using ded::test::recorded;
using ded::test::whileModal;

namespace {

// Overriding message() keeps the window's checks from opening a message box, which would block the
// test. The text goes to recorded() with a prefix for its icon, and every icon other than
// Information and Critical counts as a warning.
class Window : public ded::report::TF_RMapa_SIGSIF_DED063 {
protected:
    void message(QMessageBox::Icon icon, const QString &text) override
    {
        recorded() << (icon == QMessageBox::Information ? QStringLiteral("info:")
                       : icon == QMessageBox::Critical  ? QStringLiteral("error:")
                                                        : QStringLiteral("warning:")) +
                          text;
    }
};

class CodeChecks : public OnEngine {
protected:
    // Gives a test a window that is shown and active, with the production fields enabled and no
    // messages recorded. The caller owns it.
    std::unique_ptr<Window> open()
    {
        // Fresh shared dialogs: the word of an earlier lookup stays in them.
        ded::lookup::releaseSharedDialogs();
        auto w = std::make_unique<Window>();
        w->show();
        w->activateWindow();
        // The exit checks run on focus changes, and a widget gets the keyboard focus only in an
        // active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->ckMapaProducao->setChecked(true); // enables the production fields
        // Drops whatever was reported while the window was being set up, so that tests can compare
        // the whole list.
        recorded().clear();
        return w;
    }
};

// One row of the table below: what is typed into which field, and the label, messages and focus
// expected once the field has been left.
struct ExitCase {
    const char *field;
    const char *typed;
    const char *label;    // object name of the label to look at
    const char *expected; // its text afterwards
    QStringList messages;
    const char *focus; // control that has the focus afterwards
    // Prepares the window before the field is entered. The empty default lets most rows leave it
    // out.
    std::function<void(Window &)> before = {};
};

TEST_P(CodeChecks, ExitCheckTable)
{
    // Returns a step that puts a family code into its field, since a group is looked up within a
    // family. The code is captured by value because the step runs after this lambda has returned.
    const auto family = [](double f) { return [f](Window &w) { w.NumFamilia->setValue(f); }; };
    // The destination is a country code for the international sales map and a state abbreviation
    // once the interstate variant is ticked, so 3999 gives Japão here and "sc" gives Santa
    // Catarina with the next step.
    const auto intl = [](Window &w) { w.ckMapaVendas->setChecked(true); };
    const auto inter = [](Window &w) {
        w.ckMapaVendas->setChecked(true);
        w.ckEstadualMapaVendas->setChecked(true);
    };
    const ExitCase cases[] = {
        {"NumSIF", "101", "lbGrupoSIF", "Carcaças bovinas", {}, "cxDataInicial"},
        {"NumSIF", "999", "lbGrupoSIF", "< Todos >", {"info:O Grupo SIF não foi encontrado!"}, "NumSIF"},
        {"NumSIF", "0", "lbGrupoSIF", "<Todos>", {}, "cxDataInicial"},
        // codes are bound as numbers: past the column's range is simply not found
        {"NumSIF", "2147483648", "lbGrupoSIF", "< Todos >", {"info:O Grupo SIF não foi encontrado!"}, "NumSIF"},
        {"NumLote", "2147483648", "lbLote", "< Todos >", {}, "NumLote"},
        {"NumOrdem", "2147483648", "lbOrdem", "< Todas >", {}, "NumOrdem"},
        {"NumCategoria", "2", "lbCategoria", "Suínos", {}, "cxDataInicial"},
        {"NumCategoria", "9", "lbCategoria", "< Todas >", {"info:Categoria SIF não encontrada!"}, "NumCategoria"},
        {"NumCategoria", "0", "lbCategoria", "<Todos>", {}, "cxDataInicial"},
        {"NumFamilia", "10", "lbFamilia", "Carnes", {}, "NumFamiliaREND"},
        {"NumFamilia", "99", "lbFamilia", "< Todas >", {}, "NumFamilia"},
        {"NumFamilia", "0", "lbFamilia", "<Todas>", {}, "cxDataInicial"},
        {"NumFamiliaREND", "6", "lbFamiliaRend", "Suínos antigo", {}, "cxDataInicial"},
        {"NumFamiliaREND", "99", "lbFamiliaRend", "< Todas >", {}, "NumFamiliaREND"},
        {"NumGrupo", "1", "lbGrupo", "< Todos >", {"warning:É necessário informar a família! "}, "NumFamilia"},
        {"NumGrupo", "2", "lbGrupo", "Miúdos", {}, "cxDataInicial", family(10)},
        {"NumGrupo", "3", "lbGrupo", "< Todos >", {}, "NumGrupo", family(10)}, // group of another family
        {"NumGrupo", "0", "lbGrupo", "<Todos>", {}, "cxDataInicial"},
        {"NumLote", "100", "lbLote", "Lote cem", {}, "cxDataInicial"},
        {"NumLote", "200", "lbLote", "< Todos >", {}, "NumLote"}, // lot of another company
        {"NumOrdem", "2", "lbOrdem", "Ordem dois", {}, "cxDataInicial"},
        {"NumOrdem", "0", "lbOrdem", "<Todas>", {}, "cxDataInicial"},
        {"NumLinha", "5", "lbLinha", "Linha cinco", {}, "cxDataInicial"},
        {"NumLinha", "9", "lbLinha", "< Todas >", {}, "NumLinha"},
        {"NumLinha", "", "lbLinha", "<Todas>", {}, "cxDataInicial"},
        {"edDestino", "3999", "lbDestino", "Japão", {}, "cxDataInicial", intl},
        {"edDestino", "77", "lbDestino", "< Todos >", {"info:País não encontrado!"}, "edDestino", intl},
        {"edDestino", "sc", "lbDestino", "Santa Catarina", {}, "cxDataInicial", inter},
        {"edDestino", "XX", "lbDestino", "< Todos >", {"info:Estado não encontrado!"}, "edDestino", inter},
        {"edDestino", "", "lbDestino", "< Todos >", {}, "cxDataInicial", intl},
    };
    for (const ExitCase &c : cases) {
        // A new window for each row, so that no label, code or focus carries over from the row
        // before.
        auto w = open();
        if (c.before)
            c.before(*w);
        // Ticking maps in the step above may report something too; only messages of the exit check
        // are to be compared.
        recorded().clear();
        auto *field = w->findChild<QLineEdit *>(QString::fromLatin1(c.field));
        ASSERT_TRUE(field) << c.field;
        field->setFocus();
        // The typed characters then replace the current content instead of being added to it.
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        // Typing an empty string sends no key, so the field has to be emptied directly.
        if (!*c.typed)
            field->clear();
        // Leaving the field is what starts its check. The focus goes to the first date, so
        // "cxDataInicial" in the table means that the check let it stay there.
        w->cxDataInicial->setFocus();
        // Delivers events posted during the focus change before label, messages and focus are
        // read.
        QCoreApplication::processEvents();
        const std::string what = std::string(c.field) + " [" + c.typed + "]";
        EXPECT_EQ(w->findChild<QLabel *>(QString::fromLatin1(c.label))->text(), QString::fromUtf8(c.expected)) << what;
        EXPECT_EQ(recorded(), c.messages) << what;
        ASSERT_TRUE(QApplication::focusWidget()) << what;
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus)) << what;
        // The line code typed and the key kept are different values: code 5 belongs to the row
        // whose sequencial_linha is 73. A code that is not found must leave -1 there, not the key
        // of an earlier line.
        if (QString::fromLatin1(c.field) == QLatin1String("NumLinha") &&
            QString::fromUtf8(c.typed) == QLatin1String("5"))
            EXPECT_EQ(w->sequencial_linha, 73) << what;
        if (QString::fromLatin1(c.field) == QLatin1String("NumLinha") &&
            QString::fromUtf8(c.typed) == QLatin1String("9"))
            EXPECT_EQ(w->sequencial_linha, -1) << what;
    }
}

TEST_P(CodeChecks, FoundFamilyEnablesTheGroupAndZeroClearsIt)
{
    auto w = open();
    // Disabled by hand, so that finding them enabled afterwards proves that the family's check did
    // it.
    w->NumGrupo->setEnabled(false);
    w->b_Grupo->setEnabled(false);
    w->NumFamilia->setFocus();
    QTest::keyClicks(w->NumFamilia, QStringLiteral("10"));
    w->cxDataInicial->setFocus();
    EXPECT_TRUE(w->NumGrupo->isEnabled());
    EXPECT_TRUE(w->b_Grupo->isEnabled());
    // Filled in directly, without a check, to give the family's check something to clear.
    w->NumGrupo->setValue(2);
    w->lbGrupo->setText(QStringLiteral("Miúdos"));
    w->NumFamilia->setFocus();
    // Setting the value alone does not run the check; moving the focus away on the next line does.
    w->NumFamilia->setValue(0);
    w->cxDataInicial->setFocus();
    EXPECT_EQ(w->NumGrupo->value(), 0);
    EXPECT_EQ(w->lbGrupo->text(), QStringLiteral("<Todos>"));
}

TEST_P(CodeChecks, LookupButtonsWriteTheCodeAndRunTheCheck)
{
    auto w = open();
    // Oldest dialog: the SIF group.
    whileModal(
        [&](QWidget *d) {
            // The cast gives null when another kind of dialog came up. ASSERT then leaves only
            // this lambda, and whileModal cancels the open dialog so that the click can return.
            auto *dialog = qobject_cast<ded::lookup::TF_PesquisaGlobal *>(d);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog, ded::lookup::F_PesquisaGlobal()); // the shared instance
            // Typed in lower case, yet it has to find "CARCAÇAS SUÍNAS", code 102: the search
            // ignores case for accented letters as well.
            dialog->Word_Search->setText(QStringLiteral("suínas"));
            dialog->B_Pesquisa->click();
            dialog->B_OK->click();
        },
        [&] { w->b_GrupoSif->click(); });
    EXPECT_EQ(w->NumSIF->text(), QStringLiteral("102"));
    EXPECT_EQ(w->lbGrupoSIF->text(), QStringLiteral("CARCAÇAS SUÍNAS"));

    // Newer dialog: a group of the family typed, found by one word.
    w->NumFamilia->setValue(20);
    // The family was filled in first because the group lookup is refused while it is 0.
    whileModal(
        [&](QWidget *d) {
            auto *dialog = qobject_cast<ded::lookup::TF_PesquisaGlobal5 *>(d);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->model()->totalRows(), 2); // only family 20's groups
            // Part of a word is enough: "film" matches only Filmes, group 3 of family 20.
            dialog->Word_Search->setText(QStringLiteral("film"));
            dialog->search(); // one row: accepted
        },
        [&] { w->b_Grupo->click(); });
    EXPECT_EQ(w->NumGrupo->value(), 3);
    EXPECT_EQ(w->lbGrupo->text(), QStringLiteral("Filmes"));

    // Status dialog: the yield family.
    whileModal(
        [&](QWidget *d) {
            auto *dialog = qobject_cast<ded::lookup::TF_PesquisaGlobal5Report *>(d);
            ASSERT_TRUE(dialog);
            dialog->Word_Search->setText(QStringLiteral("aves"));
            dialog->search();
        },
        [&] { w->b_familiaRend->click(); });
    // Accepting the row writes its code into the field, and the field's check then sets the label.
    EXPECT_EQ(w->NumFamiliaREND->value(), 7);
    EXPECT_EQ(w->lbFamiliaRend->text(), QStringLiteral("Aves"));

    // F3 in a code field opens its lookup; cancelling changes nothing.
    w->NumOrdem->setFocus();
    // The click on F3 returns only when the dialog has closed, so the Escape key is sent from
    // inside the dialog.
    whileModal([&](QWidget *d) { QTest::keyClick(d, Qt::Key_Escape); },
               [&] { QTest::keyClick(w->NumOrdem, Qt::Key_F3); });
    EXPECT_EQ(w->NumOrdem->value(), 0);

    // Destination: refused while both variants are ticked.
    w->ckMapaVendas->setChecked(true);
    // With both variants ticked a destination could be a state or a country, so there is no single
    // list to open.
    w->ckMapaEstoque->setChecked(true); // ticks both sales variants
    // Leaves only the message of the destination button in the comparison.
    recorded().clear();
    w->b_Destino->click();
    EXPECT_EQ(recorded(), QStringList{QStringLiteral(
                              "info:Para Pesquisar o Destino, Escolha Imprimir Interestadual ou Internacional!")});
}

TEST_P(CodeChecks, GroupLookupRefusedWithoutFamily)
{
    auto w = open();
    w->b_Grupo->click(); // no dialog may come up
    EXPECT_EQ(recorded(), QStringList{QStringLiteral("warning:É necessário informar a família! ")});
    // The focus goes to the field that has to be filled in first.
    EXPECT_EQ(QApplication::focusWidget(), w->NumFamilia);
}

// A message box under a window manager takes the window's activation, and the
// window gets it back only after the box has gone: the focus a check sends
// must still land where the check sent it.
class WindowUnderWm : public Window {
public:
    // Plays the part of the message box: a separate top-level window that can take the activation.
    QWidget elsewhere;

protected:
    void message(QMessageBox::Icon icon, const QString &text) override
    {
        // Recorded first, then the activation is taken away. When this returns, the check goes on
        // and sets the focus in a window that is no longer active, where Qt only remembers the
        // widget until the window is activated again.
        Window::message(icon, text);
        elsewhere.show();
        elsewhere.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    }
};

TEST_P(CodeChecks, FocusAfterAMessageLandsWhereTheCheckSentItWhenTheWindowIsActivatedAgain)
{
    struct Case {
        const char *name;
        std::function<void(WindowUnderWm &)> act;
        QString message;
        const char *focus;
    };
    // Two cases leave the field with a real Tab key, whose own focus move competes with the one
    // the check makes. The button case has no such move.
    const Case cases[] = {
        {"group typed while the family is 0, Tab",
         [](WindowUnderWm &w) {
             w.NumGrupo->setFocus(Qt::TabFocusReason);
             QTest::keyClicks(w.NumGrupo, QStringLiteral("2"));
             QTest::keyClick(w.NumGrupo, Qt::Key_Tab);
         },
         QStringLiteral("warning:É necessário informar a família! "), "NumFamilia"},
        {"group lookup while the family is 0", [](WindowUnderWm &w) { w.b_Grupo->click(); },
         QStringLiteral("warning:É necessário informar a família! "), "NumFamilia"},
        {"SIF group not found, Tab",
         [](WindowUnderWm &w) {
             w.NumSIF->setFocus(Qt::TabFocusReason);
             QTest::keyClicks(w.NumSIF, QStringLiteral("999"));
             QTest::keyClick(w.NumSIF, Qt::Key_Tab);
         },
         QStringLiteral("info:O Grupo SIF não foi encontrado!"), "NumSIF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ded::lookup::releaseSharedDialogs();
        // On the stack, so window and helper window are both gone before the next case begins.
        WindowUnderWm w;
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.ckMapaProducao->setChecked(true);
        recorded().clear();
        c.act(w);
        EXPECT_EQ(recorded(), QStringList{c.message});
        // The window gets its activation back, and Qt gives the focus to the widget remembered for
        // it. That must be the one the check chose, not the next in tab order.
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus));
    }
}

TEST_P(CodeChecks, ListLookupsAppendTheChosenCodes)
{
    auto w = open();
    // A code already in the list shows that a lookup adds to it and does not replace it.
    w->memoLinhaProd->setPlainText(QStringLiteral("7"));
    whileModal(
        [&](QWidget *d) {
            auto *dialog = qobject_cast<ded::lookup::TF_PesquisaMultiplaSelecao5 *>(d);
            ASSERT_TRUE(dialog);
            // Lines of company 1 that the user works on, by description.
            EXPECT_EQ(dialog->model()->totalRows(), 3);
            dialog->B_SelecionarTudo->click();
            // A click with Ctrl held toggles one row of the selection. Sorted by description the
            // rows are Abate, Desossa and Embutidos, so row 1 is Desossa and codes 1 and 4 remain.
            QTest::mouseClick(dialog->DBGrid1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              dialog->DBGrid1->visualRect(dialog->model()->index(1, 1)).center());
            dialog->B_OK->click();
        },
        [&] { w->b_LinhaProducao->click(); });
    EXPECT_EQ(w->memoLinhaProd->toPlainText(), QStringLiteral("7\n1\n4")); // Abate, Embutidos
    EXPECT_EQ(w->lbLinhaProducao->text(), QString());

    whileModal([&](QWidget *d) { QTest::keyClick(d, Qt::Key_Escape); }, [&] { w->b_LinhaProducao->click(); });
    EXPECT_EQ(w->memoLinhaProd->toPlainText(), QStringLiteral("7\n1\n4"));
    EXPECT_EQ(w->lbLinhaProducao->text(), QStringLiteral("<Todos>"));

    // F3 in the SIF groups to leave out opens that list's own lookup.
    w->MemoGrupoSIFNao->setFocus();
    whileModal(
        [&](QWidget *d) {
            auto *dialog = qobject_cast<ded::lookup::TF_PesquisaMultiplaSelecao5 *>(d);
            ASSERT_TRUE(dialog);
            // One group matches, Subprodutos, so the search accepts it and closes the dialog
            // without a click on OK.
            dialog->Word_Search->setText(QStringLiteral("subprod"));
            dialog->search();
        },
        [&] { QTest::keyClick(w->MemoGrupoSIFNao, Qt::Key_F3); });
    EXPECT_EQ(w->MemoGrupoSIFNao->toPlainText(), QStringLiteral("301"));

    // Leaving a list sets the production-line label from memoLinhaProd.
    w->memoLinhaProd->setFocus();
    w->memoLinhaProd->clear();
    // The label is updated when the list loses the focus, not while its text changes.
    w->cxDataInicial->setFocus();
    EXPECT_EQ(w->lbLinhaProducao->text(), QStringLiteral("<Todos>"));
}

// Follows one code all the way: picked in the dialog, kept by the window, copied into the map
// parameters, turned into header text and written to a label of the report.
TEST_P(CodeChecks, SifGroupPickedByLookupReachesTheMapHeader)
{
    auto w = open();
    whileModal(
        [&](QWidget *d) {
            auto *dialog = qobject_cast<ded::lookup::TF_PesquisaGlobal *>(d);
            ASSERT_TRUE(dialog);
            dialog->Word_Search->setText(QStringLiteral("bovinas"));
            QTest::keyClick(dialog->Word_Search, Qt::Key_Return); // search, focus to the grid
            QTest::keyClick(dialog->DBGrid1, Qt::Key_Return);     // pick
        },
        [&] { w->b_GrupoSif->click(); });
    // The header texts are built from this snapshot and not from the window's controls, so it has
    // to be taken after the lookup has finished.
    const ded::report::MapParams params = w->snapshot();
    const ded::report::HeaderTexts texts = ded::report::headerTexts(params);
    EXPECT_EQ(texts.grupoSif, QStringLiteral("101 - Carcaças bovinas"));
    // No category was chosen, so its text must be the one for no filter.
    EXPECT_EQ(texts.categoriaSif, QStringLiteral("< Todas >"));

    // The interstate sales map's header line "Grupo SIF:" gets that text.
    const ded::maps::MapDefinition sales = ded::maps::interstateSalesMap();
    // The labels are found by name in the loaded template. The definition supplies pairs of label
    // name and text, so the names on both sides have to agree.
    std::unique_ptr<ded::engine::Report> report = ded::engine::loadTemplate(sales.reportName);
    for (const auto &[label, text] : sales.headerLabels(ded::report::SectionContext{params, texts, {}}))
        report->label(label).setText(text);
    EXPECT_EQ(report->label(QStringLiteral("ppGrupoSIFVendEst")).text(), QStringLiteral("101 - Carcaças bovinas"));
}

// Runs every TEST_P above once for each engine that bothEngines() gives; engineName supplies the
// engine's part of the test name.
INSTANTIATE_TEST_SUITE_P(Engines, CodeChecks, ded::test::bothEngines(), ded::test::engineName);

} // namespace
