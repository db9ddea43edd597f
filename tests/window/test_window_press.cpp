// The report window pressed as a user presses it, over a small ERP database on
// both engines: the slaughter map laid out into pages, where the focus lands
// after each refusal, the lists closed under the window (as a second DOVovo
// closes them), and Tab and Enter through the fields.
#include "PageTexts.h"
#include "WindowTestSupport.h"

#include "db/Database.h"
#include "db/Query.h"
#include "engine/Pipeline.h"
#include "support/MapsDb.h"
#include "support/RecordingPorts.h"

#include "core/Progress.h"
#include "db/Backend.h"
#include "engine/Layout.h"
#include "forms/ProgressWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>
#include <libpq-fe.h>

using ded::report::DateField;
using ded::test::RecordingWindow;

namespace {

// Company 1 slaughters on 03/11/2026 (lots 1 and 2) and 04/11/2026 (lot 3) on
// line 10; company 2 on 03/11/2026 (lot 4) on line 20. Every order comes from
// one property in CHAPECÓ. The session user may see both companies and both
// lines (under the SQLite login and the PostgreSQL one).
const QStringList kFixture = {
    "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (1, 'Frigorífico Um', 2)",
    "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (2, 'Frigorífico Dois', 5)",
    "insert into kelmo.usuario (usuario, nome) values ('KELMO', 'Administrador')",
    "insert into kelmo.usuario (usuario, nome) values ('POSTGRES', 'Administrador')",
    "insert into kelmo.usuario (usuario, nome) values ('postgres', 'Administrador')",
    "insert into kelmo.usuario_empresa (usuario, codigo_empresa) values ('KELMO', 1)",
    "insert into kelmo.usuario_empresa (usuario, codigo_empresa) values ('KELMO', 2)",
    "insert into kelmo.usuario_empresa (usuario, codigo_empresa) values ('POSTGRES', 1)",
    "insert into kelmo.usuario_empresa (usuario, codigo_empresa) values ('POSTGRES', 2)",
    "insert into kelmo_fin.cidade (id_cidade, descricao, uf) values (1, 'CHAPECÓ', 'SC')",
    "insert into kelmo_fin.cep (cep, codigo_cidade) values ('89800-000', 1)",
    "insert into kelmo_ven.entidade (id_entidade, nome) values (1, 'Corretor')",
    "insert into kelmo_ven.entidade (id_entidade, nome) values (2, 'Produtor')",
    "insert into kelmo_pec.especie_gado (id_especie_gado, descricao, sexo) values (1, 'VACA', 'F')",
    "insert into kelmo_pec.classificacao_pesagem values (1, 1, 'C1')",
    "insert into kelmo_pcp.linha_producao values (10, 1, 'Abate Bovinos', 'M')",
    "insert into kelmo_pcp.linha_producao values (20, 2, 'Abate Dois', 'M')",
    "insert into kelmo_pcp.usuario_linha_producao values ('KELMO', 10)",
    "insert into kelmo_pcp.usuario_linha_producao values ('KELMO', 20)",
    "insert into kelmo_pcp.usuario_linha_producao values ('POSTGRES', 10)",
    "insert into kelmo_pcp.usuario_linha_producao values ('POSTGRES', 20)",
    "insert into kelmo_pec.propriedade_rural (id_propriedade_rural, nome, cep) values (1, 'Sítio A', '89800-000')",
    "insert into kelmo_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, "
    "id_entidade_acessor, data_compra) values (1, 1, 10, 1, '2026-11-01 00:00:00')",
    "insert into kelmo_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, "
    "id_entidade_acessor, data_compra) values (2, 2, 20, 1, '2026-11-01 00:00:00')",
    "insert into kelmo_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, id_propriedade_rural, "
    "id_entidade_proprietario, data_recebimento) values (1, 1, 1, 2, '2026-11-02 00:00:00')",
    "insert into kelmo_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, id_propriedade_rural, "
    "id_entidade_proprietario, data_recebimento) values (2, 2, 1, 2, '2026-11-02 00:00:00')",
    "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (1, 1, 1, "
    "'2026-11-03 00:00:00')",
    "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (2, 1, 2, "
    "'2026-11-03 00:00:00')",
    "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (3, 1, 1, "
    "'2026-11-04 00:00:00')",
    "insert into kelmo_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, sequencia, data) values (4, 2, 1, "
    "'2026-11-03 00:00:00')",
    // pens: id, lot, pen, head, dead, emergency
    "insert into kelmo_pec.lote_abate_curral values (1, 1, 1, 2, 1, 0)",
    "insert into kelmo_pec.lote_abate_curral values (2, 2, 1, 1, 0, 0)",
    "insert into kelmo_pec.lote_abate_curral values (3, 3, 1, 3, 0, 1)",
    "insert into kelmo_pec.lote_abate_curral values (4, 4, 1, 5, 0, 0)",
    "insert into kelmo_pec.gta (id_gta, id_lote_abate, numero_gta, serie) values (1, 1, 100, 'A')",
    "insert into kelmo_pec.gta (id_gta, id_lote_abate, numero_gta, serie) values (2, 3, 300, 'C')",
    "insert into kelmo_pec.gta (id_gta, id_lote_abate, numero_gta, serie) values (3, 4, 400, 'D')",
    // carcasses: lot 1 weighs 300.5 kg, lot 2 120 kg, lot 3 2235 kg, lot 4 154 kg
    "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
    "sequencia_carcaca, peso1, peso2) values (1, 1, 1, 1, 100.25, 100.25)",
    "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
    "sequencia_carcaca, peso1, peso2) values (2, 1, 1, 2, 50, 50)",
    "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
    "sequencia_carcaca, peso1, peso2) values (3, 2, 1, 1, 60, 60)",
    "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
    "sequencia_carcaca, peso1, peso2) values (4, 3, 1, 1, 1000, 1000)",
    "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
    "sequencia_carcaca, peso1, peso2) values (5, 3, 1, 2, 117.5, 117.5)",
    "insert into kelmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_classificacao_pesagem, "
    "sequencia_carcaca, peso1, peso2) values (6, 4, 1, 1, 77, 77)",
};

// The body of the map: day headings, lot rows, day totals and the grand
// total (the lines that start with "Data Abate:", a digit or "TOTAL").
QStringList body(const QStringList &lines)
{
    QStringList out;
    // Keeps the page order, so a test can compare the whole body at once. Emptiness is tested
    // before l[0], which must not be read on an empty line. A total such as "3|420,500|1" passes
    // by its digit; a header line such as "Empresa:| 01 - ..." does not pass.
    for (const QString &l : lines)
        if (l.startsWith("Data Abate:") || l.startsWith("TOTAL") || (!l.isEmpty() && l[0].isDigit()))
            out << l;
    return out;
}

// Company 1, November 2026, every line. Day totals: 3 head, 420,500 kg, 1
// dead on the 3rd; 3, 2.235,000, 1 on the 4th; the period 6, 2.655,500, 2.
const QStringList kCompany1Body = {
    "Data Abate:|03/11/2026",
    "1|100|A|CHAPECÓ - SC|BOVINO FÊMEA|2|300,500|1",
    "2|CHAPECÓ - SC|BOVINO FÊMEA|1|120,000|0",
    "3|420,500|1",
    "Data Abate:|04/11/2026",
    "1|300|C|CHAPECÓ - SC|BOVINO FÊMEA|3|2.235,000|1",
    "3|2.235,000|1",
    "TOTAL|6|2.655,500|2",
};

// Lot 4 alone in the same month: 5 head and 77 + 77 = 154 kg. With a single slaughter day, the day
// total and the grand total carry the same figures.
const QStringList kCompany2Body = {
    "Data Abate:|03/11/2026",
    "1|400|D|CHAPECÓ - SC|BOVINO FÊMEA|5|154,000|0",
    "5|154,000|0",
    "TOTAL|5|154,000|0",
};

// Gives each test its own filled database with an open, active window on top, once for each
// engine. The window writes its output to pages and its messages to its own list; tests judge a
// press by those two and by the focus.
class WindowPress : public testing::TestWithParam<ded::db::Engine> {
protected:
    // gtest calls this before each test, and the refusal test also calls it directly to start each
    // of its cases on a new database. It therefore has to work whenever window and dbx have been
    // reset.
    void SetUp() override
    {
        if (GetParam() == ded::db::Engine::PostgreSql)
            DED_REQUIRE_PG();
        // The rows go in before the window exists, because the tests choose from its company and
        // line lists straight after this method.
        dbx = std::make_unique<ded::test::MapsDb>(GetParam());
        dbx->exec(kFixture);
        // Cleared before the window is built, so that the check further down sees the errors
        // raised while it opens and none from an earlier test.
        ded::test::handledErrors().clear();
        window = std::make_unique<RecordingWindow>();
        window->setOutputPort(&pages);
        window->show();
        window->activateWindow();
        // Qt reports a focus widget only while one of the application's windows is active, so the
        // focus and Tab tests depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(ded::test::handledErrors().isEmpty()) << ded::test::handledErrors().join('\n').toStdString();
        // November covers both slaughter days, 03/11 and 04/11, which is why the expected body of
        // company 1 has two day totals and a larger grand total.
        window->cxDataInicial->setDate(QDate(2026, 11, 1));
        window->cxDataFinal->setDate(QDate(2026, 11, 30));
        // Away from the company list: leaving it reloads the lines.
        window->NumSIF->setFocus();
    }
    void TearDown() override
    {
        // The window goes before the database it reads from, so it is not left alive over a
        // destroyed one. The refusal test resets the two in the same order.
        window.reset();
        dbx.reset();
    }

    // What the last press laid out, as lines of its pages.
    QStringList lastLines() const
    {
        // With nothing laid out the result is an empty list, so a comparison fails with readable
        // text instead of calling back() on an empty container.
        return pages.documents.empty() ? QStringList() : ded::test::documentLines(pages.documents.back());
    }
    // The lists closed under the window, as a second DOVovo closes them.
    static void closeEveryQuery()
    {
        // Acts on the database object that the window's own lists use: afterwards Q_Empresa and
        // Q_Linha both report closed, while the window still shows the user's choice.
        ded::db::Database::byAlias(QString::fromLatin1(ded::db::kDataBase)).closeDatasets();
    }

    std::unique_ptr<ded::test::MapsDb> dbx;
    std::unique_ptr<RecordingWindow> window;
    // Passed to the window by address, so it has to outlive it; TearDown destroys the window while
    // this member still exists. Documents accumulate over the presses of a test: size() tells how
    // many were laid out and back() is the newest.
    ded::test::PagesOutput pages;
};

// Presses twice in one window, first for company 1 with every line and then for company 2 with one
// line, to show that the second report carries over neither lots nor totals from the first.
TEST_P(WindowPress, SlaughterMapPagesCarryTheHeaderTheDailyTotalsAndTheGrandTotal)
{
    RecordingWindow &w = *window;
    w.ckMapaAbate->click();
    w.clickVisualiza();
    // Checked before the document count because a refused press lays out nothing; this way the
    // failure shows the message the user would have seen.
    ASSERT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
    ASSERT_EQ(pages.documents.size(), 1u);
    const QStringList lines = lastLines();
    SCOPED_TRACE(lines.join('\n').toStdString());

    EXPECT_EQ(pages.documents.back().pageCount(), 1);
    EXPECT_EQ(ded::test::lineStartingWith(lines, "Mapa de Abate"), "Mapa de Abate");
    EXPECT_EQ(ded::test::lineStartingWith(lines, "Empresa:"), "Empresa:| 01 - Frigorífico Um|SIF: 2");
    EXPECT_EQ(ded::test::lineStartingWith(lines, "Linha de Produção:"), "Linha de Produção:|<Todas>");
    EXPECT_TRUE(ded::test::lineStartingWith(lines, "Data de Movimentação:")
                    .startsWith("Data de Movimentação:|01/11/2026 à 30/11/2026"));
    // The first column is the lot's sequencia, not its id: lot 3 prints as "1|300|C". Lot 2 has no
    // gta row, so its line goes straight from the number to the city. The last column counts dead
    // and emergency together: lot 1 has 1 dead and 0 emergency, lot 3 has 0 dead and 1 emergency,
    // and both print 1.
    EXPECT_EQ(body(lines), kCompany1Body);

    // Another company and one line: its own lots and totals, its own header.
    w.dbLookEmpresa->setCurrentIndex(1);
    // The focus is on NumSIF, so changing the index does not count as leaving the company list,
    // and the lines are reloaded by hand. This has to come before the line is chosen: index 0 is
    // "<Todas>" and index 1 is the first line of the company just loaded.
    w.reloadLinhas();
    w.DBLookLinha->setCurrentIndex(1);
    w.clickVisualiza();
    ASSERT_EQ(pages.documents.size(), 2u);
    const QStringList second = lastLines();
    EXPECT_EQ(ded::test::lineStartingWith(second, "Empresa:"), "Empresa:| 02 - Frigorífico Dois|SIF: 5");
    EXPECT_EQ(ded::test::lineStartingWith(second, "Linha de Produção:"), "Linha de Produção:|Abate Dois");
    EXPECT_EQ(body(second), kCompany2Body);
}

// --- where the focus lands after a refusal ------------------------------------

struct FocusCase {
    const char *what;
    // Runs after the map boxes are cleared and the November dates restored, so a case states just
    // what it changes.
    std::function<void(RecordingWindow &)> choose;
    // The recorded text starts with "error:" or "warning:", so the kind of message is compared
    // along with its wording.
    QString message;
    const char *focus; // control that gets the focus; null: none is chosen for the user
};

// All cases share one window, so each round has to undo what the previous one ticked or typed
// before it makes its own choice.
TEST_P(WindowPress, FocusAfterEachValidationMessage)
{
    // A blank final date also sends the focus to the initial date. In the receipts case the second
    // click unticks ckImpMapRec, leaving no variant. In the stock case the first click ticks the
    // sales map as well, and the second takes it away again. The October case passes validation,
    // but no lot was slaughtered in that month, so the warning comes from the empty map.
    const FocusCase cases[] = {
        {"blank final date",
         [](RecordingWindow &w) {
             w.ckMapaAbate->click();
             w.cxDataFinal->setBlank();
         },
         "error:Data Inicial ou Data Final Inválida!", "cxDataInicial"},
        {"blank initial date",
         [](RecordingWindow &w) {
             w.ckMapaAbate->click();
             w.cxDataInicial->setBlank();
         },
         "error:Data Inicial ou Data Final Inválida!", "cxDataInicial"},
        {"no map", [](RecordingWindow &) {}, "error:Favor Selecionar um Mapa, para geração do relatório!", nullptr},
        {"receipts without a variant",
         [](RecordingWindow &w) {
             w.CkMapaRecebimento->click();
             w.ckImpMapRec->click();
         },
         "error:Favor Selecionar o Relatório, Interestadual ou Importações!", "cxDataInicial"},
        {"stock without the sales map",
         [](RecordingWindow &w) {
             w.ckMapaEstoque->click();
             w.ckMapaVendas->click();
         },
         "warning:É Necessário Selecionar o Mapa de Vendas! ", nullptr},
        {"slaughter map without rows",
         [](RecordingWindow &w) {
             w.ckMapaAbate->click();
             w.cxDataInicial->setDate(QDate(2026, 10, 1));
             w.cxDataFinal->setDate(QDate(2026, 10, 31));
         },
         "warning:Mapa de Abate - Nenhuma informação encontrada!", nullptr},
    };
    RecordingWindow &w = *window;
    for (const FocusCase &c : cases) {
        SCOPED_TRACE(c.what);
        for (QCheckBox *box :
             {w.ckMapaEstoque, w.ckMapaAbate, w.CkMapaRecebimento, w.ckMapaVendas, w.ckMapaProducao, w.ckProdutos})
            box->setChecked(false);
        w.cxDataInicial->setDate(QDate(2026, 11, 1));
        w.cxDataFinal->setDate(QDate(2026, 11, 30));
        c.choose(w);
        // NumSIF is a control that no case expects, so a focus on a date afterwards can only come
        // from the press. Pending events are processed and the starting point is asserted before
        // the press, so that a late focus change is not mistaken for its result.
        w.NumSIF->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w.NumSIF);
        // Drops whatever the choices themselves may have reported, so the comparison below demands
        // exactly one message from the press.
        w.messages.clear();

        w.clickVisualiza();
        EXPECT_EQ(w.messages, QStringList{c.message});
        // The documents are not cleared between rounds, so this holds for all the presses made so
        // far.
        EXPECT_TRUE(pages.documents.empty());
        QWidget *focused = QApplication::focusWidget();
        // The focus may be on nothing at all; an empty name then fails a case that expects a
        // control and passes one that expects none.
        const QString focusName = focused ? focused->objectName() : QString();
        if (c.focus)
            EXPECT_EQ(focusName, QString::fromLatin1(c.focus));
        else
            EXPECT_TRUE(focused != w.cxDataInicial && focused != w.dbLookEmpresa) << focusName.toStdString();
    }
}

// --- lists closed under the window ------------------------------------------

TEST_P(WindowPress, ClosedListsAreReopenedOnTheUsersChoice)
{
    RecordingWindow &w = *window;
    w.ckMapaAbate->click();
    w.dbLookEmpresa->setCurrentIndex(1); // company 2 and its line
    w.reloadLinhas();
    w.DBLookLinha->setCurrentIndex(1);
    w.clickVisualiza();
    // A press with open lists first, as the yardstick: the same choice has to give the same body
    // once the lists have been closed.
    ASSERT_EQ(body(lastLines()), kCompany2Body);

    closeEveryQuery();
    // Without these two checks the test could pass with the lists still open, and it would then
    // show nothing about reopening them.
    ASSERT_FALSE(w.Q_Empresa()->isOpen());
    ASSERT_FALSE(w.Q_Linha()->isOpen());
    w.clickVisualiza();
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
    ASSERT_EQ(pages.documents.size(), 2u);
    EXPECT_EQ(ded::test::lineStartingWith(lastLines(), "Empresa:"), "Empresa:| 02 - Frigorífico Dois|SIF: 5");
    EXPECT_EQ(body(lastLines()), kCompany2Body);
    EXPECT_EQ(w.dbLookEmpresa->currentText(), " 02 - Frigorífico Dois");
    EXPECT_EQ(w.DBLookLinha->currentText(), "Abate Dois");

    // Another company chosen while the list is closed: leaving the list
    // reopens it on that company and reloads its lines.
    closeEveryQuery();
    // Here the test does not call reloadLinhas itself. The focus is put on the company list so
    // that leaving it in the course of the press does that work.
    w.dbLookEmpresa->setFocus();
    w.dbLookEmpresa->setCurrentIndex(0);
    w.clickVisualiza();
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
    EXPECT_EQ(body(lastLines()), kCompany1Body);
    // "Abate Dois" belongs to company 2, so after the change to company 1 the line choice has to
    // fall back to every line.
    EXPECT_EQ(w.DBLookLinha->currentText(), "<Todas>");
}

// One choice that is valid when made and no longer granted when the button is pressed.
struct RefusalCase {
    const char *what;
    int empresaRow, linhaRow; // chosen before the lists close
    QStringList revoke;       // grants taken away meanwhile
    QString message;
    const char *focus;
    QStringList empresasAfter; // what the company list offers afterwards
};

// Each case makes a choice, closes the lists, deletes the grant behind that choice and presses
// twice. The first press has to refuse and show the reopened lists; the second has to run on them.
TEST_P(WindowPress, AChoiceNoLongerAllowedIsRefusedAndTheNextPressUsesTheReopenedLists)
{
    const RefusalCase cases[] = {
        {"company",
         1,
         0,
         {"delete from kelmo.usuario_empresa where codigo_empresa = 2"},
         "error:" + ded::report::msg::kEmpresaIndisponivel,
         "dbLookEmpresa",
         {" 01 - Frigorífico Um"}},
        {"line",
         0,
         1,
         {"delete from kelmo_pcp.usuario_linha_producao where id_linha_producao = 10"},
         "error:" + ded::report::msg::kLinhaIndisponivel,
         "DBLookLinha",
         {" 01 - Frigorífico Um", " 02 - Frigorífico Dois"}},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A case deletes grants, so the next one needs a new database, and the window over the old
        // one has to go first. The pages belong to the test object and survive the resets, hence
        // the separate clear.
        window.reset();
        dbx.reset();
        pages.documents.clear();
        SetUp();
        // Taken only after SetUp, since the window of the previous round has been destroyed and a
        // reference to it would dangle.
        RecordingWindow &w = *window;
        w.ckMapaAbate->click();
        w.dbLookEmpresa->setCurrentIndex(c.empresaRow);
        w.reloadLinhas();
        w.DBLookLinha->setCurrentIndex(c.linhaRow);

        closeEveryQuery();
        // The lists are already closed here, so the window still shows the old choice and the read
        // that reopens them is the first to miss the deleted rows.
        dbx->exec(c.revoke);
        // Moves the focus off the lists before the press, so that finding it on c.focus afterwards
        // is the work of the refusal.
        w.NumSIF->setFocus();
        w.clickVisualiza();
        EXPECT_EQ(w.messages, QStringList{c.message});
        EXPECT_TRUE(pages.documents.empty());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus));
        QStringList offered;
        for (int i = 0; i < w.dbLookEmpresa->count(); ++i)
            offered << w.dbLookEmpresa->itemText(i);
        EXPECT_EQ(offered, c.empresasAfter);
        // Holds in both cases: a refused company and a refused line alike leave the line list on
        // its first entry.
        EXPECT_EQ(w.DBLookLinha->currentText(), "<Todas>");

        // The next press runs on what the lists now show: company 1, every line.
        w.messages.clear();
        w.clickVisualiza();
        EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
        EXPECT_EQ(body(lastLines()), kCompany1Body);
    }
}

// The two presses fail for different reasons. The first finds that the chosen company is no longer
// among those reopened; the second starts with an empty company list. The messages are not cleared
// in between, so both are compared in order.
TEST_P(WindowPress, NoCompanyLeftRefusesEveryPress)
{
    RecordingWindow &w = *window;
    w.ckMapaAbate->click();
    closeEveryQuery();
    dbx->exec({"delete from kelmo.usuario_empresa"});
    w.clickVisualiza();
    w.clickVisualiza();
    EXPECT_EQ(w.messages, (QStringList{"error:" + ded::report::msg::kEmpresaIndisponivel,
                                       "error:" + ded::report::msg::kSemEmpresa}));
    EXPECT_EQ(QApplication::focusWidget(), w.dbLookEmpresa);
    EXPECT_TRUE(pages.documents.empty());
}

// --- Tab and Enter, pressed on the focused control ----------------------------

// Presses `key` on whatever has the focus, `presses` times; the names of the
// controls that had the focus, the first one included.
QStringList walk(int key, int presses, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QStringList seen;
    // Runs one round more than there are presses, because the last round only records: 2 presses
    // give 3 names.
    for (int i = 0; i <= presses; ++i) {
        QWidget *f = QApplication::focusWidget();
        seen << (f ? f->objectName() : QString());
        // If nothing has the focus no key is sent, but the loop goes on adding empty names. The
        // result thus keeps presses + 1 entries, and the comparison shows at which press the focus
        // was lost.
        if (i < presses && f)
            QTest::keyClick(f, Qt::Key(key), mods);
    }
    return seen;
}

// Each expected list begins and ends with dbLookEmpresa, so a full round is checked: an extra
// stop, a skipped one or a second press needed in a field shifts every name after it.
TEST_P(WindowPress, TabVisitsEveryEnabledFieldOncePerPress)
{
    RecordingWindow &w = *window;
    // Sixteen names, so fifteen presses. Fields that depend on a map, such as DBLookLinha under
    // ckMapaAbate, are missing because their group is still disabled.
    const QStringList initial = {"dbLookEmpresa",    "cxDataInicial", "cxDataFinal",       "NumCategoria",
                                 "NumSIF",           "ckMapaAbate",   "CkMapaRecebimento", "ckMapaVendas",
                                 "ckMapaProducao",   "cbTipoProd",    "ckMapaEstoque",     "ckProdutos",
                                 "NumCategoriaProd", "NumSIFProd",    "ckSifBr",           "dbLookEmpresa"};
    w.dbLookEmpresa->setFocus();
    EXPECT_EQ(walk(Qt::Key_Tab, initial.size() - 1), initial);

    // Every group enabled: the stock map ticks the ones it is computed from,
    // and the slaughter map may join it.
    w.ckMapaEstoque->click();
    w.ckMapaAbate->click();
    // Forty-one names, so forty presses. The fifteen stops of the first round keep their order,
    // and the fields enabled by the ticked maps come in between.
    const QStringList all = {"dbLookEmpresa",
                             "cxDataInicial",
                             "cxDataFinal",
                             "NumCategoria",
                             "NumSIF",
                             "ckMapaAbate",
                             "DBLookLinha",
                             "ckOrdMunicipio",
                             "CkMapaRecebimento",
                             "chkRetEst",
                             "chkComp",
                             "chkRetArm",
                             "chkTransP",
                             "chkTransTri",
                             "chkProdRast",
                             "chkAbertos",
                             "ChkEncerrados",
                             "ckInterMapRec",
                             "ckImpMapRec",
                             "ckMapaVendas",
                             "edDestino",
                             "ckEstadualMapaVendas",
                             "ckInternacionalMapaVendas",
                             "ckMapaProducao",
                             "memoLinhaProd",
                             "cbTipoProd",
                             "ckvisualizaSobras",
                             "NumLote",
                             "NumFamilia",
                             "NumFamiliaREND",
                             "NumGrupo",
                             "NumLinha",
                             "NumOrdem",
                             "MemoLinhaProdNao",
                             "MemoGrupoSIFNao",
                             "ckMapaEstoque",
                             "ckProdutos",
                             "NumCategoriaProd",
                             "NumSIFProd",
                             "ckSifBr",
                             "dbLookEmpresa"};
    w.dbLookEmpresa->setFocus();
    EXPECT_EQ(walk(Qt::Key_Tab, all.size() - 1), all);

    w.NumCategoria->setFocus();
    // Shift+Tab goes back over the same fields, again one press for each.
    EXPECT_EQ(walk(Qt::Key_Tab, 3, Qt::ShiftModifier),
              (QStringList{"NumCategoria", "cxDataFinal", "cxDataInicial", "dbLookEmpresa"}));
}

// Both date fields are tested filled and blank, since neither the parts of a date nor a missing
// date may hold the focus back for a second press.
TEST_P(WindowPress, TabAndEnterLeaveADateFieldInOnePress)
{
    RecordingWindow &w = *window;
    struct Case {
        int key;
        bool blank;
    };
    // Qt tells the main Enter key (Key_Return) from the one on the numeric keypad (Key_Enter), so
    // both are pressed.
    for (const Case c : {Case{Qt::Key_Tab, false}, Case{Qt::Key_Tab, true}, Case{Qt::Key_Return, false},
                         Case{Qt::Key_Return, true}, Case{Qt::Key_Enter, false}}) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.blank ? " blank" : ""));
        for (DateField *f : {w.cxDataInicial, w.cxDataFinal})
            c.blank ? f->setBlank() : f->setDate(QDate(2026, 11, 1));
        w.cxDataInicial->setFocus();
        // Two presses cross both date fields; a field that used the key to move between day, month
        // and year would still have the focus here.
        EXPECT_EQ(walk(c.key, 2), (QStringList{"cxDataInicial", "cxDataFinal", "NumCategoria"}));
    }
    // Enter walks the fields as Tab does.
    w.dbLookEmpresa->setFocus();
    EXPECT_EQ(walk(Qt::Key_Return, 5),
              (QStringList{"dbLookEmpresa", "cxDataInicial", "cxDataFinal", "NumCategoria", "NumSIF", "ckMapaAbate"}));
}

// --- report buttons ----------------------------------------------------------

// A slaughter section with rows and no layout; keeps the parameters it ran with.
struct SeenSection : ded::report::MapSection {
    // Filled by open(), so it keeps its default values until a press reaches this section.
    ded::report::MapParams seen;
    int position() const override { return 1; }
    QString name() const override { return "abate"; }
    QString caption() const override { return "Mapa de Abate"; }
    QString reportName() const override { return "ppRelAbate"; }
    bool ticked(const ded::report::MapParams &p) const override { return p.ckMapaAbate; }
    QString noDataWarning() const override { return "Mapa de Abate - Nenhuma informação encontrada!"; }
    void open(const ded::report::SectionContext &ctx) override { seen = ctx.params; }
    // The row source holds nothing, but the section claims to have rows; otherwise the press would
    // end with the no-data warning before reaching the output port.
    bool isEmpty() const override { return false; }
    ded::engine::RowSource &rows() override { return data; }
    // With no layout there is nothing to generate, so this section suits a port that records the
    // report's name, not one that lays out pages.
    ded::engine::Report *report() override { return nullptr; }
    ded::engine::MemoryRowSource data;
};

// The same ticked map goes out once through each button, so the order of the recorded events shows
// that the button pressed chooses between preview and print.
TEST_P(WindowPress, SenderChoosesPreviewOrPrintAndTheDriverGetsTheControls)
{
    RecordingWindow &w = *window;
    ded::report::RecordingPorts out;
    w.setOutputPort(&out);
    auto section = std::make_unique<SeenSection>();
    // The registry takes over the unique_ptr, so a plain pointer is kept to read the parameters
    // later. It stays valid as long as the registry holds the section.
    SeenSection *s = section.get();
    w.mapRegistry().add(std::move(section));
    w.ckMapaAbate->click();
    w.NumCategoria->setValue(9);

    w.clickVisualiza();
    w.clickImprime();
    EXPECT_EQ(out.events, (QStringList{"preview:ppRelAbate", "preview-closed", "print:ppRelAbate"}));
    EXPECT_TRUE(s->seen.ckMapaAbate);
    EXPECT_EQ(s->seen.numCategoria, 9);
    EXPECT_EQ(s->seen.codigoEmpresa, 1);
    // The flag has to be down again after both presses; the cancel test reads it in the same way
    // to tell that the window is free.
    EXPECT_FALSE(w.BotaoClicado);
}

TEST_P(WindowPress, DriverMessagesReachTheWindowAndNothingIsOutput)
{
    RecordingWindow &w = *window;
    ded::report::RecordingPorts out;
    w.setOutputPort(&out);
    w.CkMapaRecebimento->click();
    w.ckImpMapRec->click(); // neither variant left
    w.clickVisualiza();
    EXPECT_EQ(w.messages, QStringList{"error:Favor Selecionar o Relatório, Interestadual ou Importações!"});
    EXPECT_TRUE(out.events.isEmpty());
}

// --- progress window and Cancel ----------------------------------------------

// An output port whose report takes as long as the user lets it: each page
// waits in the layout's hooks (a slow printer) until the press is cancelled.
class SlowOutput : public ded::report::OutputPort {
public:
    int outputs = 0;
    std::unique_ptr<ded::report::PreviewWindow> createPreview() override { return std::make_unique<Preview>(*this); }
    // Printing and previewing end in the same slow layout, so the port holds up a press from
    // either button.
    void print(ded::engine::Report *report, const QString &) override { layOut(*report); }

private:
    class Preview : public ded::report::PreviewWindow {
    public:
        explicit Preview(SlowOutput &owner) : m_owner(owner) {}
        void execute(ded::engine::Report *report, const QString &) override { m_owner.layOut(*report); }

    private:
        // A reference, not a copy, so the port has to outlive its previews; in the cancel test it
        // is a local that outlives the press.
        SlowOutput &m_owner;
    };
    struct SlowSink : ded::engine::PageSink {
        void page(const ded::engine::Document &, ded::engine::Page &&) override
        {
            // Thirty seconds at most, so that a cancel that never comes fails.
            for (int i = 0; i < 1500; ++i) {
                // Short naps rather than one long one, so that the checkpoint is reached about
                // fifty times a second and a click on Cancel is noticed quickly.
                QThread::msleep(20);
                // The way out of the loop before its time is up: nothing here tests for a cancel,
                // so a cancelled press has to leave through this call, out of the sink and the
                // layout.
                ded::progressCheckpoint();
            }
        }
    };
    void layOut(ded::engine::Report &report)
    {
        ++outputs;
        SlowSink sink;
        ded::engine::generate(report, sink);
    }
};

// A second session that holds a lock the slaughter statement waits for, and
// reads the state of the module's backend.
class PgObserver {
public:
    explicit PgObserver(PGconn *module) : m_module(module)
    {
        // Connects to the same server, database and user as the module. No password is given, so
        // libpq looks for one in its usual places if the server asks.
        const std::string conninfo = std::string("host=") + PQhost(module) + " port=" + PQport(module) +
                                     " dbname=" + PQdb(module) + " user=" + PQuser(module);
        m_conn = PQconnectdb(conninfo.c_str());
        // ACCESS EXCLUSIVE conflicts even with the lock of a plain select. The transaction stays
        // open after this call, which is what keeps the table locked until release().
        PQclear(PQexec(m_conn, "BEGIN; LOCK TABLE kelmo_pec.lote_abate IN ACCESS EXCLUSIVE MODE"));
    }
    // Closing the connection ends the session and with it the lock, so a test that stops early
    // does not leave the table blocked.
    ~PgObserver() { PQfinish(m_conn); }
    void release() { PQclear(PQexec(m_conn, "ROLLBACK")); }
    QString moduleState() const
    {
        // Inside an open transaction the server may go on showing the statistics it read first, so
        // the snapshot is dropped before each look. PQexec returns the result of the last
        // statement, which is the state row.
        const QByteArray sql =
            "select pg_stat_clear_snapshot(); "
            "select state || ':' || coalesce(wait_event_type, '') from pg_stat_activity where pid = " +
            QByteArray::number(PQbackendPID(m_module));
        PGresult *r = PQexec(m_conn, sql.constData());
        // No row means that the module's backend is gone; the empty text then differs from any
        // state the test expects.
        const QString s = PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        PQclear(r);
        return s;
    }

private:
    // Borrowed from the module's database and not closed here, unlike m_conn, which this object
    // opened.
    PGconn *m_module;
    PGconn *m_conn;
};

// On PostgreSQL the statement waits on the server for a lock; on SQLite the
// pages come slowly. Either way the press runs until Cancel is pressed in the
// progress window, which shows the map, the phase and the figures.
TEST_P(WindowPress, CancelInTheProgressWindowEndsThePressSilentlyAndTheNextPressGivesTheSamePages)
{
    RecordingWindow &w = *window;
    w.ckMapaAbate->click();
    // The yardstick has to be made first: once the observer holds its lock, or the slow port is
    // set, a press no longer finishes on its own.
    w.clickVisualiza();
    ASSERT_EQ(pages.documents.size(), 1u);
    const QStringList reference = lastLines();

    const bool pg = GetParam() == ded::db::Engine::PostgreSql;
    std::unique_ptr<PgObserver> observer;
    SlowOutput slow;
    if (pg)
        observer = std::make_unique<PgObserver>(static_cast<PGconn *>(
            ded::db::Database::byAlias(QString::fromLatin1(ded::db::kDataBase)).backend().nativeHandle()));
    else
        w.setOutputPort(&slow);

    // Runs inside the press, from the events the progress window processes.
    QStringList shown;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        // Looked up at each tick, because the progress window appears only in the course of the
        // press.
        auto *progress = w.findChild<ded::ProgressWindow *>();
        // Ticks go by until the window is visible, and once its texts are taken they do nothing
        // more, so Cancel is clicked a single time.
        if (!progress || !progress->isVisible() || !shown.isEmpty())
            return;
        // The texts are read before the click, while the press is still held up and the window
        // still exists.
        shown << progress->L_Mapa->text() << progress->L_Fase->text() << progress->L_Linhas->text()
              << progress->L_Paginas->text();
        EXPECT_TRUE(progress->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), progress);
        QTest::mouseClick(progress->B_Cancelar, Qt::LeftButton);
    });
    user.start();
    // Does not return until the press is over. The timer can fire meanwhile because the press
    // processes events, and that is how the click on Cancel gets in.
    w.clickVisualiza();
    user.stop();

    // On PostgreSQL the statement is stuck before its first row, so the phase is still reading,
    // with 0 rows. On SQLite the three lots of company 1 have been read, and the first page is
    // held in the sink, so it is not counted yet.
    if (pg)
        EXPECT_EQ(shown, (QStringList{"Mapa de Abate", "Lendo os dados...", "Linhas lidas: 0", "Páginas: 0"}));
    else
        EXPECT_EQ(shown, (QStringList{"Mapa de Abate", "Montando as páginas...", "Linhas lidas: 3", "Páginas: 0"}));
    // Silent: no message, no error, nothing output; the window is free again.
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
    EXPECT_TRUE(ded::test::handledErrors().isEmpty()) << ded::test::handledErrors().join('\n').toStdString();
    EXPECT_EQ(pages.documents.size(), 1u);
    EXPECT_FALSE(w.BotaoClicado);
    // The progress window has to be destroyed, not merely hidden. The override cursor is null only
    // when each one that was set has been restored.
    EXPECT_EQ(w.findChild<ded::ProgressWindow *>(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The window's lists stay open on the user's choice.
    EXPECT_TRUE(w.Q_Empresa()->isOpen());
    EXPECT_TRUE(w.Q_Linha()->isOpen());
    if (observer) {
        // The statement stopped on the server, not only in the module.
        EXPECT_EQ(observer->moduleState(), QStringLiteral("idle:Client"));
        observer->release();
    }

    // Needed on SQLite, where the slow port is still set; on PostgreSQL the port has been pages
    // all along.
    w.setOutputPort(&pages);
    w.clickVisualiza();
    ASSERT_EQ(pages.documents.size(), 2u);
    EXPECT_EQ(lastLines(), reference);
}

// Also covers the test that follows further down: gtest combines tests and engines when the run
// starts, not at this point in the source.
INSTANTIATE_TEST_SUITE_P(Engines, WindowPress, ded::test::bothEngines(), ded::test::engineName);

} // namespace

namespace {

// One finished product of SIF group 101 sold 40 kg in the month, with no
// production or receipt: the stock map's row is 0.
const QStringList kStockFixture = {
    "insert into kelmo_ven.categoria_sif values (1, 'Carne bovina')",
    "insert into kelmo_pec.inspecao_federal values (1, 101, 'Cortes bovinos')",
    "insert into kelmo_mat.material (codigo_material, descricao, tipo_material, situacao) values (1, 'Acabado', 'P', "
    "'D')",
    "insert into kelmo_ven.produto (sequencial_produto, codigo_produto, codigo_material, descricao, "
    "id_inspecao_federal, id_categoria_sif, comestivel) values (1, '100', 1, 'Picanha', 1, 1, 1)",
    "insert into kelmo_ven.entidade (id_entidade, nome, uf) values (3, 'Cliente SP', 'SP')",
    "insert into kelmo_fin.cliente values (100, 3, 'Cliente SP', 'SP')",
    "insert into kelmo_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao, data_faturamento) "
    "values (1, 1, 100, 'F', '2026-11-05 00:00:00')",
    "insert into kelmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "
    "quantidade_peso) values (1, 1, 1, 40)",
};

} // namespace

// The visualise button with the stock map ticked, with the slaughter map
// ticked too, then with "Verificar Produtos": each press previews one report.
TEST_P(WindowPress, StockMapAndProductListingReachThePreview)
{
    // Added to the rows from SetUp with the window already open; the map's own statements read
    // them when the button is pressed.
    dbx->exec(kStockFixture);
    RecordingWindow &w = *window;
    w.ckMapaEstoque->click();
    w.clickVisualiza();
    ASSERT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
    ASSERT_EQ(pages.documents.size(), 1u);
    const QStringList stock = lastLines();
    SCOPED_TRACE(stock.join('\n').toStdString());
    EXPECT_EQ(ded::test::lineStartingWith(stock, "Mapa de Estoque"), "Mapa de Estoque");
    EXPECT_EQ(ded::test::lineStartingWith(stock, "Destino:"), "Destino:|< Todos >|DED063");
    EXPECT_EQ(ded::test::lineStartingWith(stock, "Carne bovina"), "Carne bovina|101|Cortes bovinos|ESTOQUE|SIM|0,000");
    EXPECT_EQ(ded::test::lineStartingWith(stock, "TOTAL"), "TOTAL|0,000");

    // the slaughter map ticked as well, with rows: it is the report of the press
    w.ckMapaAbate->click();
    // The slaughter map joins the others without unticking them, so the next press has several
    // maps ticked and still has to give a single report.
    EXPECT_TRUE(w.ckMapaEstoque->isChecked() && w.ckMapaVendas->isChecked());
    w.clickVisualiza();
    ASSERT_EQ(pages.documents.size(), 2u);
    EXPECT_EQ(ded::test::lineStartingWith(lastLines(), "Mapa de Abate"), "Mapa de Abate");
    EXPECT_TRUE(ded::test::lineStartingWith(lastLines(), "Mapa de Estoque").isEmpty());

    w.ckProdutos->click();
    // Ticking the product listing takes the maps away, so the next press cannot fall back on
    // either of the earlier reports.
    EXPECT_FALSE(w.ckMapaEstoque->isChecked());
    EXPECT_FALSE(w.ckMapaAbate->isChecked());
    // With 0 here the listing still has to show product 100, which is in category 1, so the value
    // does not narrow it to a category.
    w.NumCategoriaProd->setValue(0);
    w.clickVisualiza();
    ASSERT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
    ASSERT_EQ(pages.documents.size(), 3u);
    const QStringList listing = lastLines();
    EXPECT_EQ(ded::test::lineStartingWith(listing, "Listagem de Produtos"),
              "Listagem de Produtos - Inconsistências no Cadastro Categoria/Grupo SIF");
    EXPECT_EQ(ded::test::lineStartingWith(listing, "100"), "100|Picanha|101|1|Carne bovina|SIM");
}
