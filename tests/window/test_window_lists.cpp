// Company and slaughter-line lists of the report window over a small SQLite
// ERP database, and the exits of the company list and the final date.
#include "WindowTestSupport.h"

#include "ErpTestDb.h"
#include "db/Database.h"
#include "db/Query.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using ded::test::RecordingWindow;

namespace {

// The user may see companies 1, 7 and 100, not 2; he works on lines 11 and
// 21. Line 12 is not his, line 13 is not a slaughter line ('A'), line 21
// belongs to company 7. USER stands for the session's login name.
const char *const kTables = R"(
CREATE TABLE kelmo_fis.empresa (codigo_empresa INTEGER PRIMARY KEY, razao_social VARCHAR(60));
CREATE TABLE kelmo.usuario_empresa (usuario VARCHAR(30), codigo_empresa INTEGER);
CREATE TABLE kelmo_pcp.linha_producao (id_linha_producao INTEGER PRIMARY KEY, codigo_empresa INTEGER,
  descricao VARCHAR(60), tipo_processo VARCHAR(1));
CREATE TABLE kelmo_pcp.usuario_linha_producao (usuario VARCHAR(30), id_linha_producao INTEGER);
INSERT INTO kelmo_fis.empresa VALUES (7, 'FRIGORIFICO SETE'), (1, 'FRIGORIFICO UM'), (2, 'OUTRA'),
  (100, 'CEM');
INSERT INTO kelmo.usuario_empresa VALUES (USER, 1), (USER, 7), (USER, 100), ('MARIA', 2);
INSERT INTO kelmo_pcp.linha_producao VALUES (11, 1, 'ABATE BOVINOS', 'M'), (12, 1, 'ABATE SUINOS', 'M'),
  (13, 1, 'DESOSSA', 'A'), (21, 7, 'ABATE SETE', 'M'), (22, 2, 'ABATE OUTRA', 'M');
INSERT INTO kelmo_pcp.usuario_linha_producao VALUES (USER, 11), (USER, 13), (USER, 21),
  (USER, 22), ('MARIA', 12);
)";

// SQLite reads a schema prefix as the name of an attached database, so the kelmo names used in
// kTables must already be attached to the session that runs the script.
const char *const kSqliteExtra = R"(
CREATE TABLE main.dual (dummy TEXT);
INSERT INTO main.dual VALUES ('X');
)";

// Goes before kTables, whose tables are created inside these schemas.
const char *const kPgExtra = R"(
CREATE SCHEMA kelmo;
CREATE SCHEMA kelmo_fis;
CREATE SCHEMA kelmo_pcp;
CREATE TABLE public.dual (dummy VARCHAR(1));
INSERT INTO public.dual VALUES ('X');
)";

// The ERP's rule: stored names are upper case, the login is compared without
// regard to case. The user JOAO logs in as the role joao.
const char *const kPgFunction = R"(
CREATE FUNCTION kelmo.permissao_empresa(p numeric) RETURNS integer LANGUAGE sql AS
  'SELECT CASE WHEN EXISTS (SELECT 1 FROM kelmo.usuario_empresa
                             WHERE upper(usuario) = upper(session_user) AND codigo_empresa = p)
          THEN 1 ELSE 0 END';
DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'joao') THEN
  CREATE ROLE joao LOGIN; END IF;
EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$;
GRANT USAGE ON SCHEMA kelmo, kelmo_fis, kelmo_pcp TO joao;
GRANT SELECT ON ALL TABLES IN SCHEMA kelmo, kelmo_fis, kelmo_pcp, public TO joao;
)";

using ded::db::Engine;

class WindowLists : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        DED_REQUIRE_ENGINE(GetParam());
        erp = std::make_unique<ded::test::ErpTestDb>(GetParam(), /*withSchema=*/false);
        const QString tables = QString::fromUtf8(kTables).replace(QStringLiteral("USER"), QStringLiteral("'JOAO'"));
        if (GetParam() == Engine::Sqlite) {
            // logged in as typed, in lower case: the grants are stored upper case
            conn = erp->connect(QStringLiteral("joao"));
            ded::test::exec(*conn, QString::fromUtf8(kSqliteExtra) + tables);
        } else {
            // The same grants as on SQLite, stored as the ERP stores them; the
            // user JOAO logs in as the role joao.
            const auto admin = erp->connect(QString(), /*beginSession=*/false);
            ded::test::exec(*admin, QString::fromUtf8(kPgExtra) + tables + QString::fromUtf8(kPgFunction) +
                                        QString::fromUtf8(ded::erp::pgSessionStartRoutine()));
            conn = erp->connect(QStringLiteral("joao"));
        }
        database = std::make_unique<ded::db::Database>(QString::fromLatin1(ded::db::kDataBase));
        database->attachHandle(conn->dbHandle());
        ded::test::handledErrors().clear();
    }
    void TearDown() override
    {
        window.reset();
        database.reset();
    }

    // The returned reference holds until the next call or TearDown. EXPECT is used because a fatal
    // ASSERT cannot stand in a function that returns a value.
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

    // Members are destroyed in reverse order, so conn closes its connection before erp removes the
    // database.
    std::unique_ptr<ded::test::ErpTestDb> erp;
    std::unique_ptr<ded::erp::NativeConnection> conn;
    std::unique_ptr<ded::db::Database> database;
    std::unique_ptr<RecordingWindow> window;
};

TEST_P(WindowLists, ShowListsPermittedCompaniesAndFirstCompanyLines)
{
    RecordingWindow &w = shown();
    EXPECT_EQ(items(w.dbLookEmpresa), (QStringList{" 01 - FRIGORIFICO UM", " 07 - FRIGORIFICO SETE", "### - CEM"}));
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

TEST_P(WindowLists, ChoosingAnEntryMovesTheQuery)
{
    RecordingWindow &w = shown();
    w.ckMapaAbate->click();
    w.DBLookLinha->setCurrentIndex(1);
    EXPECT_EQ(w.Q_Linha()->asFloat("id_linha_producao"), 11);
    EXPECT_EQ(w.snapshot().idLinhaProducao, 11);
    // The index is set without moving the focus, so only the query's position is checked here, not
    // the line list.
    w.dbLookEmpresa->setCurrentIndex(1);
    EXPECT_EQ(w.Q_Empresa()->asFloat("codigo_empresa"), 7);
    EXPECT_EQ(w.snapshot().codigoEmpresa, 7);
}

TEST_P(WindowLists, LeavingTheCompanyReloadsTheLines)
{
    RecordingWindow &w = shown();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.ckMapaAbate->click();
    w.DBLookLinha->setCurrentIndex(1);

    w.dbLookEmpresa->setFocus();
    w.dbLookEmpresa->setCurrentIndex(1); // company 7
    w.cxDataInicial->setFocus();         // leave the list
    QApplication::processEvents();

    EXPECT_EQ(items(w.DBLookLinha), (QStringList{"<Todas>", "ABATE SETE"}));
    EXPECT_EQ(w.DBLookLinha->currentIndex(), 0);
    EXPECT_EQ(w.snapshot().idLinhaProducao, 0);
    EXPECT_EQ(w.snapshot().linhaDescricao, "<Todas>");

    // A company without lines of the user still offers "<Todas>".
    w.dbLookEmpresa->setFocus();
    w.dbLookEmpresa->setCurrentIndex(2); // company 100
    w.cxDataInicial->setFocus();
    EXPECT_EQ(items(w.DBLookLinha), QStringList{"<Todas>"});
}

TEST_P(WindowLists, ReportButtonLeavesTheCompanyFirst)
{
    RecordingWindow &w = shown();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The focus stays on the company list until the press, so no earlier move to another control
    // can have run its exit.
    w.dbLookEmpresa->setFocus();
    w.dbLookEmpresa->setCurrentIndex(1);
    // No map ticked: the press ends at validation, after the company's exit ran.
    w.clickVisualiza();
    EXPECT_EQ(items(w.DBLookLinha), (QStringList{"<Todas>", "ABATE SETE"}));
    EXPECT_EQ(w.messages, QStringList{"error:Favor Selecionar um Mapa, para geração do relatório!"});
}

// Each case enters the final date and leaves it for NumCategoria. A warning must also send the
// focus to the initial date; otherwise the focus stays where the user went.
TEST_P(WindowLists, FinalDateBeforeInitialWarnsOnLeaving)
{
    RecordingWindow &w = shown();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    struct Case {
        QDate ini, fim;
        bool warns;
    };
    // The comparison is strict: 1 November after an initial 30 November warns, while equal dates
    // form a valid period of one day.
    const Case cases[] = {
        {QDate(2026, 11, 30), QDate(2026, 11, 1), true},
        {QDate(2026, 11, 1), QDate(2026, 11, 1), false},
        {QDate(2026, 11, 1), QDate(2026, 11, 30), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fim.toString().toStdString());
        // Messages add up in the window, so those of the previous case are removed first.
        w.messages.clear();
        w.cxDataInicial->setDate(c.ini);
        w.cxDataFinal->setDate(c.fim);
        // The field must hold the focus before it can lose it; after a warning the previous case
        // ended on cxDataInicial.
        w.cxDataFinal->setFocus();
        w.NumCategoria->setFocus();
        // Pending events run before the checks, so that anything the exit has posted counts too.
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

// Runs every test above once per engine, with names such as
// Engines/WindowLists.ChoosingAnEntryMovesTheQuery/Sqlite and the same ending in /Pg.
INSTANTIATE_TEST_SUITE_P(Engines, WindowLists, ded::test::bothEngines(), ded::test::engineName);

} // namespace
