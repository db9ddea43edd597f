// The column chooser's move rules, the OK button, and the workbook it writes:
// sheets and their names, the bold header, the widths, the cell kinds, and
// "Nova pasta" on and off.
#include "engine/Pipeline.h"
#include "export/ExportExcel.h"
#include "support/XlsxReader.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ded;
using exporter::TF_Export_Excel;

namespace {

// Collects the item texts from top to bottom, so comparing two results checks the order of the
// columns as well as which ones are there.
QStringList names(const QListWidget *l)
{
    QStringList n;
    for (int i = 0; i < l->count(); ++i)
        n << l->item(i)->text();
    return n;
}

// A dialog that records what it would tell the user.
class RecordingExport : public TF_Export_Excel {
public:
    QStringList told;

protected:
    // Records the text and does not call the base class, so a test can count the messages and read
    // them.
    void informar(const QString &text) override { told << text; }
};

// Five field names and no rows: moving columns between the lists needs only the names.
engine::MemoryRowSource fiveFields()
{
    return engine::MemoryRowSource({"A", "B", "C", "D", "E"}, {});
}

// One scenario: it starts with all five fields on the left, plays the steps in order, and compares
// both lists at the end only.
struct MoveCase {
    const char *what;
    // Each step: the rows selected in the list the button moves from, then the button.
    std::vector<std::pair<std::vector<int>, const char *>> steps;
    // Expected contents of the left and right lists after the last step, in order from top to
    // bottom.
    QStringList origem, destino;
};

} // namespace

TEST(ColumnChooser, MoveRules)
{
    // A trace of the "<<" case: rows 4 and 0 with ">" arrive reversed, so the right holds E, A and
    // the left B, C, D. "<<" then appends the right list as it stands, which gives B, C, D, E, A.
    const MoveCase cases[] = {
        {"one with >", {{{1}, ">"}}, {"A", "C", "D", "E"}, {"B"}},
        {"three with > arrive in reverse", {{{0, 2, 4}, ">"}}, {"B", "D"}, {"E", "C", "A"}},
        {">> keeps the order", {{{}, ">>"}}, {}, {"A", "B", "C", "D", "E"}},
        {"one by one keeps the order of the clicks", {{{3}, ">"}, {{0}, ">"}}, {"B", "C", "E"}, {"D", "A"}},
        // B, A arrive reversed; B (first on the right) goes back to the end on the left
        {"< puts back at the end", {{{0, 1}, ">"}, {{0}, "<"}}, {"C", "D", "E", "B"}, {"A"}},
        {"several with < arrive in reverse", {{{}, ">>"}, {{1, 3}, "<"}}, {"D", "B"}, {"A", "C", "E"}},
        {"<< keeps the order", {{{4, 0}, ">"}, {{}, "<<"}}, {"B", "C", "D", "E", "A"}, {}},
        {"> without a selection moves nothing", {{{}, ">"}}, {"A", "B", "C", "D", "E"}, {}},
    };
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the dialog, which gets a pointer to it, so that the dialog is destroyed
        // first.
        engine::MemoryRowSource rows = fiveFields();
        TF_Export_Excel dlg;
        dlg.setDataSet(&rows);
        dlg.show();
        for (const auto &[selected, button] : c.steps) {
            // Both ">" and ">>" take from the left list, so the first character is enough to pick
            // the list to select in.
            const bool toRight = QByteArray(button).startsWith('>');
            QListWidget *from = toRight ? dlg.lbOrigem : dlg.lbDestino;
            // The dialog selects a neighbouring item by itself after a move. Without clearing,
            // that item would move along with the rows of this step.
            from->clearSelection();
            // Row numbers refer to the list as the earlier steps left it. In "one by one", row 3
            // is D; the left list is then A, B, C, E, and row 0 is A.
            for (int r : selected)
                from->item(r)->setSelected(true);
            const QString b = QString::fromLatin1(button);
            if (b == ">")
                dlg.SpeedButton1->click();
            else if (b == ">>")
                dlg.SpeedButton2->click();
            else if (b == "<")
                dlg.SpeedButton3->click();
            else
                dlg.SpeedButton4->click();
        }
        const QStringList &origem = c.origem;
        EXPECT_EQ(names(dlg.lbOrigem), origem);
        EXPECT_EQ(names(dlg.lbDestino), c.destino);
        // Buttons follow the lists.
        EXPECT_EQ(dlg.B_OK->isEnabled(), !c.destino.isEmpty());
        EXPECT_EQ(dlg.SpeedButton3->isEnabled(), !c.destino.isEmpty());
        EXPECT_EQ(dlg.SpeedButton1->isEnabled(), !origem.isEmpty());
    }
}

TEST(ColumnChooser, OkOnlyWithAColumnChosenAndTheDefaultSheetName)
{
    engine::MemoryRowSource rows = fiveFields();
    TF_Export_Excel dlg;
    dlg.setDataSet(&rows);
    dlg.show();
    EXPECT_EQ(dlg.edNomDst->text(), QStringLiteral("Planilha"));
    EXPECT_TRUE(dlg.ckNovoDst->isChecked());
    EXPECT_FALSE(dlg.B_OK->isEnabled());
    EXPECT_FALSE(dlg.SpeedButton3->isEnabled());
    // Row 2 is C. Once it leaves, the list is A, B, D, E, so D has moved up into row 2 and is the
    // item expected to be selected.
    dlg.lbOrigem->item(2)->setSelected(true);
    dlg.SpeedButton1->click();
    EXPECT_TRUE(dlg.B_OK->isEnabled());
    // The next item is selected at the same place.
    EXPECT_TRUE(dlg.lbOrigem->item(2)->isSelected());
    EXPECT_EQ(dlg.lbOrigem->item(2)->text(), QStringLiteral("D"));
    // "<<" empties the right list again, and the OK button has to go back to disabled with it.
    dlg.SpeedButton4->click();
    EXPECT_FALSE(dlg.B_OK->isEnabled());
}

class WorkbookExport : public testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp and the test body does not run, so this check stands before
        // any of the fixture is built.
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            GTEST_SKIP() << "unzip is not installed";
        rows = engine::MemoryRowSource(
            {"CODIGO", "PESO", "DATA", "CPF", "OBS"},
            {{1, 1234.5, QDateTime(QDate(2026, 11, 3), QTime(0, 0)), QStringLiteral("123.456.789-00"),
              QStringLiteral("primeira")},
             {2, -0.25, QDateTime(QDate(2026, 11, 4), QTime(0, 0)), QStringLiteral("987.654.321-00"), QVariant()}});
        // Each entry holds the field name, the header text, the display width, the tag that picks
        // the cell kind and the display format.
        fields = {
            {"CODIGO", "Código do produto", 4, 0, {}},   // name longer than the width: the name's length
            {"PESO", "Peso", 12, 2, "#,0.000;-#,0.000"}, // number with its display format
            {"DATA", "Data", 10, 3, {}},                 // date
            {"CPF", "CPF", 14, 1, {}},                   // masked text
            {"OBS", "Observação", 20, 0, {}},
        };
        dlg.setDataSet(&rows, fields);
        dlg.Pasta = dir.path();
        // Takes the place of opening the workbook: it keeps the path for the test to read back,
        // and the value of `opens` tells the dialog whether that worked.
        dlg.abrirArquivo = [this](const QString &path) {
            opened << path;
            return opens;
        };
        // Masks with one asterisk for each character, so the 14 characters of "123.456.789-00"
        // become the 14 asterisks expected in D2.
        dlg.onMascarar = [](const QString &text, bool mascarar) {
            return mascarar ? QString(text.size(), QLatin1Char('*')) : text;
        };
        dlg.show();
        // ">>" chooses every field in its own order, so columns A to E of the sheet are CODIGO,
        // PESO, DATA, CPF and OBS.
        dlg.SpeedButton2->click();
    }

    QTemporaryDir dir;
    // The dialog is given a pointer to these rows. They are declared before it and so outlive it.
    engine::MemoryRowSource rows;
    std::vector<exporter::ExportField> fields;
    RecordingExport dlg;
    QStringList opened;
    bool opens = true;
};

TEST_F(WorkbookExport, SheetHoldsTheHeaderWidthsAndCellKinds)
{
    dlg.B_OK->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(dlg.told.isEmpty());
    const test::Sheet s = test::readXlsx(opened[0]);
    EXPECT_EQ(s.sheetNames, QStringList{QStringLiteral("Planilha1")});
    EXPECT_EQ(s.cells.at("A1").value, QStringLiteral("Código do produto"));
    EXPECT_TRUE(s.cells.at("A1").bold);
    EXPECT_TRUE(s.cells.at("E1").bold);
    // Widths in characters: the name when longer than the display width.
    ASSERT_EQ(s.widths.size(), 5u);
    // "Código do produto" has 17 characters against a display width of 4, so 17 wins. "Observação"
    // has 10 against 20, so 20 stays.
    const double expected[] = {17, 12, 10, 14, 20};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(s.widths[i], expected[i] + 0.7109375, 0.001) << i;
    // Tag 0: text; 2: number in the display format; 3: date serial; 1: masked.
    EXPECT_EQ(s.cells.at("A2").value, QStringLiteral("1"));
    // The cell keeps the plain number 1234.5; the thousands separator and the three decimals come
    // only from the format checked next.
    EXPECT_EQ(s.cells.at("B2").value, QStringLiteral("1234.5"));
    EXPECT_EQ(s.cells.at("B2").format, QStringLiteral("#,0.000;-#,0.000"));
    EXPECT_EQ(s.cells.at("B3").value, QStringLiteral("-0.25"));
    // A date serial counts days from 30/12/1899: 01/01/2026 is 46023, and 03/11/2026 comes 306
    // days later.
    EXPECT_EQ(s.cells.at("C2").value, QStringLiteral("46329")); // 03/11/2026
    EXPECT_EQ(s.cells.at("C2").format, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(s.cells.at("D2").value, QStringLiteral("**************"));
    EXPECT_EQ(s.cells.at("E2").value, QStringLiteral("primeira"));
    EXPECT_EQ(s.cells.count("E3"), 0u); // null: no cell
}

TEST_F(WorkbookExport, NovaPastaOffAddsASheetToTheSameWorkbookOnAddsANewOne)
{
    dlg.B_OK->click();
    // With "Nova pasta" off and the name cleared, the sheet is called "Plan" plus a number. That
    // number goes on from the first export, hence "Plan2".
    dlg.ckNovoDst->setChecked(false);
    dlg.edNomDst->clear();
    dlg.B_OK->click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], opened[1]);
    EXPECT_EQ(test::readXlsx(opened[1]).sheetNames, (QStringList{"Planilha1", "Plan2"}));
    // Row 3 holds the second record, so the second export has gone through the rows from the start
    // again.
    EXPECT_EQ(test::readXlsx(opened[1], 2).cells.at("A3").value, QStringLiteral("2"));

    dlg.ckNovoDst->setChecked(true);
    dlg.B_OK->click();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_NE(opened[2], opened[1]);
    // The sheet number keeps counting across workbooks: the third export is "Plan3" although it is
    // the first sheet of its file.
    EXPECT_EQ(test::readXlsx(opened[2]).sheetNames, QStringList{QStringLiteral("Plan3")});
    // The earlier workbook is as it was.
    EXPECT_EQ(test::readXlsx(opened[1]).sheetNames, (QStringList{"Planilha1", "Plan2"}));
}

TEST_F(WorkbookExport, WithoutAProgramToOpenItSaysWhereTheFileIs)
{
    opens = false;
    dlg.B_OK->click();
    ASSERT_EQ(dlg.told.size(), 1);
    EXPECT_TRUE(dlg.told[0].contains(QDir::toNativeSeparators(dlg.WorkbookPath()))) << dlg.told[0].toStdString();
    // A failed opening does not undo the export; the workbook stays on disk at the path the
    // message names.
    EXPECT_TRUE(QFileInfo::exists(dlg.WorkbookPath()));
}

namespace ded::test {

// DED063_EXPORT_PNG=<folder>: the export windows as a person sees them.
int grabExportWindows(const QString &folder)
{
    engine::MemoryRowSource rows({"CODIGO_EMPRESA", "DATA", "PESO", "DESCRICAO", "SIF"}, {});
    TF_Export_Excel dlg;
    dlg.setDataSet(&rows);
    dlg.show();
    dlg.lbOrigem->item(0)->setSelected(true);
    dlg.lbOrigem->item(2)->setSelected(true);
    dlg.SpeedButton1->click();
    // Lets the pending layout and paint events run, so the picture shows the lists after the move.
    QApplication::processEvents();
    dlg.grab().save(folder + QStringLiteral("/TF_Export_Excel.png"));
    return 0;
}

} // namespace ded::test
