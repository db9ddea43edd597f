// Company and slaughter-line lists of the report window over a small SQLite
// ERP database, and the exits of the company list and the final date.
#include "WindowTestSupport.h"

#include "db/Database.h"
#include "db/Query.h"
#include "erp/erp_sqlite.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using ded::test::RecordingWindow;

namespace {

// User JOAO may see companies 1, 7 and 100, not 2; he works on lines 11 and
// 21. Line 12 is not his, line 13 is not a slaughter line ('A'), line 21
// belongs to company 7.
const char *const kFixture = R"(
CREATE TABLE main.dual (dummy TEXT);
INSERT INTO main.dual VALUES ('X');
CREATE TABLE kelmo_fis.empresa (codigo_empresa INTEGER PRIMARY KEY, razao_social TEXT);
CREATE TABLE kelmo.usuario_empresa (usuario TEXT, codigo_empresa INTEGER);
CREATE TABLE kelmo_pcp.linha_producao (id_linha_producao INTEGER PRIMARY KEY, codigo_empresa INTEGER,
  descricao TEXT, tipo_processo TEXT);
CREATE TABLE kelmo_pcp.usuario_linha_producao (usuario TEXT, id_linha_producao INTEGER);
INSERT INTO kelmo_fis.empresa VALUES (7, 'FRIGORIFICO SETE'), (1, 'FRIGORIFICO UM'), (2, 'OUTRA'),
  (100, 'CEM');
INSERT INTO kelmo.usuario_empresa VALUES ('JOAO', 1), ('JOAO', 7), ('JOAO', 100), ('MARIA', 2);
INSERT INTO kelmo_pcp.linha_producao VALUES (11, 1, 'ABATE BOVINOS', 'M'), (12, 1, 'ABATE SUINOS', 'M'),
  (13, 1, 'DESOSSA', 'A'), (21, 7, 'ABATE SETE', 'M'), (22, 2, 'ABATE OUTRA', 'M');
INSERT INTO kelmo_pcp.usuario_linha_producao VALUES ('JOAO', 11), ('JOAO', 13), ('JOAO', 21),
  ('JOAO', 22), ('MARIA', 12);
)";

class WindowLists : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        char *err = nullptr;
        const QByteArray path = dir.filePath("erp.db").toUtf8();
        ASSERT_EQ(erp_sqlite_open(path.constData(), "JOAO", 1, &lite, &err), SQLITE_OK) << (err ? err : "");
        ASSERT_EQ(sqlite3_exec(lite, kFixture, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        database = std::make_unique<ded::db::Database>(QString::fromLatin1(ded::db::kDataBase));
        database->attachHandle(Ded063DbHandle{DED063_ENGINE_SQLITE, lite});
        ded::test::handledErrors().clear();
    }
    void TearDown() override
    {
        window.reset();
        database.reset();
        if (lite)
            sqlite3_close(lite);
    }

    RecordingWindow &shown()
    {
        window = std::make_unique<RecordingWindow>();
        window->show();
        EXPECT_TRUE(ded::test::handledErrors().isEmpty()) << ded::test::handledErrors().join('\n').toStdString();
        return *window;
    }

    static QStringList items(QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

    QTemporaryDir dir;
    sqlite3 *lite = nullptr;
    std::unique_ptr<ded::db::Database> database;
    std::unique_ptr<RecordingWindow> window;
};

TEST_F(WindowLists, ShowListsPermittedCompaniesAndFirstCompanyLines)
{
    RecordingWindow &w = shown();
    EXPECT_EQ(items(w.dbLookEmpresa),
              (QStringList{" 01 - FRIGORIFICO UM", " 07 - FRIGORIFICO SETE", "### - CEM"}));
    EXPECT_EQ(w.dbLookEmpresa->currentIndex(), 0);
    EXPECT_EQ(items(w.DBLookLinha), (QStringList{"<Todas>", "ABATE BOVINOS"}));
    EXPECT_EQ(w.DBLookLinha->currentIndex(), 0);
    EXPECT_EQ(w.cxDataInicial->date(), QDate::currentDate());
    EXPECT_EQ(w.cxDataFinal->date(), QDate::currentDate());

    const ded::report::MapParams p = w.snapshot();
    EXPECT_EQ(p.codigoEmpresa, 1);
    EXPECT_EQ(p.empresaTexto, " 01 - FRIGORIFICO UM");
    EXPECT_EQ(p.idLinhaProducao, 0);
    EXPECT_EQ(p.linhaDescricao, "<Todas>");
}

TEST_F(WindowLists, ChoosingAnEntryMovesTheQuery)
{
    RecordingWindow &w = shown();
    w.ckMapaAbate->click();
    w.DBLookLinha->setCurrentIndex(1);
    EXPECT_EQ(w.Q_Linha()->asFloat("id_linha_producao"), 11);
    EXPECT_EQ(w.snapshot().idLinhaProducao, 11);
    w.dbLookEmpresa->setCurrentIndex(1);
    EXPECT_EQ(w.Q_Empresa()->asFloat("codigo_empresa"), 7);
    EXPECT_EQ(w.snapshot().codigoEmpresa, 7);
}

TEST_F(WindowLists, LeavingTheCompanyReloadsTheLines)
{
    RecordingWindow &w = shown();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.ckMapaAbate->click();
    w.DBLookLinha->setCurrentIndex(1);

    w.dbLookEmpresa->setFocus();
    w.dbLookEmpresa->setCurrentIndex(1);   // company 7
    w.cxDataInicial->setFocus();           // leave the list
    QApplication::processEvents();

    EXPECT_EQ(items(w.DBLookLinha), (QStringList{"<Todas>", "ABATE SETE"}));
    EXPECT_EQ(w.DBLookLinha->currentIndex(), 0);
    EXPECT_EQ(w.snapshot().idLinhaProducao, 0);
    EXPECT_EQ(w.snapshot().linhaDescricao, "<Todas>");

    // A company without lines of the user still offers "<Todas>".
    w.dbLookEmpresa->setFocus();
    w.dbLookEmpresa->setCurrentIndex(2);   // company 100
    w.cxDataInicial->setFocus();
    EXPECT_EQ(items(w.DBLookLinha), QStringList{"<Todas>"});
}

TEST_F(WindowLists, ReportButtonLeavesTheCompanyFirst)
{
    RecordingWindow &w = shown();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.dbLookEmpresa->setFocus();
    w.dbLookEmpresa->setCurrentIndex(1);
    // No map ticked: the press ends at validation, after the company's exit ran.
    w.clickVisualiza();
    EXPECT_EQ(items(w.DBLookLinha), (QStringList{"<Todas>", "ABATE SETE"}));
    EXPECT_EQ(w.messages, QStringList{"error:Favor Selecionar um Mapa, para geração do relatório!"});
}

TEST_F(WindowLists, FinalDateBeforeInitialWarnsOnLeaving)
{
    RecordingWindow &w = shown();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    struct Case {
        QDate ini, fim;
        bool warns;
    };
    const Case cases[] = {
        {QDate(2026, 11, 30), QDate(2026, 11, 1), true},
        {QDate(2026, 11, 1), QDate(2026, 11, 1), false},
        {QDate(2026, 11, 1), QDate(2026, 11, 30), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fim.toString().toStdString());
        w.messages.clear();
        w.cxDataInicial->setDate(c.ini);
        w.cxDataFinal->setDate(c.fim);
        w.cxDataFinal->setFocus();
        w.NumCategoria->setFocus();
        QApplication::processEvents();
        if (c.warns) {
            EXPECT_EQ(w.messages, QStringList{"error:Data Final menor que a Data Inicial! "});
            EXPECT_EQ(QApplication::focusWidget(), w.cxDataInicial);
        } else {
            EXPECT_TRUE(w.messages.isEmpty());
            EXPECT_EQ(QApplication::focusWidget(), w.NumCategoria);
        }
    }
}

} // namespace
