// The period fields of the shown window typed key by key: the date typed is
// the one the maps get, a text that is no date is refused on leaving, and the
// fields take typing after each message that sends the focus to them.
#include "WindowTestSupport.h"

#include "support/MapsDb.h"
#include "support/RecordingPorts.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using ded::db::Engine;
using ded::test::RecordingWindow;

namespace {

// Ties KELMO, the login MapsDb uses on SQLite, to company 1, so the window has one permitted
// company to offer.
const QStringList kFixture = {
    "insert into kelmo_fis.empresa (codigo_empresa, razao_social, sif) values (1, 'Frigorífico Um', 2)",
    "insert into kelmo.usuario (usuario, nome) values ('KELMO', 'Administrador')",
    "insert into kelmo.usuario_empresa (usuario, codigo_empresa) values ('KELMO', 1)",
};

const QString kInvalid = QStringLiteral("error:Data inválida!");
// The blank at the end belongs to the text, since the tests compare whole messages.
const QString kFinalBeforeInitial = QStringLiteral("error:Data Final menor que a Data Inicial! ");

class WindowDates : public testing::Test {
protected:
    // Data_Base has to be attached before the window is built. Focus then starts on NumSIF,
    // outside both dates, so that entering a date field is a real focus change, and the messages
    // are cleared last so that a test sees only its own.
    void SetUp() override
    {
        dbx = std::make_unique<ded::test::MapsDb>(ded::db::Engine::Sqlite);
        dbx->exec(kFixture);
        window = std::make_unique<RecordingWindow>();
        window->setOutputPort(&ports);
        window->show();
        window->activateWindow();
        // Without an active window there is no focus widget, and the key helpers would have
        // nothing to type into.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->cxDataInicial->setDate(QDate(2026, 11, 1));
        window->cxDataFinal->setDate(QDate(2026, 11, 30));
        window->NumSIF->setFocus();
        window->messages.clear();
    }
    void TearDown() override
    {
        // The window goes while its database and the output port it points to still exist; ports
        // is declared after window and would otherwise be destroyed first.
        window.reset();
        dbx.reset();
    }
    QWidget *focused() const { return QApplication::focusWidget(); }
    // Keys go to whichever widget has the focus now, so the tests assert the focus before typing
    // on.
    void type(const char *keys) { QTest::keyClicks(focused(), QString::fromLatin1(keys)); }
    void tab() { QTest::keyClick(focused(), Qt::Key_Tab); }

    std::unique_ptr<ded::test::MapsDb> dbx;
    std::unique_ptr<RecordingWindow> window;
    ded::report::RecordingPorts ports;
};

TEST_F(WindowDates, TheFinalDateTypedIsTheOneThePressGets)
{
    RecordingWindow &w = *window;
    w.cxDataInicial->setFocus(Qt::TabFocusReason);
    tab();
    ASSERT_EQ(focused(), w.cxDataFinal);
    // Only digits are typed, day, month, year: 31122026 becomes 31/12/2026.
    type("31122026");
    tab();
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('|').toStdString();
    EXPECT_EQ(focused(), w.NumCategoria);
    const ded::report::MapParams p = w.snapshot();
    EXPECT_EQ(p.dataFinal, QDate(2026, 12, 31));
    EXPECT_EQ(p.dataFinalTexto, QStringLiteral("31/12/2026"));
    EXPECT_EQ(p.dataInicialTexto, QStringLiteral("01/11/2026"));
}

TEST_F(WindowDates, ATextThatIsNoDateIsRefusedOnLeavingAndRetypedAtOnce)
{
    RecordingWindow &w = *window;
    struct Case {
        const char *name;
        ded::report::DateField *field;
        const char *typed;
    };
    // November has 30 days, QDate knows no year 0, and 0111 lacks the year.
    const Case cases[] = {
        {"31 November, initial", w.cxDataInicial, "31112026"},
        {"31 November, final", w.cxDataFinal, "31112026"},
        {"year 0", w.cxDataFinal, "02010000"},
        {"incomplete", w.cxDataInicial, "0111"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both dates start valid again in each round. The retyped 15 November lies between 1 and
        // 30 November, so it fits either field without raising the final-before-initial message.
        w.cxDataInicial->setDate(QDate(2026, 11, 1));
        w.cxDataFinal->setDate(QDate(2026, 11, 30));
        w.messages.clear();
        c.field->setFocus(Qt::TabFocusReason);
        type(c.typed);
        tab();
        EXPECT_EQ(w.messages, QStringList{kInvalid});
        ASSERT_EQ(focused(), c.field);
        EXPECT_FALSE(c.field->date().isValid());
        // The field has the focus back and takes the whole date again.
        type("15112026");
        tab();
        // Still the single message from the first exit: leaving with the valid date adds none.
        EXPECT_EQ(w.messages, QStringList{kInvalid});
        EXPECT_EQ(c.field->date(), QDate(2026, 11, 15));
        EXPECT_NE(focused(), c.field);
    }
}

TEST_F(WindowDates, TheInitialDateTakesTypingAfterTheFinalBeforeInitialMessage)
{
    RecordingWindow &w = *window;
    // With 1 December as initial date, the typed 30 November is valid but too early, so the focus
    // goes to the initial date and not back to the field just left.
    w.cxDataInicial->setDate(QDate(2026, 12, 1));
    w.cxDataFinal->setFocus(Qt::TabFocusReason);
    type("30112026");
    tab();
    EXPECT_EQ(w.messages, QStringList{kFinalBeforeInitial});
    ASSERT_EQ(focused(), w.cxDataInicial);
    type("01112026");
    tab();
    EXPECT_EQ(w.cxDataInicial->date(), QDate(2026, 11, 1));
    EXPECT_EQ(w.cxDataFinal->date(), QDate(2026, 11, 30));
    EXPECT_EQ(focused(), w.cxDataFinal);
}

TEST_F(WindowDates, AShiftTabIntoTheFinalDateTakesTheWholeDate)
{
    RecordingWindow &w = *window;
    w.NumCategoria->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focused(), w.cxDataFinal);
    // Read without leaving the field. 02012027 must give 2 January, which also tells day from
    // month.
    type("02012027");
    EXPECT_EQ(w.cxDataFinal->date(), QDate(2027, 1, 2));
}

TEST_F(WindowDates, APressWithADateBeingTypedIsRefusedAndOutputsNothing)
{
    RecordingWindow &w = *window;
    // A ticked map keeps the press from ending at the message that asks for one.
    w.ckMapaAbate->click();
    w.cxDataFinal->setFocus(Qt::TabFocusReason);
    type("3112");
    w.clickVisualiza();
    EXPECT_EQ(w.messages, QStringList{kInvalid});
    EXPECT_EQ(focused(), w.cxDataFinal);
    // The filter matches "preview:" as well as "preview-closed", so even a preview created and
    // dropped unused would show.
    EXPECT_TRUE(ports.events.filter(QStringLiteral("preview")).isEmpty())
        << ports.events.join(QLatin1Char('|')).toStdString();
}

} // namespace
