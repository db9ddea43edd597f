/*
 * Drives the numeric field through real key, mouse and focus events and compares text, caret,
 * value and signals. Typing is table driven: each row sets up a field, sends its keys one by one
 * and checks the outcome. Further tests cover reading and writing values without any keys. The
 * focus tests use a window with a second field, because the range check and the thousands
 * separators depend on the field being left. text() is the plain editable form, while
 * displayText() is what an unfocused field shows.
 */
#include "forms/NumEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using ded::TNumEdit;

namespace {

// One typing situation: the field's text, decimals, caret (-1 = all text
// selected), what is typed, and the text, caret and beep expected after it.
struct KeyCase {
    const char *name;
    const char *text;
    int decimals;
    int caret;
    const char *typed; // '\b' stands for Backspace
    const char *expectText;
    int expectCaret; // -1: not checked
    bool expectBeep;
};

// With two decimals, 9 typed at caret 3 of "12,34" first gives "12,934", then the last digit drops
// out and "12,93" remains. A comma at caret 2 of "12345" gives "12,345", cut to "12,34", while at
// caret 3 it gives "123,45" and nothing is lost.
const KeyCase kKeyCases[] = {
    {"digits and comma", "", 2, 0, "1234,5", "1234,5", 6, false},
    {"full stop becomes the separator", "12", 2, 2, ".", "12,", 3, false},
    {"letter refused", "12", 2, 2, "a", "12", 2, true},
    {"blank refused", "12", 2, 1, " ", "12", 1, true},
    {"comma refused without decimals", "12", 0, 2, ",", "12", 2, true},
    {"full stop refused without decimals", "12", 0, 2, ".", "12", 2, true},
    {"third decimal at the end beeps", "12,34", 2, 5, "5", "12,34", 5, true},
    {"digit among full decimals pushes the last out", "12,34", 2, 3, "9", "12,93", 4, false},
    {"digit before the separator is free", "12,34", 2, 1, "9", "192,34", 2, false},
    {"backspace among full decimals deletes one", "12,34", 2, 4, "\b", "12,4", 3, false},
    {"backspace at the end", "12,34", 2, 5, "\b", "12,3", 4, false},
    {"separator cuts the surplus digits", "12345", 2, 2, ",", "12,34", 3, false},
    {"separator keeps two decimals", "12345", 2, 3, ",", "123,45", 4, false},
    {"second separator jumps after the first", "12,34", 2, 0, ",", "12,34", 3, false},
    {"minus makes positive negative, caret follows", "12,34", 2, 1, "-", "-12,34", 2, false},
    {"minus makes negative positive, caret follows", "-12,34", 2, 2, "-", "12,34", 1, false},
    {"minus on zero changes nothing", "0,00", 2, 1, "-", "0,00", 1, false},
    {"minus with all selected replaces the text", "12,34", 2, -1, "-", "-", 1, false},
    {"nothing in front of the minus sign", "-12", 2, 0, "5", "-12", 0, true},
    {"minus toggles back at position 0", "-12", 2, 0, "-", "12", 0, false},
    {"all selected: digit replaces", "12,34", 2, -1, "7", "7", 1, false},
    {"typing after minus typed into empty field", "", 2, 0, "-5", "-5", 2, false},
};

// Lets gtest print the row's name in failures instead of the raw bytes of the struct.
void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class NumEditKeys : public ::testing::TestWithParam<KeyCase> {};

} // namespace

TEST_P(NumEditKeys, Typing)
{
    const KeyCase &c = GetParam();
    TNumEdit e;
    // Set before the text, so that the text goes into a field that already has the row's decimals.
    e.setDecimals(c.decimals);
    e.setText(QString::fromUtf8(c.text));
    if (c.caret < 0)
        e.selectAll();
    else
        e.setCursorPosition(c.caret);
    // Created after the setup, so only refusals caused by the typed keys are counted.
    QSignalSpy beeps(&e, &TNumEdit::refused);
    // Goes byte by byte, so `typed` must stay plain ASCII. Backspace has no text to type and needs
    // a key event of its own.
    for (const char *p = c.typed; *p; ++p) {
        if (*p == '\b')
            QTest::keyClick(&e, Qt::Key_Backspace);
        else
            QTest::keyClicks(&e, QString(QLatin1Char(*p)));
    }
    EXPECT_EQ(e.text(), QString::fromUtf8(c.expectText));
    if (c.expectCaret >= 0)
        EXPECT_EQ(e.cursorPosition(), c.expectCaret);
    // Only whether it beeped is compared, not how often.
    EXPECT_EQ(beeps.count() > 0, c.expectBeep);
}

// gtest accepts only letters, digits and underscores in these names and wants them unique. Two
// rows whose names differ only in punctuation would therefore clash.
INSTANTIATE_TEST_SUITE_P(Table, NumEditKeys, ::testing::ValuesIn(kKeyCases), [](const auto &info) {
    std::string n;
    // The cast is needed because std::isalnum is undefined for negative char values.
    for (const char *p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST(NumEditKeysAltGr, CharactersTypedWithAltGrAreFiltered)
{
    // AltGr arrives as Ctrl+Alt with the typed text.
    const struct {
        const char *typed;
        const char *expectText;
        bool expectBeep;
    } cases[] = {{"€", "12", true}, {"a", "12", true}, {"5", "125", false}};
    for (const auto &c : cases) {
        TNumEdit e;
        e.setDecimals(0);
        e.setText(QStringLiteral("12"));
        e.setCursorPosition(2);
        QSignalSpy beeps(&e, &TNumEdit::refused);
        // The key is unknown and only the text says what was typed, so the filter has to go by the
        // text. Ctrl and Alt together must not let it pass as a shortcut.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::ControlModifier | Qt::AltModifier,
                        QString::fromUtf8(c.typed));
        QApplication::sendEvent(&e, &press);
        EXPECT_EQ(e.text(), QString::fromUtf8(c.expectText)) << c.typed;
        EXPECT_EQ(beeps.count() > 0, c.expectBeep) << c.typed;
    }
}

TEST(NumEditValue, ParsingRule)
{
    // Points and blanks are skipped and the first comma starts the decimals, later ones being
    // ignored: "1,2,3" reads as 1,23. A minus counts only in front, so "12-" is 12. Text without
    // digits gives 0.
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"1.234,56", 1234.56}, {"-12", -12}, {"12-", 12}, {"-", 0},        {"", 0},
        {"1,2,3", 1.23},       {"abc", 0},   {" 7 ", 7},  {"-0,50", -0.5}, {"+3", 3},
        {"1 000", 1000},
    };
    for (const auto &c : cases) {
        TNumEdit e;
        e.setText(QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(e.value(), c.value) << c.text;
    }
}

TEST(NumEditValue, WriteUsesFixedDecimalsWithoutSeparators)
{
    TNumEdit e;
    // No decimals have been set yet, so the two shown below are the default.
    e.setValue(1234.5);
    EXPECT_EQ(e.text(), QStringLiteral("1234,50"));
    // Changing the decimals rewrites the text at once. The half in 1234.5 goes up to 1235, where
    // rounding to even would give 1234.
    e.setDecimals(0);
    EXPECT_EQ(e.text(), QStringLiteral("1235")); // rounded to the new decimals
    e.setDecimals(3);
    // Rounds to zero at three decimals, and the sign must go with the lost digits.
    e.setValue(-0.0001);
    EXPECT_EQ(e.text(), QStringLiteral("0,000")); // never "-0,000"
}

TEST(NumEditPaint, UnfocusedTextHasThousandsSeparators)
{
    const struct {
        double value;
        int decimals;
        bool separators;
        const char *shown;
    } cases[] = {
        {1234.5, 2, true, "1.234,50"}, {1234.5, 2, false, "1234,50"}, {-1234567, 0, true, "-1.234.567"},
        {0, 3, true, "0,000"},         {999, 2, true, "999,00"},
    };
    for (const auto &c : cases) {
        TNumEdit e;
        e.setDecimals(c.decimals);
        e.setShowSeparator(c.separators);
        e.setValue(c.value);
        // The field is never shown and so has no focus, which is the state in which separators
        // appear.
        EXPECT_EQ(e.displayText(), QString::fromUtf8(c.shown)) << c.value;
    }
}

namespace {

// A window with the numeric field and a second field to move to.
struct FocusFixture : ::testing::Test {
    // Comes first because both fields are created as its children and deleted with it.
    QWidget window;
    TNumEdit *num = new TNumEdit(&window);
    QLineEdit *other = new QLineEdit(&window);

    void SetUp() override
    {
        auto *l = new QVBoxLayout(&window);
        l->addWidget(num);
        l->addWidget(other);
        window.show();
        window.activateWindow();
        // A fatal failure in SetUp makes gtest skip the test body, so the focus tests never run in
        // an inactive window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

TEST_F(FocusFixture, TypedValueShownWithSeparatorsAndPlainOnReentry)
{
    num->setFocus();
    num->selectAll();
    QTest::keyClicks(num, QStringLiteral("1234,5"));
    // Leaving the field formats what was typed: "1234,5" is filled up to two decimals and
    // displayed as 1.234,50.
    other->setFocus();
    EXPECT_DOUBLE_EQ(num->value(), 1234.5);
    EXPECT_EQ(num->displayText(), QStringLiteral("1.234,50"));
    num->setFocus();
    EXPECT_EQ(num->text(), QStringLiteral("1234,50"));
    // Everything is selected on return, so the next digit replaces the old value.
    EXPECT_EQ(num->selectedText(), num->text());
}

TEST_F(FocusFixture, OutOfRangeKeepsTheFocus)
{
    num->setMinValue(1);
    num->setMaxValue(10);
    QSignalSpy out(num, &TNumEdit::outOfRange);
    QSignalSpy finished(num, &QLineEdit::editingFinished);

    num->setFocus();
    // setValue takes a value above the maximum without complaint. The range is checked only when
    // the field is left.
    num->setValue(11);
    other->setFocus();
    EXPECT_EQ(out.count(), 1);
    EXPECT_TRUE(num->hasFocus());
    EXPECT_EQ(num->selectedText(), num->text());
    EXPECT_EQ(finished.count(), 0); // the normal exit handling did not run

    // The bounds themselves are allowed: 10 equals the maximum and the field lets go.
    num->setValue(10);
    other->setFocus();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(out.count(), 1);
}

TEST_F(FocusFixture, OutOfRangeBeepsWithoutHandlerAndZeroBoundsMeanNoRange)
{
    num->setMinValue(1);
    num->setMaxValue(10);
    // outOfRange stays unconnected in this test, since a QSignalSpy on it would itself be a
    // connection. The refusal then shows up as a beep.
    QSignalSpy beeps(num, &TNumEdit::refused);
    num->setFocus();
    num->setValue(0);
    other->setFocus();
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_TRUE(num->hasFocus());

    // With both bounds at 0 no range applies, so even -5000 may leave the field.
    num->setMinValue(0);
    num->setMaxValue(0);
    num->setValue(-5000);
    other->setFocus();
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(FocusFixture, ClickIntoFieldSelectsAll)
{
    num->setValue(42);
    other->setFocus();
    // The click that brings the focus must end with all text selected, although a click in a line
    // edit normally sets the caret and drops the selection.
    QTest::mouseClick(num, Qt::LeftButton, {}, num->rect().center());
    EXPECT_TRUE(num->hasFocus());
    EXPECT_EQ(num->selectedText(), num->text());
    // A second click inside the focused field places the caret normally.
    QTest::mouseClick(num, Qt::LeftButton, {}, num->rect().center());
    EXPECT_TRUE(num->selectedText().isEmpty());
}
