// The search dialogs over a real statement on both engines: word search
// (case, accents, wildcards and quotes typed by the user), sorting by a
// column title, picking by Enter and by double click, cancelling, several
// rows at once, and the status filter.
#include "LookupDb.h"

#include "lookup/PesquisaGlobal.h"
#include "lookup/PesquisaGlobal5Report.h"
#include "lookup/SearchDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace ded::lookup;
using ded::test::whileModal;

namespace {

// Opens four search dialogs as a user would and checks which rows they list and what they return.
// A test hands whileModal two closures: the second calls Open, which blocks, and the first runs
// meanwhile to type, click and read the model. Results therefore travel through captured locals
// and are compared after whileModal returns. The expected codes rest on the engine's sample
// tables, so a change to those rows changes the lists here. Column numbers given to the model
// count from 0, while the result column given to a dialog counts from 1.
const QString kSifGroups = QStringLiteral("SELECT codigo_inspecao AS \"Código\", descricao AS \"Descrição\"\n"
                                          "  FROM kelmo_pec.inspecao_federal\n"
                                          " ORDER BY codigo_inspecao DESC");

// Reads the rows through totalRows() and value(), as the texts the model produces, so numbers from
// both engines compare as the same strings. No rows give an empty list.
QStringList column(QueryModel *m, int col)
{
    QStringList out;
    for (int r = 0; r < m->totalRows(); ++r)
        out << QueryModel::text(m->value(r, col));
    return out;
}

// The point is in viewport coordinates, so clicks that use it must be sent to grid->viewport() and
// not to the grid itself.
QPoint cellCenter(QTableView *grid, int row, int col)
{
    return grid->visualRect(grid->model()->index(row, col)).center();
}

// Adds nothing to OnEngine; its name ties the TEST_P bodies to the engine list instantiated at the
// end.
class Dialogs : public OnEngine {};

// The texts are UTF-8 and must go through QString::fromUtf8, or the accented columns and words
// would not match.
struct WordCase {
    const char *column;
    const char *op;
    CaseOption option;
    const char *word;
    QStringList codes; // rows found (descending code order), or the one accepted
};

TEST_P(Dialogs, WordSearchMatchesCaseAccentsAndLiteralWildcards)
{
    // Two rows worth tracing: " PRODUTOS " is trimmed and lowered, then matches the end of
    // "Subprodutos" (301). "<" with "2" keeps 102 and 101 because their first character sorts
    // before "2", while "201" is longer than "2" and so comes after it.
    const WordCase cases[] = {
        {"Descrição", "Contendo", CaseOption::Maiusculas, "carcaças", {"102", "101"}},
        {"Descrição", "Contendo", CaseOption::Identico, "CARCAÇAS", {"102"}},
        {"Descrição", "Contendo", CaseOption::Maiusculas, "carcacas", {}}, // accents count
        {"Descrição", "Contendo", CaseOption::Minusculas, "SUÍNAS", {"102"}},
        {"Descrição", "Contendo", CaseOption::Maiusculas, "100%", {"201"}},
        {"Descrição", "Contendo", CaseOption::Maiusculas, "%", {"201"}},
        {"Descrição", "Contendo", CaseOption::Maiusculas, "_", {"202"}}, // not "Corte especial"
        {"Descrição", "Iniciado", CaseOption::Maiusculas, "corte", {"302", "202"}},
        {"Descrição", "Contendo", CaseOption::Maiusculas, "\"extra\" d'água", {"203"}},
        {"Descrição", "Finalizado", CaseOption::Minusculas, " PRODUTOS ", {"301"}},
        {"Descrição", "Contendo", CaseOption::Maiusculas, "", {"302", "301", "203", "202", "201", "102", "101"}},
        {"Código", "=", CaseOption::Identico, "101", {"101"}},
        {"Código", "<", CaseOption::Maiusculas, "2", {"102", "101"}}, // as text
        {"Código", "Iniciado", CaseOption::Maiusculas, "30", {"302", "301"}},
    };
    // One dialog serves all the cases, so each case sets the column, operator, option and word
    // itself and relies on nothing left by the case before.
    TF_PesquisaGlobal5 dialog;
    for (const WordCase &c : cases) {
        // Declared inside the loop so that a case cannot pass with the rows or the result of the
        // previous one.
        QStringList shown;
        QVariant result;
        whileModal(
            [&](QWidget *) {
                dialog.ComboBox1->setCurrentText(QString::fromUtf8(c.column));
                dialog.ComboBox2->setCurrentText(QString::fromUtf8(c.op));
                // Just one of the three calls passes true, so the buttons end on the option of the
                // case whichever one was checked before.
                dialog.RadioMaiuscula->setChecked(c.option == CaseOption::Maiusculas);
                dialog.RadioMinuscula->setChecked(c.option == CaseOption::Minusculas);
                dialog.RadioIdentico->setChecked(c.option == CaseOption::Identico);
                dialog.Word_Search->setText(QString::fromUtf8(c.word));
                dialog.search();
                // A search with one hit closes the dialog, and the answer then comes from Open.
                // The rows are read only if it is still open.
                if (dialog.isVisible())
                    shown = column(dialog.model(), 0);
            },
            [&] { result = dialog.Open(kSifGroups, 1, 2, 3, pgWordSearch, QString()); });
        // For "100%" the result is 201 and shown stays empty, so the result is compared. For
        // "carcacas" both are empty, which equals the empty expected list.
        const QStringList got = result.isNull() ? shown : QStringList{QueryModel::text(result)};
        EXPECT_EQ(got, c.codes) << c.column << " " << c.op << " [" << c.word << "]";
        // One row found accepts at once; several or none leave the dialog open.
        EXPECT_EQ(!result.isNull(), c.codes.size() == 1) << c.word;
    }
    // No word, not even one that finds nothing, may bring up a message.
    EXPECT_TRUE(ded::test::recorded().isEmpty()) << ded::test::recorded().join('\n').toStdString();
}

TEST_P(Dialogs, TitleClickSortsAndKeepsTheFilter)
{
    TF_PesquisaGlobal5 dialog;
    QStringList afterSort, afterSearch, afterSecondSort;
    whileModal(
        [&](QWidget *) {
            QHeaderView *header = dialog.DBGrid1->horizontalHeader();
            // A real click on the title tests the link from header to sort.
            // sectionViewportPosition gives the left edge of the section, so 5 pixels further is
            // inside the first title.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
            afterSort = column(dialog.model(), 0);
            dialog.Word_Search->setText(QStringLiteral("corte"));
            dialog.search();
            afterSearch = column(dialog.model(), 0);
            // Sorts by the second column directly, with the word filter still in force; the
            // earlier order on the code must be replaced, not added to.
            dialog.sortByColumn(1);
            afterSecondSort = column(dialog.model(), 1);
            // The quote in the searched text leaves out the statement's own ORDER BY
            // codigo_inspecao. The single line expected shows that the second sort replaced the
            // first; the trailing 1 breaks ties by the first column.
            EXPECT_EQ(dialog.Query.sql().filter(QStringLiteral("ORDER BY \"")),
                      QStringList{QStringLiteral("ORDER BY \"Descrição\" NULLS LAST, 1 NULLS LAST")});
            // Anchored at the start of the line, so a marker comment that merely contains the word
            // WHERE is not counted as a filter.
            EXPECT_EQ(dialog.Query.sql().filter(QRegularExpression(QStringLiteral("^WHERE "))).size(), 1);
        },
        [&] { dialog.Open(kSifGroups, 1, 2, 3, pgWordSearch, QString()); });
    EXPECT_EQ(afterSort, (QStringList{"101", "102", "201", "202", "203", "301", "302"}));
    EXPECT_EQ(afterSearch, (QStringList{"202", "302"})); // searching keeps the sort
    // The space sorts before the underscore, which puts 302 ahead of 202. That is the reverse of
    // the order by code, so the list can only come from the second sort.
    EXPECT_EQ(afterSecondSort, (QStringList{"Corte especial", "Corte_especial"}));
}

TEST_P(Dialogs, PickByEnterOrDoubleClickCancelGivesNull)
{
    TF_PesquisaGlobal5 dialog;
    QVariant r;
    // Enter on the grid takes the row under the cursor.
    whileModal(
        [&](QWidget *) {
            // The cursor starts on row 0 (302), so one Down reaches 301. Result column 2 then
            // returns its description instead of its code.
            dialog.DBGrid1->setFocus();
            QTest::keyClick(dialog.DBGrid1, Qt::Key_Down);
            QTest::keyClick(dialog.DBGrid1, Qt::Key_Return);
        },
        [&] { r = dialog.Open(kSifGroups, 2, 2, 3, pgWordSearch, QString()); });
    EXPECT_EQ(r.toString(), QStringLiteral("Subprodutos"));

    whileModal(
        [&](QWidget *) {
            // Row 2 counts from zero in the descending list 302, 301, 203.
            const QPoint p = cellCenter(dialog.DBGrid1, 2, 1);
            QTest::mouseClick(dialog.DBGrid1->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseDClick(dialog.DBGrid1->viewport(), Qt::LeftButton, {}, p);
        },
        [&] { r = dialog.Open(kSifGroups, 1, 2, 3, pgWordSearch, QString()); });
    EXPECT_EQ(QueryModel::text(r), QStringLiteral("203"));

    // Enter in the word field searches (here: several rows) and moves to the grid.
    whileModal(
        [&](QWidget *) {
            dialog.Word_Search->setText(QStringLiteral("carca"));
            // Two rows match, 102 and 101, so nothing is accepted yet. The lower case word also
            // finds "CARCAÇAS SUÍNAS", so the option set by default ignores case.
            QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.model()->totalRows(), 2);
            EXPECT_TRUE(dialog.DBGrid1->hasFocus());
            QTest::keyClick(dialog.DBGrid1, Qt::Key_Escape);
        },
        [&] { r = dialog.Open(kSifGroups, 1, 2, 3, pgWordSearch, QString()); });
    EXPECT_TRUE(r.isNull());

    // A column named ROWID is neither listed nor shown, and can still be returned.
    whileModal(
        [&](QWidget *) {
            // The hidden column keeps its place in the model: it is still index 0 in the grid and
            // still result column 1, while the field list skips it.
            EXPECT_EQ(dialog.ComboBox1->count(), 1);
            EXPECT_EQ(dialog.ComboBox1->itemText(0), QStringLiteral("Descrição"));
            EXPECT_TRUE(dialog.DBGrid1->isColumnHidden(0));
            // Enter without moving the cursor takes the first row, which is 101 because this
            // statement sorts upwards.
            QTest::keyClick(dialog.DBGrid1, Qt::Key_Return);
        },
        [&] {
            r = dialog.Open(QStringLiteral("SELECT codigo_inspecao AS ROWID, descricao AS \"Descrição\" "
                                           "FROM kelmo_pec.inspecao_federal ORDER BY codigo_inspecao"),
                            1, 1, 3, pgWordSearch, QString());
        });
    EXPECT_EQ(QueryModel::text(r), QStringLiteral("101"));

    whileModal([&](QWidget *) { dialog.B_Cancela->click(); },
               [&] { r = dialog.Open(kSifGroups, 1, 2, 3, pgSingle, QString()); });
    EXPECT_TRUE(r.isNull());
    // Cancelling must also close the query, not only return null.
    EXPECT_FALSE(dialog.Query.isOpen());
}

TEST_P(Dialogs, MultipleSelectionReturnsExactlyTheSelectedRows)
{
    // No value means cancelled; an empty list means OK with nothing selected. The checks below
    // depend on that difference.
    std::optional<QStringList> r;
    // The returned closure refers to the caller's dialog, so it has to run before that dialog's
    // block ends. Each block builds its own dialog and starts with no selection.
    auto open = [&](TF_PesquisaMultiplaSelecao5 &d) {
        return [&] { r = d.Open(kSifGroups, 1, 2, 3, pgWordSearchMultiplaSelecao, QString()); };
    };
    {
        TF_PesquisaMultiplaSelecao5 d;
        whileModal(
            [&](QWidget *) {
                // Ctrl adds a row to the selection, where a plain click would drop the earlier
                // ones. Rows 4, 0 and 2 are 201, 302 and 203.
                QTest::mouseClick(d.DBGrid1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                  cellCenter(d.DBGrid1, 4, 1));
                QTest::mouseClick(d.DBGrid1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                  cellCenter(d.DBGrid1, 0, 1));
                QTest::mouseClick(d.DBGrid1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                  cellCenter(d.DBGrid1, 2, 1));
                d.B_OK->click();
            },
            open(d));
        EXPECT_EQ(r, (QStringList{"302", "203", "201"})); // row order, not click order
    }
    {
        TF_PesquisaMultiplaSelecao5 d;
        whileModal(
            [&](QWidget *) {
                d.B_SelecionarTudo->click();
                d.B_OK->click();
            },
            open(d));
        EXPECT_EQ(r, (QStringList{"302", "301", "203", "202", "201", "102", "101"}));
    }
    {
        TF_PesquisaMultiplaSelecao5 d;
        // The row under the cursor at opening does not count as selected.
        whileModal([&](QWidget *) { d.B_OK->click(); }, open(d));
        ASSERT_TRUE(r.has_value()); // OK without selection: an empty list, not nothing
        EXPECT_TRUE(r->isEmpty());
    }
    {
        TF_PesquisaMultiplaSelecao5 d;
        whileModal(
            [&](QWidget *) {
                // Selects 302, which the search for "carca" then removes from the list. OK must
                // return neither it nor a row that took its place.
                d.DBGrid1->selectRow(0);
                d.Word_Search->setText(QStringLiteral("carca"));
                d.search(); // reopening forgets the selection
                EXPECT_TRUE(d.DBGrid1->selectionModel()->selectedRows().isEmpty());
                d.B_OK->click();
            },
            open(d));
        ASSERT_TRUE(r.has_value());
        EXPECT_TRUE(r->isEmpty());
    }
    {
        TF_PesquisaMultiplaSelecao5 d;
        whileModal(
            [&](QWidget *) {
                // A double click accepts row 1 (301) without the OK button.
                const QPoint p = cellCenter(d.DBGrid1, 1, 1);
                QTest::mouseClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, p);
                QTest::mouseDClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, p);
            },
            open(d));
        EXPECT_EQ(r, QStringList{"301"});
    }
    {
        TF_PesquisaMultiplaSelecao5 d;
        whileModal([&](QWidget *) { QTest::keyClick(d.DBGrid1, Qt::Key_Escape); }, open(d));
        EXPECT_FALSE(r.has_value());
    }
    {
        // A search that finds one row returns that row.
        TF_PesquisaMultiplaSelecao5 d;
        whileModal(
            [&](QWidget *) {
                // Neither a selection nor OK is needed, as the single hit closes the dialog from
                // within search().
                d.Word_Search->setText(QStringLiteral("miúdos"));
                d.search();
            },
            open(d));
        EXPECT_EQ(r, QStringList{"201"});
    }
}

const QString kYieldFamilies = QStringLiteral(
    "SELECT /*PRG #6366*/ CODIGO_FAMILIA AS \"Código\", DESCRICAO AS \"Nome\", ATIVO FROM KELMO_PCP.FAMILIA");
// SEL is 0 in each row, so all rows start unticked. The fixed order makes rows 0, 1 and 2 the
// families 5, 6 and 7 once both statuses are listed.
const QString kYieldFamiliesTicks =
    QStringLiteral("SELECT 0 AS SEL, CODIGO_FAMILIA AS \"Código\", DESCRICAO AS \"Nome\", ATIVO FROM KELMO_PCP.FAMILIA"
                   " ORDER BY CODIGO_FAMILIA");

TEST_P(Dialogs, StatusFilterActiveInactiveAndRed)
{
    TF_PesquisaGlobal5Report d;
    std::optional<QStringList> r;
    QStringList activeOnly, both, stillBoth;
    QVariant colourActive, colourInactive;
    whileModal(
        [&](QWidget *) {
            // Opening lists only the active families, 5 and 7. Ticking the inactive box adds 6
            // without a call to search().
            activeOnly = column(d.model(), 0);
            d.chkInativos->click();
            both = column(d.model(), 0);
            for (int row = 0; row < d.model()->totalRows(); ++row) {
                // Each active row overwrites colourActive, so it ends with the colour of family 7.
                // An invalid variant means that the model sets no colour and the view uses its
                // own.
                const QVariant c = d.model()->data(d.model()->index(row, 1), Qt::ForegroundRole);
                (QueryModel::text(d.model()->value(row, 0)) == QLatin1String("6") ? colourInactive : colourActive) = c;
            }
            // Neither box: a message, the rows stay.
            d.chkAtivos->click(); // only inactive: one row, accepted
        },
        [&] {
            // Sql has to be set before each Open, since the dialog empties it after use.
            d.parametrosPesquisa.Sql = kYieldFamilies;
            r = d.Open();
        });
    EXPECT_EQ(activeOnly, (QStringList{"5", "7"}));
    EXPECT_EQ(both, (QStringList{"5", "6", "7"}));
    EXPECT_EQ(colourInactive.value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(colourActive.isValid());
    EXPECT_EQ(r, QStringList{"6"});
    EXPECT_TRUE(d.parametrosPesquisa.Sql.isEmpty()); // reset after use

    whileModal(
        [&](QWidget *) {
            // Only the active box is ticked at opening, so this one click leaves both clear. The
            // filter is refused and the two rows already listed stay.
            d.chkAtivos->click(); // neither
            stillBoth = column(d.model(), 0);
        },
        [&] {
            d.parametrosPesquisa.Sql = kYieldFamilies;
            r = d.Open();
        });
    EXPECT_EQ(ded::test::recorded(),
              QStringList{QStringLiteral("info:Informe uma das situações, \"Ativo\" ou \"Inativo\" !")});
    EXPECT_EQ(stillBoth, (QStringList{"5", "7"}));
    EXPECT_FALSE(r.has_value());
}

TEST_P(Dialogs, StatusDialogTicksReturnExactlyTheTickedRows)
{
    TF_PesquisaGlobal5Report d;
    std::optional<QStringList> r;
    // Sets the statement again on each call because Open clears it, together with the flag that
    // turns on the tick column.
    auto open = [&] {
        d.parametrosPesquisa.Sql = kYieldFamiliesTicks;
        d.parametrosPesquisa.utilizaMultiplasSelecao = true;
        r = d.Open();
    };
    whileModal(
        [&](QWidget *) {
            d.chkInativos->click(); // all three rows
            // Ticked after the filter change, because row 2 exists only once the inactive family
            // is listed.
            d.model()->setTicked(0, true);
            d.model()->setTicked(2, true);
            d.B_OK->click();
        },
        open);
    EXPECT_EQ(r, (QStringList{"5", "7"}));

    whileModal(
        [&](QWidget *) {
            d.chkInativos->click();
            d.model()->setTicked(0, true);
            // Only family 5 was ticked, so inverting leaves 6 and 7.
            d.b_InverterSelecao->click();
            d.B_OK->click();
        },
        open);
    EXPECT_EQ(r, (QStringList{"6", "7"}));

    // One row found: that row, ticked or not.
    whileModal(
        [&](QWidget *) {
            d.Word_Search->setText(QStringLiteral("aves"));
            d.search();
        },
        open);
    EXPECT_EQ(r, QStringList{"7"});
}

TEST_P(Dialogs, OldestDialogSearchesByWordAndTogglesTheSort)
{
    TF_PesquisaGlobal d;
    QStringList found, ascending, descending, literal;
    QVariant r;
    whileModal(
        [&](QWidget *) {
            // The percent sign must match literally. One row is found, yet this dialog stays open,
            // unlike the newer ones, which lets the test go on to a second search.
            d.Word_Search->setText(QStringLiteral("100%"));
            d.B_Pesquisa->click();
            literal = column(d.model(), 1);
            d.Word_Search->setText(QStringLiteral("carcaças"));
            d.B_Pesquisa->click();
            found = column(d.model(), 1);
            // Here a second sort on the same column turns the direction round. The list ends with
            // 102 first, and that is the row Enter takes below.
            d.sortByColumn(1);
            ascending = column(d.model(), 1);
            d.sortByColumn(1);
            descending = column(d.model(), 1);
            d.DBGrid1->setFocus();
            QTest::keyClick(d.DBGrid1, Qt::Key_Return);
        },
        [&] {
            d.Query.close();
            // The caller supplies the whole statement, including the :WordSearch parameter that
            // the dialog fills. The doubled backslash is one in the SQL, the escape character that
            // lets "100%" match as typed.
            d.Query.setSql(QStringLiteral("SELECT Descricao AS \"Descrição\", CODIGO_INSPECAO AS \"Código\"\n"
                                          "  FROM KELMO_PEC.INSPECAO_FEDERAL\n"
                                          " WHERE UPPER(descricao) LIKE :WordSearch ESCAPE '\\' "));
            d.ResultField = 2;
            d.WordSearch = true;
            r = d.Open();
        });
    EXPECT_EQ(literal, QStringList{"201"});
    // Compared as sets because the statement has no ORDER BY before the first sort.
    EXPECT_EQ(QSet<QString>(found.begin(), found.end()), (QSet<QString>{"101", "102"}));
    EXPECT_EQ(ascending, (QStringList{"101", "102"}));
    EXPECT_EQ(descending, (QStringList{"102", "101"}));
    EXPECT_EQ(QueryModel::text(r), QStringLiteral("102"));
    // Other columns of the picked row stay readable after the dialog closes, also counted from 1.
    EXPECT_EQ(d.GetResults(1).toString(), QStringLiteral("CARCAÇAS SUÍNAS"));
}

// Rows equal on the clicked column, listed in an order the tie-breakers
// change: name (one empty), group, code.
const QString kTies = QStringLiteral("SELECT 'Beta' AS \"Nome\", 1 AS \"Grupo\", 3 AS \"Código\"\n"
                                     " UNION ALL SELECT 'Alfa', 2, 2\n"
                                     " UNION ALL SELECT 'Alfa', 1, 5\n"
                                     " UNION ALL SELECT 'Beta', 1, 1\n"
                                     " UNION ALL SELECT CAST(NULL AS VARCHAR(10)), 1, 4");

// A title click orders the rows tied on the clicked column by the other
// columns, left to right, in the clicked column's direction: one order on
// every engine. The grid that sorts in memory does the same with the texts
// it shows (an empty name is the empty text, first going up).
TEST_P(Dialogs, TitleClickOrdersTiedRowsByTheOtherColumns)
{
    // run opens a fresh dialog, sorts it by "Grupo" and returns the codes in the order shown.
    struct Case {
        const char *what;
        std::function<QStringList()> run;
        QStringList codes;
    };
    // The inner closure copies clicks because it is kept in a Case and runs after this call has
    // returned.
    const auto newest = [](int clicks) {
        return [clicks] {
            TF_PesquisaGlobal5 d;
            QStringList codes;
            whileModal(
                [&](QWidget *) {
                    for (int i = 0; i < clicks; ++i)
                        d.sortByColumn(1);
                    codes = column(d.model(), 2);
                    // Several rows are listed, so nothing is accepted by itself and reject() ends
                    // the modal Open. The codes must be read before it.
                    d.reject();
                },
                [&] { d.Open(kTies, 3, 2, 3, pgWordSearch, QString()); });
            return codes;
        };
    };
    const auto oldest = [](int clicks) {
        return [clicks] {
            TF_PesquisaGlobal d;
            QStringList codes;
            whileModal(
                [&](QWidget *) {
                    for (int i = 0; i < clicks; ++i)
                        d.sortByColumn(1);
                    codes = column(d.model(), 2);
                    d.reject();
                },
                [&] {
                    d.Query.close();
                    d.Query.setSql(kTies);
                    // kTies has no :WordSearch parameter, so the word search is switched off.
                    d.WordSearch = false;
                    d.Open();
                });
            return codes;
        };
    };
    // Takes a direction instead of a click count, since the grid is told the order outright.
    const auto inMemory = [](Qt::SortOrder order) {
        return [order] {
            TF_PesquisaGlobal5Report d;
            QStringList codes;
            whileModal(
                [&](QWidget *) {
                    d.search();
                    d.cxGrid1->sortByColumn(1, order);
                    // Read from the grid's own model, which holds the order after the in-memory
                    // sort.
                    for (int r = 0; r < d.cxGrid1->model()->rowCount(); ++r)
                        codes << d.cxGrid1->model()->index(r, 2).data().toString();
                    d.reject();
                },
                [&] {
                    d.parametrosPesquisa.Sql = kTies;
                    d.Open();
                });
            return codes;
        };
    };
    // Ascending, group 1 comes first: Alfa 5, Beta 1, Beta 3, then the null name 4, and last group
    // 2 with code 2. In memory the null is an empty text and leads its group, giving 4, 5, 1, 3,
    // 2. Each descending list is the exact reverse of its ascending one.
    const Case cases[] = {
        {"newest dialog", newest(1), {"5", "1", "3", "4", "2"}},
        {"newest dialog, clicked twice: still ascending", newest(2), {"5", "1", "3", "4", "2"}},
        {"oldest dialog, ascending", oldest(1), {"5", "1", "3", "4", "2"}},
        {"oldest dialog, descending: the tie-breakers too, empty first", oldest(2), {"2", "4", "3", "1", "5"}},
        {"in-memory grid, ascending", inMemory(Qt::AscendingOrder), {"4", "5", "1", "3", "2"}},
        {"in-memory grid, descending", inMemory(Qt::DescendingOrder), {"2", "3", "1", "5", "4"}},
    };
    for (const Case &c : cases) {
        // Names the case in a failure message, as the comparison below shows only codes.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.run(), c.codes);
    }
    EXPECT_TRUE(ded::test::recorded().isEmpty()) << ded::test::recorded().join('\n').toStdString();
}

// Runs each test above once per engine, with the engine's name in the test name. The expected
// lists are shared, so both engines must sort and match alike.
INSTANTIATE_TEST_SUITE_P(Engines, Dialogs, ded::test::bothEngines(), ded::test::engineName);

} // namespace
