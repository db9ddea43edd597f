/*
 * Exercises the error guard, the wait cursor, the language dispatcher, the ORDER BY rewriting and
 * the single and consult windows. The last test joins several of them: a title click rewrites the
 * query's SQL, reopens it on an in-memory SQLite database and leaves no wait cursor behind. The
 * error handler and the language outlive a single test, so the tests that change them set them
 * back at the end.
 */
#include "db/Database.h"
#include "db/Query.h"
#include "forms/Forms5.h"
#include "forms/Guard.h"
#include "forms/Language.h"
#include "include/ded063.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>

using namespace ded;

TEST(Guard, SilentAbortIsSwallowedOtherErrorsReachTheHandler)
{
    std::vector<std::string> seen;
    // setErrorHandler returns the handler it replaces, which is kept so that it can be put back.
    // This lambda refers to the local `seen` and must not stay installed after the test.
    ErrorHandler previous = setErrorHandler([&](const std::exception &e) { seen.push_back(e.what()); });
    EXPECT_TRUE(guarded([] {}));
    EXPECT_FALSE(guarded([] { abortSilently(); }));
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(guarded([] { throw std::runtime_error("ORA-00001"); }));
    // Something thrown that is no std::exception is reported too, which is why two entries are
    // expected below.
    EXPECT_FALSE(guarded([] { throw 42; }));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "ORA-00001");
    // A handler that throws does not escape.
    setErrorHandler([](const std::exception &) { throw std::logic_error("x"); });
    EXPECT_FALSE(guarded([] { throw std::runtime_error("y"); }));
    setErrorHandler(previous);
}

TEST(Guard, WaitCursorRestoredOnEveryPath)
{
    // A cursor left over from an earlier test would make the checks below meaningless.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    guarded([] {
        WaitCursor outer;
        {
            WaitCursor inner;
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // Leaving the inner block undoes only the inner cursor, the outer one still holds. The
        // abort then unwinds through `outer`, so its destructor has to clear the last one.
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        abortSilently();
    });
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Language, DispatcherFallbacks)
{
    LangDispatcher &l = LangDispatcher::instance();
    // Two signals are expected in all: one for the change to 2 and one for 7, which falls back to
    // 1. Setting 1 again adds none.
    QSignalSpy changed(&l, &LangDispatcher::languageChanged);
    l.setLanguage(2);
    EXPECT_EQ(l.tr3("pt", "es", "en"), QStringLiteral("es"));
    // An empty text in the chosen language falls back to the first one.
    EXPECT_EQ(l.tr3("pt", "", "en"), QStringLiteral("pt"));
    l.setLanguage(7); // outside 1..3
    EXPECT_EQ(l.language(), 1);
    l.setLanguage(1); // unchanged: no signal
    EXPECT_EQ(changed.count(), 2);
}

TEST(OrderBy, RewriteLeavesOneOrderLine)
{
    const QStringList base = {
        QStringLiteral("SELECT CODIGO, DESCRICAO FROM KELMO.PRODUTO"),
        QStringLiteral("/* Clausula WHERE */"),
        QStringLiteral("WHERE CODIGO > 0"),
    };
    QStringList sql = rewriteOrderBy(base, QStringLiteral("CODIGO"));
    // The second pass finds the marker written by the first and replaces what follows it, so
    // sorting again does not pile up ORDER BY lines.
    sql = rewriteOrderBy(sql, QStringLiteral("DESCRICAO"));
    EXPECT_EQ(sql.filter(QStringLiteral("ORDER BY \"")).size(), 1);
    EXPECT_EQ(sql.count(QStringLiteral("/* Clausula ORDER BY */")), 1);
    EXPECT_EQ(sql.last(), QStringLiteral("ORDER BY \"DESCRICAO\" NULLS LAST"));
    // Without an ORDER BY marker the WHERE marker is added first.
    EXPECT_EQ(sql.mid(0, 4), base + QStringList{QStringLiteral("/* Clausula WHERE */")});
}

TEST(OrderBy, MarkerOnTheFirstLineAndQuotesInNames)
{
    // The marker sits at index 0, which must count as found and not as missing.
    const QStringList sql = {QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"X\"")};
    const QStringList out = rewriteOrderBy(sql, QStringLiteral("A\"B"));
    // A quote inside a name is doubled, so A"B becomes "A""B" and stays one SQL identifier.
    EXPECT_EQ(out, (QStringList{QStringLiteral("/* Clausula ORDER BY */"),
                                QStringLiteral("ORDER BY \"A\"\"B\" NULLS LAST")}));
    // Text after the last marker is replaced, earlier markers are kept.
    const QStringList two = {QStringLiteral("SELECT 1"), QStringLiteral("/* Clausula ORDER BY */ x"),
                             QStringLiteral("y"), QStringLiteral("/* Clausula ORDER BY */"),
                             QStringLiteral("ORDER BY \"Z\"")};
    EXPECT_EQ(rewriteOrderBy(two, QStringLiteral("Q")).size(), 5);
    EXPECT_EQ(rewriteOrderBy(two, QStringLiteral("Q")).at(2), QStringLiteral("y"));
}

TEST(SingleForm, EscClosesThroughSair)
{
    // Counts the calls and passes them on to the base class, so the exit itself runs as usual.
    struct Counted : TF_Single_Form5 {
        int sair = 0;
        void B_SairClick() override
        {
            ++sair;
            TF_Single_Form5::B_SairClick();
        }
    };
    // The second round never asks for activation: the form name must be recorded by showing the
    // window, and Esc must work there too.
    for (bool active : {true, false}) {
        Counted form;
        form.setObjectName(QStringLiteral("F_Teste"));
        auto *edit = new QLineEdit(&form);
        edit->setGeometry(10, 50, 100, 22);
        form.show();
        if (active) {
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        }
        EXPECT_EQ(TF_Single_Form5::lastShownFormName(), QStringLiteral("F_Teste"));
        EXPECT_TRUE(TF_Single_Form5::singleFormCreated());
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible()) << "active=" << active;
        EXPECT_EQ(form.sair, 1);
    }
    // Both forms have been destroyed by now, and the recorded name must have gone with them.
    EXPECT_TRUE(TF_Single_Form5::lastShownFormName().isEmpty());
}

TEST(SingleForm, EnterMovesBetweenFields)
{
    TF_Single_Form5 form;
    auto *a = new QLineEdit(&form);
    auto *b = new QLineEdit(&form);
    a->setGeometry(10, 50, 100, 22);
    b->setGeometry(10, 80, 100, 22);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Return acts like Tab here, following the order in which the fields were created.
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_TRUE(b->hasFocus());
    QTest::keyClick(b, Qt::Key_Return); // wraps past B_Sair to the first field
    EXPECT_TRUE(a->hasFocus());
    EXPECT_TRUE(form.isVisible());
}

TEST(ConsultForm, CliqueTituloReopensSortedByTheLastClickedColumn)
{
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE t(codigo INTEGER, nome TEXT);"
                           "INSERT INTO t VALUES (1,'c'),(2,'a'),(3,'b');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        // The block makes the query and the database go away before sqlite3_close, which refuses
        // to close a connection with statements still open.
        db::Database database(QStringLiteral("Data_Base"));
        db::NativeHandle handle{db::Engine::Sqlite, raw};
        database.attachHandle(handle);

        db::Query q;
        q.setSql(QStringList{QStringLiteral("SELECT codigo, nome FROM t"), QStringLiteral("/* Clausula WHERE */"),
                             QStringLiteral("WHERE codigo >= :minimo")});
        // The minimum of 2 leaves the rows 2 'a' and 3 'b'. The value is set once, before the
        // first open, and both rewrites must keep it.
        q.setFloat(QStringLiteral("minimo"), 2);
        q.open();

        TF_Consult_Form5 form;
        form.CliqueTitulo(q, 0); // by codigo
        form.CliqueTitulo(q, 1); // then by nome
        EXPECT_EQ(q.sql().filter(QStringLiteral("ORDER BY \"")).size(), 1);
        ASSERT_TRUE(q.isOpen());
        QStringList names;
        for (q.first(); !q.eof(); q.next())
            names << q.asString(QStringLiteral("nome"));
        // The bound parameter carried over the rewrite.
        EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The connection was opened by the test, which takes it back here and closes it itself.
        database.detachHandle();
    }
    sqlite3_close(raw);
}
