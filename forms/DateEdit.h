#pragma once
// A date typed through the mask "dd/mm/yyyy", with a calendar drop-down.
//
// The field holds what was typed, character by character: it never turns a
// typed date into another one (a day past the month's end is not moved back,
// a section is not clamped). Whether the text is a date is told by
// isAcceptable(); the window refuses to leave a field that is not.
//
// Typing: however the focus arrived (Tab, Shift+Tab, a click, the focus sent
// back by a message box, the window activated again), the whole date is
// selected and the first digit starts a new date from the day. Home, Ctrl+A
// and clicks inside a focused field work as in any masked field: digits
// overwrite from the cursor and skip the slashes. A slash typed after one
// digit of the day or month pads it with a zero ("1/2/2026" is 01/02/2026).
// Deleting the whole text leaves the field blank.
//
// The calendar (its button, Alt+Down or F4) opens at the field's date, or at
// today when the field is blank or holds no date.
#include <QDate>
#include <QLineEdit>
#include <QPointer>

class QCalendarWidget;
class QFrame;

namespace ded {

class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    // An invalid date blanks the field.
    void setDate(const QDate &date);
    void setBlank() { setDate(QDate()); }

    // The date typed, or an invalid QDate when the field is blank or its text
    // is not a date of the years 1900 to 9999.
    QDate date() const;
    QDate value() const { return date(); }
    bool isBlank() const;
    // Blank, or a whole valid date.
    bool isAcceptable() const { return isBlank() || date().isValid(); }
    // "dd/mm/yyyy" for a date, a single blank otherwise (the text the
    // window's parameters carry).
    QString fieldText() const;

    // Opens the calendar drop-down; the calendar while it exists.
    void showCalendar();
    QCalendarWidget *calendar() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void startNewEntry();
    void slashTyped();
    void calendarChosen(const QDate &date);

    // The next typed character starts a new date.
    bool m_fresh = false;
    // The focus went to another window or a popup in the middle of typing:
    // coming back keeps the cursor where it was.
    bool m_keepCursor = false;
    // The focus came with this mouse press: select all after it.
    bool m_selectOnPress = false;
    QPointer<QFrame> m_popup;
    QCalendarWidget *m_calendar = nullptr;
};

} // namespace ded
