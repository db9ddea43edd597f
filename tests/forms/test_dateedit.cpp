// The period field typed as a clerk types it: real key and mouse events in
// every way the cursor can have got into the field, and texts that are no
// date kept as typed, never turned into another date.
#include "forms/DateEdit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using ded::DateEdit;

// Readable texts and dates in failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QDate &d, std::ostream *os)
{
    *os << d.toString(Qt::ISODate).toStdString();
}
QT_END_NAMESPACE

namespace {

// A field between two others, in an active window.
struct Form {
    // Declared first because the three fields take it as their parent while the members are
    // initialised. It owns them and deletes them with the form.
    QWidget window;
    // Qt's tab order follows the order of creation, so the order of these three members is what
    // lets Tab from `before` and Shift+Tab from `after` both reach `field`.
    QLineEdit *before = new QLineEdit(&window);
    DateEdit *field = new DateEdit(&window);
    QLineEdit *after = new QLineEdit(&window);

    Form()
    {
        auto *row = new QHBoxLayout(&window);
        row->addWidget(before);
        row->addWidget(field);
        row->addWidget(after);
        field->setMinimumWidth(120);
        window.show();
        window.activateWindow();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// The x of the character at `pos` of the field's text, for a click there.
int xOfChar(DateEdit *f, int pos)
{
    // Measured on the displayed text at the time of the click. With 30/11/2026 shown, position 8
    // is the width of "30/11/20", so the click lands inside the year.
    const QString t = f->displayText();
    return f->contentsRect().left() + 4 + f->fontMetrics().horizontalAdvance(t.left(pos));
}

// One way into the field. `how` appears in the failure trace.
struct EntryCase {
    const char *how;
    // Has to leave the focus in `field`, as the test asserts right after the call. It may also
    // change the content, as the two entries that blank the field do.
    std::function<void(Form &)> enter; // brings the cursor into the field
};

const EntryCase kEntries[] = {
    {"Tab",
     [](Form &f) {
         f.before->setFocus();
         QTest::keyClick(f.before, Qt::Key_Tab);
     }},
    {"Shift+Tab",
     [](Form &f) {
         f.after->setFocus();
         QTest::keyClick(f.after, Qt::Key_Tab, Qt::ShiftModifier);
     }},
    {"mouse click on the year",
     [](Form &f) {
         f.before->setFocus();
         QTest::mouseClick(f.field, Qt::LeftButton, {}, QPoint(xOfChar(f.field, 8), f.field->height() / 2));
     }},
    {"mouse click at the end",
     [](Form &f) {
         f.before->setFocus();
         QTest::mouseClick(f.field, Qt::LeftButton, {}, QPoint(f.field->width() - 30, f.field->height() / 2));
     }},
    {"click on the month, then Home",
     [](Form &f) {
         f.before->setFocus();
         QTest::mouseClick(f.field, Qt::LeftButton, {}, QPoint(xOfChar(f.field, 4), f.field->height() / 2));
         // The first click brings the focus, the second reaches a field that already has it, so
         // both kinds of click come before Home.
         QTest::mouseClick(f.field, Qt::LeftButton, {}, QPoint(xOfChar(f.field, 4), f.field->height() / 2));
         QTest::keyClick(f.field, Qt::Key_Home);
     }},
    {"click on the year, then Ctrl+A",
     [](Form &f) {
         f.before->setFocus();
         QTest::mouseClick(f.field, Qt::LeftButton, {}, QPoint(xOfChar(f.field, 8), f.field->height() / 2));
         QTest::mouseClick(f.field, Qt::LeftButton, {}, QPoint(xOfChar(f.field, 8), f.field->height() / 2));
         QTest::keyClick(f.field, Qt::Key_A, Qt::ControlModifier);
     }},
    {"focus sent by the program (a message box closing)",
     [](Form &f) {
         f.before->setFocus();
         // No key or mouse event takes part here, so the field cannot rely on a Tab or click
         // reason to get ready for typing.
         f.field->setFocus(Qt::OtherFocusReason);
     }},
    {"focus given back when the window is activated again",
     [](Form &f) {
         f.before->setFocus();
         QWidget other;
         other.show();
         other.activateWindow();
         EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
         f.field->setFocus(Qt::OtherFocusReason); // recorded while inactive
         f.window.activateWindow();
         // Waited for because the field gets its focus only with the activation, and the caller
         // checks the focus as soon as this returns.
         EXPECT_TRUE(QTest::qWaitForWindowActive(&f.window));
     }},
    {"cleared to blank with Ctrl+A and Delete",
     [](Form &f) {
         f.field->setFocus(Qt::TabFocusReason);
         QTest::keyClick(f.field, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(f.field, Qt::Key_Delete);
         // Confirms that Delete really emptied the field, otherwise the typing that follows would
         // only repeat the Ctrl+A case.
         EXPECT_TRUE(f.field->isBlank());
     }},
    {"cleared to blank, left and entered again by click",
     [](Form &f) {
         f.field->setBlank();
         f.before->setFocus();
         QTest::mouseClick(f.field, Qt::LeftButton, {}, QPoint(xOfChar(f.field, 5), f.field->height() / 2));
     }},
};

// Each entry is combined with both ways of typing, with and without slashes, and all must end in
// the same date.
TEST(DateEdit, TypedDateIsTakenWhereverTheCursorIs)
{
    for (const EntryCase &c : kEntries) {
        for (const char *typed : {"31122026", "31/12/2026"}) {
            SCOPED_TRACE(std::string(c.how) + ", typing " + typed);
            Form f;
            // The start date matters: 31 is no day of November, so the typed day fits only once
            // the month 12 has followed. A field that corrected each part at once would end on
            // another day.
            f.field->setDate(QDate(2026, 11, 30));
            c.enter(f);
            // keyClicks sends its keys straight to the widget it is given, focused or not, so an
            // entry that failed to bring the focus would go unnoticed without this check.
            ASSERT_EQ(QApplication::focusWidget(), f.field);
            QTest::keyClicks(f.field, typed);
            EXPECT_EQ(f.field->displayText(), QStringLiteral("31/12/2026"));
            EXPECT_EQ(f.field->date(), QDate(2026, 12, 31));
            EXPECT_EQ(f.field->fieldText(), QStringLiteral("31/12/2026"));
        }
    }
}

// The whole text is replaced from the keyboard, then four views of it are compared: the text
// shown, the date, the acceptance and the field text. An impossible date such as 31/11/2026 stays
// on display but yields no date.
TEST(DateEdit, WhatIsTypedIsKeptAsTypedNeverAnotherDate)
{
    struct Case {
        const char *typed;
        const char *shown;
        QDate date; // invalid: not a date
    };
    // The years 1899 and 9999 probe both ends of the range, and 29 February is tried in a common
    // year and in a leap year. In "1/2/2026" each slash closes a one-digit part, so 1 becomes 01
    // and 2 becomes 02.
    const Case cases[] = {
        {"31112026", "31/11/2026", {}}, // November has 30 days: not 30/11
        {"29022027", "29/02/2027", {}},
        {"29022028", "29/02/2028", QDate(2028, 2, 29)},
        {"02010000", "02/01/0000", {}}, // no year 0
        {"01011899", "01/01/1899", {}}, // before the field's years
        {"00122026", "00/12/2026", {}},
        {"01132026", "01/13/2026", {}},
        {"3112", "31/12/____", {}},                    // incomplete
        {"1/2/2026", "01/02/2026", QDate(2026, 2, 1)}, // a slash pads the day and month
        {"31129999", "31/12/9999", QDate(9999, 12, 31)},
        {"311220261", "31/12/2026", QDate(2026, 12, 31)},  // the field is full
        {"31a12b2026", "31/12/2026", QDate(2026, 12, 31)}, // letters are not taken
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        Form f;
        f.field->setDate(QDate(2026, 11, 30));
        QTest::keyClick(f.before, Qt::Key_Tab);
        QTest::keyClicks(f.field, c.typed);
        EXPECT_EQ(f.field->displayText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(f.field->date(), c.date);
        EXPECT_EQ(f.field->isAcceptable(), c.date.isValid());
        // Text that is no date gives a single blank here, the same as an empty field, so
        // fieldText() alone cannot tell the two apart.
        EXPECT_EQ(f.field->fieldText(),
                  c.date.isValid() ? c.date.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral(" "));
    }
}

// Blank counts as a valid entry although date() is invalid. An unfinished "31/12/____" gives the
// same date() and fieldText(), but isAcceptable() is false for it.
TEST(DateEdit, BlankFieldIsAcceptableAndCarriesASingleBlank)
{
    Form f;
    f.field->setBlank();
    EXPECT_TRUE(f.field->isBlank());
    EXPECT_TRUE(f.field->isAcceptable());
    EXPECT_FALSE(f.field->date().isValid());
    EXPECT_EQ(f.field->fieldText(), QStringLiteral(" "));
}

TEST(DateEdit, TypingContinuesAfterTheWindowWasLeftMidEntry)
{
    Form f;
    f.field->setDate(QDate(2026, 11, 30));
    QTest::keyClick(f.before, Qt::Key_Tab);
    QTest::keyClicks(f.field, "3112");
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    f.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    ASSERT_EQ(QApplication::focusWidget(), f.field);
    // The caret has to be where it was, behind 31/12. If coming back restarted the entry, these
    // digits would go over the day and month instead of filling the year.
    QTest::keyClicks(f.field, "2026");
    EXPECT_EQ(f.field->date(), QDate(2026, 12, 31));
}

TEST(DateEdit, CalendarOpensAtTheFieldsDateOrTodayAndItsChoiceIsTaken)
{
    struct Case {
        const char *name;
        QDate set;
        QDate opensAt;
    };
    const Case cases[] = {
        {"a date", QDate(2026, 11, 30), QDate(2026, 11, 30)},
        {"blank", QDate(), QDate::currentDate()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        // The null date of the second case leaves the field blank, and the calendar then falls
        // back to today.
        f.field->setDate(c.set);
        f.field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.field, Qt::Key_Down, Qt::AltModifier);
        QCalendarWidget *cal = f.field->calendar();
        // ASSERT, as the lines below dereference the pointer.
        ASSERT_NE(cal, nullptr);
        EXPECT_TRUE(cal->isVisible());
        EXPECT_EQ(cal->selectedDate(), c.opensAt);
        // The page on view is separate from the selected day in QCalendarWidget, so year and month
        // are checked as well.
        EXPECT_EQ(cal->yearShown(), c.opensAt.year());
        EXPECT_EQ(cal->monthShown(), c.opensAt.month());
        // Choosing a day with the keyboard: one day on, Enter.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        // The keys go to whichever widget has the focus, because the calendar handles them in an
        // inner view and not in the QCalendarWidget itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(cal->isVisible());
        // From 30/11/2026 one day on is 01/12/2026, so the first case also crosses into the next
        // month.
        EXPECT_EQ(f.field->date(), c.opensAt.addDays(1));
        // The field has the focus again and takes typing at once.
        ASSERT_EQ(QApplication::focusWidget(), f.field);
        // Nothing is selected or cleared beforehand: the eight digits must replace the chosen date
        // by themselves.
        QTest::keyClicks(f.field, "01012027");
        EXPECT_EQ(f.field->date(), QDate(2027, 1, 1));
    }
}

} // namespace
