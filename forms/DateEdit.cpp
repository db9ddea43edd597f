/*
 * Edits a date as ten masked characters and reads it back from the displayed text, so a partly
 * typed date stays visible as it is. Key, focus and mouse events share three flags that decide
 * whether the next character starts a new date, whether the cursor stays put, and whether a click
 * selects everything. The calendar popup reads the field when it opens and writes the chosen day
 * back through setDate(). After that the field is in the same state as when it has just been
 * entered.
 */
#include "forms/DateEdit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace ded {

namespace {

// Each 9 takes a digit, and an unfilled place shows as an underscore. The offsets below depend on
// this layout: day at 0, month at 3, year at 6.
const QString kMask = QStringLiteral("99/99/9999;_");
constexpr int kYearStart = 6;
constexpr int kLength = 10;
constexpr int kFirstYear = 1900;

QIcon calendarIcon()
{
    // Drawn once on the first call rather than at load time, because a QPixmap needs the
    // application object to exist.
    static const QIcon icon = [] {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(QColor(0, 0, 128));
        p.setBrush(Qt::white);
        p.drawRect(1, 3, 13, 11);
        p.fillRect(2, 4, 12, 3, QColor(0, 0, 128));
        for (int y = 8; y <= 12; y += 2)
            for (int x = 3; x <= 12; x += 3)
                p.fillRect(x, y, 2, 1, QColor(90, 90, 90));
        return QIcon(pm);
    }();
    return icon;
}

// QChar::isDigit() would also accept digits of other scripts, so the range is tested directly.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(kMask);
    QAction *drop = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("calendarButton"));
    drop->setToolTip(QStringLiteral("Calendário"));
    connect(drop, &QAction::triggered, this, &DateEdit::showCalendar);
    setDate(QDate::currentDate());
}

void DateEdit::setDate(const QDate &date)
{
    // A year above 9999 would not fit the four places of the mask.
    if (date.isValid() && date.year() >= kFirstYear && date.year() <= 9999)
        setText(date.toString(QStringLiteral("dd/MM/yyyy")));
    else
        setText(QString());
    // setText() leaves the cursor at the end; typing has to start at the day.
    setCursorPosition(0);
}

QDate DateEdit::date() const
{
    // displayText() keeps the underscores of unfilled places, so the positions stay fixed; text()
    // would drop them and shift the sections.
    const QString t = displayText();
    if (t.size() != kLength)
        return QDate();
    for (int i = 0; i < kLength; ++i)
        if (i != 2 && i != 5 && !isAsciiDigit(t.at(i)))
            return QDate();
    // QDate does the calendar check: "31/02/2026" gives an invalid date and is not moved to a day
    // in March.
    const QDate d(t.mid(kYearStart, 4).toInt(), t.mid(3, 2).toInt(), t.mid(0, 2).toInt());
    return d.isValid() && d.year() >= kFirstYear ? d : QDate();
}

// Half-typed text such as "1_/__/____" is neither blank nor a date, which is how isAcceptable()
// tells it from an empty field.
bool DateEdit::isBlank() const
{
    const QString t = displayText();
    for (QChar c : t)
        if (isAsciiDigit(c))
            return false;
    return true;
}

QString DateEdit::fieldText() const
{
    const QDate d = date();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral(" ");
}

void DateEdit::startNewEntry()
{
    setText(QString());
    setCursorPosition(0);
    m_fresh = false;
}

// A slash after one digit of the day or month pads it with a zero and goes on
// to the next section; after two digits it only goes on. A slash where the
// mask has just stepped over one, or in the year, does nothing.
void DateEdit::slashTyped()
{
    // With a selection, typing takes effect at its start, so that position counts instead of the
    // cursor.
    const int p = hasSelectedText() ? selectionStart() : cursorPosition();
    // Positions 0 to 2 belong to the day and 3 to 5 to the month; from 6 on it is the year, where
    // a slash has no effect.
    const int start = p <= 2 ? 0 : p <= 5 ? 3 : -1;
    if (start < 0)
        return;
    QString t = displayText();
    const int typed = p - start;
    if (typed == 0 || !isAsciiDigit(t.at(start)))
        return;
    // For "1_/__/____" with the cursor at 1, the digit moves to the second place and a zero takes
    // the first, giving "01/__/____" and the cursor at 3.
    if (typed == 1) {
        t[start + 1] = t.at(start);
        t[start] = QLatin1Char('0');
        setText(t);
    }
    deselect();
    setCursorPosition(start + 3);
}

void DateEdit::keyPressEvent(QKeyEvent *e)
{
    // Shift and the keypad flag are ignored, so keypad digits and layouts that need Shift for
    // digits count as plain typing.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if ((e->key() == Qt::Key_Down && mods == Qt::AltModifier) || (e->key() == Qt::Key_F4 && mods == Qt::NoModifier)) {
        showCalendar();
        e->accept();
        return;
    }
    const QString t = e->text();
    const bool typing =
        mods == Qt::NoModifier && t.size() == 1 && (isAsciiDigit(t.at(0)) || t.at(0) == QLatin1Char('/'));
    if (typing) {
        const bool wholeSelected = hasSelectedText() && selectionStart() == 0 && selectionLength() >= kLength;
        // Clearing first stops the remaining digits of the old date from mixing with the new one,
        // as the mask only overwrites place by place.
        if (m_fresh || wholeSelected)
            startNewEntry();
        m_fresh = false;
        if (t.at(0) == QLatin1Char('/')) {
            slashTyped();
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Any other key that moves the cursor or edits ends the fresh state.
    if (e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab && e->key() != Qt::Key_Shift &&
        e->key() != Qt::Key_Control && e->key() != Qt::Key_Alt)
        m_fresh = false;
    QLineEdit::keyPressEvent(e);
}

void DateEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    const bool back = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
    // Coming back from another window or a popup in the middle of typing must not select the text,
    // or the next digit would wipe the half-typed date.
    if (back && m_keepCursor) {
        m_keepCursor = false;
        return;
    }
    m_keepCursor = false;
    selectAll();
    m_fresh = true;
    // A mouse press follows this focus change and would drop the selection, so mousePressEvent()
    // has to restore it.
    m_selectOnPress = e->reason() == Qt::MouseFocusReason;
}

void DateEdit::focusOutEvent(QFocusEvent *e)
{
    const bool away = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
    // Typing had begun: the clerk comes back to the same place.
    m_keepCursor = away && !m_fresh;
    m_selectOnPress = false;
    QLineEdit::focusOutEvent(e);
}

void DateEdit::mousePressEvent(QMouseEvent *e)
{
    // The base class goes first because it places the cursor and clears the selection.
    QLineEdit::mousePressEvent(e);
    if (m_selectOnPress) {
        // The press that brought the focus placed the cursor; the first click
        // selects the whole date as Tab does.
        m_selectOnPress = false;
        selectAll();
        m_fresh = true;
    } else {
        m_fresh = false;
    }
}

void DateEdit::showCalendar()
{
    // Built on first use and then reused; until then calendar() returns null.
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("calendarPopup"));
        m_popup->setFrameShape(QFrame::Box);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(1, 1, 1, 1);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        m_calendar->setGridVisible(true);
        layout->addWidget(m_calendar);
        // The clicked signal covers the mouse, activated the Enter key.
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::calendarChosen);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::calendarChosen);
    }
    const QDate d = date();
    const QDate shown = d.isValid() ? d : QDate::currentDate();
    m_calendar->setSelectedDate(shown);
    // A reused calendar may still show a month the user paged to earlier; this brings back the
    // month of the date.
    m_calendar->setCurrentPage(shown.year(), shown.month());
    // The size must be settled before the position is worked out from it.
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen()) {
        const QRect avail = s->availableGeometry();
        // Without room below, the popup goes above the field: with the screen bottom at 1079, a
        // field from 1000 to 1022 and a popup 200 high, 1222 is too low and the top becomes 800.
        if (at.y() + m_popup->height() > avail.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // The inner qMax keeps the upper bound from falling below the lower one when the popup is
        // wider than the screen.
        at.setX(qBound(avail.left(), at.x(), qMax(avail.left(), avail.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

QCalendarWidget *DateEdit::calendar() const
{
    return m_calendar;
}

void DateEdit::calendarChosen(const QDate &date)
{
    setDate(date);
    if (m_popup)
        m_popup->hide();
    // Cleared before the focus returns so that focusInEvent() does not keep the old cursor.
    // Selection and fresh state are set again below because setFocus() sends no event if the field
    // already has the focus.
    m_keepCursor = false;
    setFocus(Qt::OtherFocusReason);
    selectAll();
    m_fresh = true;
}

} // namespace ded
