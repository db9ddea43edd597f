// The error dialog and the inconsistency report over a real ERP database on
// both engines: a unique-key error, a lost connection, an accounting error
// with its inconsistencies, and the inconsistency table emptied on every path.
#include "errors/Erro.h"
#include "errors/ErrorText.h"
#include "errors/Inconsistencia.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Kelmo.h"
#include "db/Query.h"
#include "engine/Devices.h"
#include "engine/Layout.h"
#include "engine/Model.h"
#include "forms/Guard.h"
#include "support/ErpTestDb.h"
#include "window/ReportWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <libpq-fe.h>
#include <optional>

using namespace ded;

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QLatin1Char(',')).toStdString() << '}';
}

namespace {

// Runs `inside` with each modal window that comes up while `open` runs; the
// windows `inside` leaves open are closed. Returns how many came up.
int whileModal(const std::function<void(QWidget *)> &inside, const std::function<void()> &open)
{
    int seen = 0;
    QWidget *last = nullptr;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == last)
            return;
        last = modal;
        ++seen;
        inside(modal);
        if (modal->isVisible())
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    });
    timer.start();
    open();
    timer.stop();
    return seen;
}

class ErrorDialogTest : public testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        DED_REQUIRE_ENGINE(GetParam());
        erp.emplace(GetParam());
        conn = erp->connect();
        database = std::make_unique<db::Database>(QString::fromLatin1(db::kDataBase));
        database->attachHandle(conn->dbHandle());
    }
    void TearDown() override
    {
        database.reset();
        conn.reset();
        erp.reset();
    }

    // The error a statement raises.
    static db::DbError errorOf(const std::function<void()> &statement)
    {
        try {
            statement();
        } catch (const db::DbError &e) {
            return e;
        }
        ADD_FAILURE() << "the statement did not fail";
        return db::DbError(QString());
    }

    void addInconsistency(int empresa, const QDate &day, int chave, const QString &especie, const QString &documento,
                          const QString &descricao)
    {
        db::Query q;
        q.setSql(QStringLiteral("SELECT {fn KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.ADICIONA_INCONSISTENCIA("
                                ":e, :d, :c, :es, :doc, :descr)} r FROM dual"));
        q.setFloat(QStringLiteral("e"), empresa);
        q.setDate(QStringLiteral("d"), day);
        q.setFloat(QStringLiteral("c"), chave);
        q.setText(QStringLiteral("es"), especie);
        q.setText(QStringLiteral("doc"), documento);
        q.setText(QStringLiteral("descr"), descricao);
        q.open();
    }

    db::DbError accountingError()
    {
        return errorOf([] {
            db::Query q;
            q.setSql(QStringLiteral("SELECT {fn KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.ERRO_CONTABIL(:t)} r FROM dual"));
            q.setText(QStringLiteral("t"), QStringLiteral("lançamento sem conta contábil"));
            q.open();
        });
    }

    int recordedInconsistencies()
    {
        db::Query q;
        q.setSql(QStringLiteral("SELECT COUNT(*) n FROM KELMO_FIS.INCONSISTENCIA_CONTABILIZACAO"));
        q.open();
        return int(q.asInteger(QStringLiteral("n")));
    }

    std::optional<test::ErpTestDb> erp;
    std::unique_ptr<erp::NativeConnection> conn;
    std::unique_ptr<db::Database> database;
};

const QString kDuplicate = QStringLiteral("Registro duplicado: já existe um registro com esta chave.");

QString crlf(QString s)
{
    s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return s;
}

} // namespace

TEST_P(ErrorDialogTest, UniqueKeyErrorShowsTheReadableTextAndKeepsTheRawOneToCopy)
{
    const auto insert = [] {
        db::Query q;
        q.setSql(QStringLiteral("INSERT INTO KELMO.USUARIO (usuario, nome) VALUES (:u, :n)"));
        q.setText(QStringLiteral("u"), QStringLiteral("DUPLO"));
        q.setText(QStringLiteral("n"), QStringLiteral("Primeiro"));
        q.execSql();
    };
    insert();
    const db::DbError e = errorOf(insert);

    errors::TF_Erro dlg;
    QString shown, clipboard;
    bool closedByEnter = false;
    const int windows = whileModal(
        [&](QWidget *w) {
            ASSERT_EQ(w, &dlg);
            shown = dlg.Memo1->toPlainText();
            dlg.Copiarinformaestcnicas1->trigger();
            clipboard = QApplication::clipboard()->text();
            // Enter closes, also with the focus in the read-only text.
            dlg.Memo1->setFocus();
            QTest::keyClick(dlg.Memo1, Qt::Key_Return);
            closedByEnter = !dlg.isVisible();
        },
        [&] { dlg.Translate(e); });

    EXPECT_EQ(windows, 1);
    EXPECT_EQ(shown, kDuplicate);
    EXPECT_TRUE(closedByEnter);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The technical text is what the message function received: the
    // engine's own code in front of its message.
    EXPECT_EQ(dlg.sMensagemTecnica, e.rawText());
    EXPECT_TRUE(e.rawText().startsWith(GetParam() == db::Engine::Sqlite ? QLatin1String("SQLITE 19/")
                                                                        : QLatin1String("SQLSTATE 23505: ")))
        << e.rawText().toStdString();
    EXPECT_TRUE(e.message().contains(QLatin1String("UNIQUE constraint failed")) ||
                e.message().contains(QLatin1String("duplicate key value")))
        << e.message().toStdString();
    const QString expected = QStringLiteral("****** Mensagem Exibida ******\r\n") + kDuplicate +
                             QStringLiteral("\r\n\r\n****** Mensagem Técnica ******\r\n") + crlf(e.rawText()) +
                             QStringLiteral("\r\n");
    EXPECT_EQ(clipboard, expected);
}

// A server that speaks Portuguese (lc_messages) still gives the readable
// text: the message function reads the engine's code before its words.
TEST_P(ErrorDialogTest, AServerTextInAnotherLanguageIsReadByItsCode)
{
    const db::DbError e(
        QStringLiteral("ERRO:  duplicar valor da chave viola a restrição de unicidade \"usuario_pkey\""),
        sqlStateCode(QStringLiteral("23505")));
    errors::TF_Erro dlg;
    QString shown;
    const int windows = whileModal([&](QWidget *) { shown = dlg.Memo1->toPlainText(); }, [&] { dlg.Translate(e); });
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(shown, kDuplicate);
    EXPECT_TRUE(dlg.sMensagemTecnica.startsWith(QLatin1String("SQLSTATE 23505: ERRO:")))
        << dlg.sMensagemTecnica.toStdString();
}

TEST_P(ErrorDialogTest, OkButtonClosesAndAMultiLineMessageKeepsItsLineBreaks)
{
    // No rule of the message function matches: it returns the text as it came.
    const db::DbError e(QStringLiteral("Primeira linha da mensagem\nSegunda linha\n\nQuarta linha"));
    errors::TF_Erro dlg;
    QString shown;
    whileModal(
        [&](QWidget *) {
            shown = dlg.Memo1->toPlainText();
            dlg.SpeedButton1->click();
        },
        [&] { dlg.Translate(e); });
    EXPECT_EQ(shown, e.message());
    EXPECT_EQ(dlg.Memo1->document()->blockCount(), 4);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_P(ErrorDialogTest, NoSecretInTheShownTheTechnicalOrTheCopiedText)
{
    const db::DbError e(QStringLiteral("could not connect to server: postgresql://kelmo:Pa55-w0rd@db.example:5432/erp\n"
                                       "conninfo: host=db.example port=5432 dbname=erp user=kelmo password=Pa55-w0rd"));
    errors::TF_Erro dlg;
    QString shown, clipboard;
    whileModal(
        [&](QWidget *) {
            shown = dlg.Memo1->toPlainText();
            dlg.Copiarinformaestcnicas1->trigger();
            clipboard = QApplication::clipboard()->text();
        },
        [&] { dlg.Translate(e); });
    for (const QString &text : {shown, dlg.sMensagemTecnica, clipboard}) {
        EXPECT_FALSE(text.contains(QLatin1String("Pa55-w0rd"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("postgresql://"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("host=db.example"))) << text.toStdString();
    }
    EXPECT_TRUE(dlg.sMensagemTecnica.contains(QLatin1String("could not connect to server")));
}

// Three inconsistencies, one of them longer than the grid shows and with an
// empty line: the report lists them, the error dialog never shows, and the
// table is empty afterwards.
TEST_P(ErrorDialogTest, AccountingErrorListsTheInconsistenciesAndEmptiesTheTable)
{
    QString longText;
    for (int i = 1; i <= 40; ++i)
        longText += QStringLiteral("conta%1 ").arg(i, 2, 10, QLatin1Char('0'));
    longText += QStringLiteral("\n\núltima linha do histórico");
    ASSERT_GT(longText.size(), 250);
    addInconsistency(1, QDate(2026, 3, 2), 7002, QStringLiteral("NFS"), QStringLiteral("000123"),
                     QStringLiteral("Conta de receita não informada"));
    addInconsistency(1, QDate(2026, 3, 1), 7001, QStringLiteral("NFE"), QStringLiteral("000045"), longText);
    addInconsistency(2, QDate(2026, 3, 2), 7003, QStringLiteral("CTE"), QStringLiteral("9"),
                     QStringLiteral("Centro de custo inativo"));
    const db::DbError e = accountingError();
    ASSERT_TRUE(errors::isAccountingError(e.message())) << e.message().toStdString();

    errors::TF_Erro dlg;
    QString title, total;
    QStringList chaves, especies;
    QString gridLong;
    std::vector<engine::Document> printed;
    const int windows = whileModal(
        [&](QWidget *w) {
            auto *report = qobject_cast<errors::TF_ProcessarContabilizacaoInconsistencia *>(w);
            ASSERT_NE(report, nullptr) << "not the inconsistency report: " << w->objectName().toStdString();
            title = report->windowTitle();
            total = report->footerTotal->text();
            QAbstractItemModel *m = report->cxGrid1->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                chaves << m->index(r, 2).data().toString();
                especies << m->index(r, 3).data().toString();
            }
            gridLong = m->index(0, 5).data().toString();
            printed.push_back(engine::generate(*report->Relatorio, QDateTime(QDate(2026, 12, 1), QTime(8, 0))));
            QTest::keyClick(w, Qt::Key_Escape);
        },
        [&] { dlg.Translate(e); });

    EXPECT_EQ(windows, 1);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(title, QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(total, QStringLiteral("Total:3"));
    // By date, then kind of document.
    EXPECT_EQ(chaves, (QStringList{QStringLiteral("7001"), QStringLiteral("7003"), QStringLiteral("7002")}));
    EXPECT_EQ(especies, (QStringList{QStringLiteral("NFE"), QStringLiteral("CTE"), QStringLiteral("NFS")}));
    EXPECT_EQ(gridLong, longText.left(250));
    EXPECT_EQ(recordedInconsistencies(), 0);

    // The printed listing: the header texts and the whole long text, its
    // empty line making the row taller.
    ASSERT_EQ(printed.size(), 1u);
    QStringList texts;
    for (const engine::Page &p : printed[0].pages)
        for (const engine::Primitive &t : p.items)
            if (t.kind == engine::Primitive::Text)
                texts << t.text;
    const QString all = texts.join(QLatin1Char(' '));
    EXPECT_TRUE(texts.contains(QStringLiteral("Relação Inconsistências Contabilização")));
    const QString hoje = db::DataServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(texts.contains(hoje + QStringLiteral(" a ") + hoje)) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("conta40"))) << all.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("última linha do histórico")));
    EXPECT_TRUE(texts.contains(QStringLiteral("01/03/2026")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Pag.:")));
}

TEST_P(ErrorDialogTest, AccountingErrorWithoutInconsistenciesShowsNothing)
{
    const db::DbError e = accountingError();
    errors::TF_Erro dlg;
    const int windows = whileModal([](QWidget *) {}, [&] { dlg.Translate(e); });
    EXPECT_EQ(windows, 0);
}

// A report window that fails still leaves the table empty, and the failure
// ends in the error dialog.
TEST_P(ErrorDialogTest, FailingInconsistencyWindowStillEmptiesTheTable)
{
    class FailingReport : public errors::TF_Erro {
    protected:
        void showInconsistencies(errors::TF_ProcessarContabilizacaoInconsistencia &) override
        {
            throw db::DbError(QStringLiteral("UNIQUE constraint failed: falha simulada ao mostrar o relatório"));
        }
    };
    addInconsistency(1, QDate(2026, 3, 1), 1, QStringLiteral("NFE"), QStringLiteral("1"), QStringLiteral("x"));
    const db::DbError e = accountingError();
    FailingReport dlg;
    QString shown;
    const int windows = whileModal(
        [&](QWidget *w) {
            if (w == &dlg)
                shown = dlg.Memo1->toPlainText();
        },
        [&] { dlg.Translate(e); });
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(shown, kDuplicate);
    EXPECT_EQ(recordedInconsistencies(), 0);
}

// "&Imprime" sends the listing to the printer, with the company and the
// server's day in its header.
TEST_P(ErrorDialogTest, ImprimePrintsTheListingOnThePrinter)
{
    addInconsistency(1, QDate(2026, 3, 1), 42, QStringLiteral("NFE"), QStringLiteral("77"),
                     QStringLiteral("Sem conta"));
    errors::gravaInconsistencia();
    QStringList printed;
    engine::DeviceType device = engine::DeviceType::Screen;
    engine::Report::setPrinterHandler([&](engine::Report &r) {
        device = r.deviceType;
        const engine::Document doc = engine::generate(r);
        for (const engine::Page &p : doc.pages)
            for (const engine::Primitive &t : p.items)
                if (t.kind == engine::Primitive::Text)
                    printed << t.text;
    });
    {
        errors::TF_ProcessarContabilizacaoInconsistencia window;
        window.B_Imprime->click();
    }
    engine::Report::setPrinterHandler({});
    errors::zeraInconsistencia();
    EXPECT_EQ(device, engine::DeviceType::Printer);
    EXPECT_TRUE(printed.contains(QStringLiteral("Sem conta"))) << printed.join('|').toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("<Todas>")));
    EXPECT_TRUE(printed.contains(QStringLiteral("42")));
    EXPECT_EQ(recordedInconsistencies(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ErrorDialogTest, test::bothEngines(), test::engineName);

// The server ends the session under a live connection: the statement fails,
// the message function cannot run, and the dialog says so in Portuguese
// while the raw text stays available to copy.
TEST(ErrorDialogPg, LostConnectionShowsTheBuiltInTextThroughTheGuard)
{
    DED_REQUIRE_PG();
    test::ErpTestDb erp(db::Engine::PostgreSql);
    auto conn = erp.connect();
    db::Database database(QString::fromLatin1(db::kDataBase));
    database.attachHandle(conn->dbHandle());
    {
        auto killer = erp.connect();
        test::exec(*killer, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(PQbackendPID(conn->pg())));
    }

    errors::TF_Erro dlg;
    const ErrorHandler previous = setErrorHandler([&](const std::exception &e) { dlg.Translate(e); });
    QString shown;
    const int windows = whileModal([&](QWidget *) { shown = dlg.Memo1->toPlainText(); },
                                   [&] {
                                       guarded([] {
                                           db::Query q;
                                           q.setSql(QStringLiteral("SELECT razao_social FROM KELMO_FIS.EMPRESA"));
                                           q.open();
                                       });
                                   });
    setErrorHandler(previous);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(shown, errors::builtInMessage(errors::ErrorKind::ConnectionLost));
    EXPECT_FALSE(dlg.sMensagemTecnica.isEmpty());
    EXPECT_NE(dlg.sMensagemTecnica, shown);
    EXPECT_FALSE(shown.contains(QLatin1String("server")));
}

namespace ded::test {

// DED063_ERRORS_PNG=<folder>: the error dialog and the inconsistency report
// as a person sees them, grabbed to PNG files instead of running the tests.
int grabErrorWindows(const QString &folder)
{
    ErpTestDb erp(db::Engine::Sqlite);
    auto conn = erp.connect();
    db::Database database(QString::fromLatin1(db::kDataBase));
    database.attachHandle(conn->dbHandle());

    errors::TF_Erro dlg;
    dlg.Memo1->setPlainText(QStringLiteral("Registro duplicado: já existe um registro com esta chave."));
    dlg.show();
    QApplication::processEvents();
    dlg.grab().save(folder + QStringLiteral("/TF_Erro.png"));
    dlg.hide();

    const char *const kinds[] = {"NFE", "NFS", "CTE"};
    for (int i = 0; i < 3; ++i) {
        db::Query q;
        q.setSql(QStringLiteral("SELECT {fn KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.ADICIONA_INCONSISTENCIA("
                                ":e, :d, :c, :es, :doc, :descr)} r FROM dual"));
        q.setFloat(QStringLiteral("e"), 1);
        q.setDate(QStringLiteral("d"), QDate(2026, 3, 1 + i));
        q.setFloat(QStringLiteral("c"), 7001 + i);
        q.setText(QStringLiteral("es"), QString::fromLatin1(kinds[i]));
        q.setText(QStringLiteral("doc"), QStringLiteral("%1").arg(120 + i, 6, 10, QLatin1Char('0')));
        q.setText(QStringLiteral("descr"),
                  i == 1 ? QStringLiteral("Conta contábil do produto não informada. ").repeated(12)
                         : QStringLiteral("Centro de custo inativo"));
        q.open();
    }
    errors::gravaInconsistencia();
    {
        errors::TF_ProcessarContabilizacaoInconsistencia w;
        w.show();
        QApplication::processEvents();
        w.grab().save(folder + QStringLiteral("/TF_ProcessarContabilizacaoInconsistencia.png"));
        const engine::Document doc = engine::generate(*w.Relatorio);
        engine::writePdf(doc, folder + QStringLiteral("/Relatorio.pdf"));
    }
    errors::zeraInconsistencia();
    return 0;
}

} // namespace ded::test

// The server ends the session while the report window is open: pressing
// "Visualiza" ends in the error dialog with the built-in text, never in a
// message box with libpq's words.
TEST(ErrorDialogPg, LostConnectionUnderTheReportWindowEndsInTheErrorDialog)
{
    DED_REQUIRE_PG();
    test::ErpTestDb erp(db::Engine::PostgreSql);
    erp.loadDemo();
    auto conn = erp.connect();
    db::Database database(QString::fromLatin1(db::kDataBase));
    database.attachHandle(conn->dbHandle());
    report::TF_RMapa_SIGSIF_DED063 window;
    window.show();
    window.cxDataInicial->setDate(QDate(2026, 11, 1));
    window.cxDataFinal->setDate(QDate(2026, 11, 30));
    window.ckMapaAbate->click();
    {
        auto killer = erp.connect();
        test::exec(*killer, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(PQbackendPID(conn->pg())));
    }

    errors::TF_Erro dlg;
    const ErrorHandler previous = setErrorHandler([&](const std::exception &e) { dlg.Translate(e); });
    QString shown, title;
    const int windows = whileModal(
        [&](QWidget *w) {
            title = w->objectName();
            shown = dlg.Memo1->toPlainText();
        },
        [&] { window.clickVisualiza(); });
    setErrorHandler(previous);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(title, dlg.objectName());
    EXPECT_EQ(shown, errors::builtInMessage(errors::ErrorKind::ConnectionLost));
    EXPECT_FALSE(dlg.sMensagemTecnica.isEmpty());
}

// A second error while the dialog is on screen is shown too, in a dialog of
// its own, and the first one's text stays.
TEST(ErrorDialogNested, SecondErrorWhileShowingIsNotLost)
{
    errors::TF_Erro dlg;
    QStringList seen;
    QTimer timer;
    timer.setInterval(5);
    int step = 0, waited = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *modal = qobject_cast<errors::TF_Erro *>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        // Without a second dialog the first one is closed after a while, so
        // that the case fails instead of waiting for ever.
        if (step == 1 && modal == &dlg && ++waited > 400) {
            step = 3;
            dlg.SpeedButton1->click();
            return;
        }
        if (step == 0 && modal == &dlg) {
            step = 1;
            seen << modal->sMensagemTecnica;
            QMetaObject::invokeMethod(
                &dlg, [&dlg] { dlg.Translate(std::runtime_error("segundo erro")); }, Qt::QueuedConnection);
        } else if (step == 1 && modal != &dlg) {
            step = 2;
            seen << modal->sMensagemTecnica;
            modal->SpeedButton1->click();
        } else if (step == 2 && modal == &dlg) {
            step = 3;
            seen << modal->sMensagemTecnica;
            modal->SpeedButton1->click();
        }
    });
    timer.start();
    dlg.Translate(std::runtime_error("primeiro erro"));
    timer.stop();
    EXPECT_EQ(seen, (QStringList{"primeiro erro", "segundo erro", "primeiro erro"}));
}
