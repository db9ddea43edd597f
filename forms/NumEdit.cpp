/*
 * Edits a fixed-decimal number whose only store is the text of the line edit: value() parses it
 * and setValue() formats it. Keys pass through filterChar(), which may change the text or cursor
 * itself before it returns the character to insert, or null when nothing is left to do. With the
 * focus, the field shows the plain text; without it, paintEvent() draws a formatted view and
 * leaves the text alone. Leaving the field with a value out of range calls checkExit(), which
 * reports it and takes the focus back.
 */
#include "forms/NumEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

namespace ded {

namespace {

// Used as internal codes: keyPressEvent() maps the editing keys to them so that one filter handles
// keys and characters alike.
constexpr QChar kCtrlC(0x03);
constexpr QChar kCtrlV(0x16);
constexpr QChar kCtrlX(0x18);
constexpr QChar kBackspace(0x08);

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent), m_locale(QLocale::Portuguese, QLocale::Brazil)
{
    m_decimalSep = m_locale.decimalPoint().at(0);
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

void TNumEdit::setNumberLocale(const QLocale &locale)
{
    // Read before the separator changes: "1234,50" parsed with a point as separator would become
    // 123450.
    const double v = value();
    m_locale = locale;
    m_locale.setNumberOptions(QLocale::DefaultNumberOptions);
    const QString dp = m_locale.decimalPoint();
    m_decimalSep = dp.isEmpty() ? QChar('.') : dp.at(0);
    setValue(v);
}

// Skips whatever is not a digit or the first separator, so grouping marks do no harm: "1.234,50"
// with a comma as separator collects "01234.50" and gives 1234.5. The leading zero makes empty
// text parse as 0.
double TNumEdit::parseNumber(const QString &text, QChar decimalSeparator)
{
    QString collected = QStringLiteral("0");
    bool separatorSeen = false;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            collected += c;
        } else if (c == decimalSeparator && !separatorSeen) {
            collected += QLatin1Char('.');
            separatorSeen = true;
        }
    }
    double v = collected.toDouble();
    // "0" alone stays positive; "-" before anything else negates.
    if (collected != QLatin1String("0") && text.startsWith(QLatin1Char('-')))
        v = -v;
    return v;
}

double TNumEdit::value() const
{
    // A field that still shows its own name (as laid out) holds 0.
    if (!objectName().isEmpty() && text() == objectName())
        return 0;
    return parseNumber(text(), m_decimalSep);
}

QString TNumEdit::formatFixed(double v) const
{
    // Infinity and NaN have no fixed-decimal text and are shown as 0.
    if (!std::isfinite(v))
        v = 0;
    QString s = QString::number(v, 'f', m_decimals);
    // With two decimals, -0.004 prints as "-0.00"; the text parses as zero, so the sign is
    // dropped. This runs before the separator is replaced because QString::number() writes a
    // point.
    if (s.startsWith(QLatin1Char('-')) && parseNumber(s, QLatin1Char('.')) == 0)
        s.remove(0, 1); // no "-0,00"
    if (m_decimalSep != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), m_decimalSep);
    return s;
}

void TNumEdit::setValue(double v)
{
    // Digits beyond the set decimals are lost here: 1.239 with two decimals is stored as "1,24"
    // and value() then returns 1.24.
    setText(formatFixed(v));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    decimals = qBound(0, decimals, 20);
    // The text is formatted again with the new setting, so fewer decimals round the value for
    // good: 1,26 becomes 1,3 with one decimal.
    const double v = value();
    m_decimals = decimals;
    setValue(v);
}

void TNumEdit::setShowSeparator(bool on)
{
    if (on == m_showSeparator)
        return;
    m_showSeparator = on;
    update();
}

void TNumEdit::setAlignment(Qt::Alignment a)
{
    // Only the horizontal part of the argument is used; the text stays centred vertically.
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    const Qt::Alignment cur = QLineEdit::alignment() & Qt::AlignHorizontal_Mask;
    if (h == cur)
        return;
    QLineEdit::setAlignment(h | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
}

bool TNumEdit::inRange() const
{
    // Both limits at 0 mean that no range is set. Otherwise both ends are included.
    if (m_minValue == 0 && m_maxValue == 0)
        return true;
    const double v = value();
    return m_minValue <= v && v <= m_maxValue;
}

QString TNumEdit::displayText() const
{
    const double v = value();
    if (!m_showSeparator)
        return formatFixed(v);
    QLocale l = m_locale;
    l.setNumberOptions(QLocale::DefaultNumberOptions);
    // The absolute value is formatted and the sign added by hand, so it is a plain "-" in each
    // locale and is left out when the rounded number is zero.
    QString s = l.toString(std::fabs(v), 'f', m_decimals);
    if (v < 0 && parseNumber(s, m_decimalSep) != 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

// Also true for empty text, so a minus typed into an empty field is inserted like a character and
// not treated as a sign change.
bool TNumEdit::allSelected() const
{
    return selectedText().length() == text().length();
}

void TNumEdit::refuse()
{
    QApplication::beep();
    emit refused();
}

bool TNumEdit::checkExit()
{
    if (inRange())
        return true;
    // A connected listener takes over the reporting; the beep and refused() are only the fallback.
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::outOfRange)))
        emit outOfRange(this);
    else
        refuse();
    selectAll();
    if (!hasFocus() && isVisible()) {
        // The flag tells focusInEvent() to leave the rejected text as typed while the focus comes
        // back.
        m_refocusing = true;
        setFocus(Qt::OtherFocusReason);
        m_refocusing = false;
        selectAll();
    }
    return false;
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    if (!m_refocusing) {
        // Plain digits while editing.
        const QSignalBlocker block(this);
        setText(formatFixed(value()));
    }
    QLineEdit::focusInEvent(event);
    selectAll();
    m_justFocusedByMouse = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    // A popup (context menu, completer) takes the focus only for a moment.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    if (!inRange()) {
        // The normal exit handling (editingFinished, exit checks) does not run.
        checkExit();
        return;
    }
    QLineEdit::focusOutEvent(event);
    // Repaints because the unfocused view may differ from the text, for example by its grouping
    // marks.
    update();
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    // The focus-in has already happened by the time the press arrives; the
    // press would otherwise drop the selection made there.
    const bool justFocused = hasFocus() && m_justFocusedByMouse;
    QLineEdit::mousePressEvent(event);
    if (justFocused)
        selectAll();
    m_justFocusedByMouse = false;
}

QChar TNumEdit::filterChar(QChar c)
{
    // Comma and point both mean the decimal separator, whichever one the keyboard or keypad sends.
    if (c == QLatin1Char(',') || c == QLatin1Char('.'))
        c = m_decimalSep;

    const bool isDigit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const bool isSep = c == m_decimalSep;
    const bool isMinus = c == QLatin1Char('-');
    const bool isControl = c == kBackspace || c == kCtrlC || c == kCtrlV || c == kCtrlX;

    const QString txt = text();
    const int caret = cursorPosition();
    const bool sel = hasSelectedText();
    const bool all = allSelected();

    bool ok = isDigit || isSep || isMinus || isControl;
    // Nothing can be typed in front of the minus sign.
    if (ok && value() < 0 && caret == 0 && !sel && !isMinus)
        ok = false;
    if (ok && isSep && m_decimals == 0)
        ok = false;
    if (!ok) {
        refuse();
        return {};
    }

    // A minus switches the sign wherever the cursor is: "12,50" with the cursor at 2 becomes
    // "-12,50" with the cursor at 3, and a second minus undoes it. On a zero value it does
    // nothing. With everything selected it falls through and replaces the text.
    if (isMinus && !all) {
        const double v = value();
        const int oldLen = txt.length();
        QString t = txt;
        if (v > 0)
            t.prepend(QLatin1Char('-'));
        else if (v < 0)
            t.remove(0, 1);
        else
            return {};
        setText(t);
        setCursorPosition(qBound(0, caret + int(t.length()) - oldLen, int(t.length())));
        return {};
    }

    const int sepPos = txt.indexOf(m_decimalSep);
    if (isSep) {
        // A second separator only moves the cursor behind the existing one, as in "12,50", where
        // it goes to 3.
        if (sepPos >= 0 && !all) {
            setCursorPosition(sepPos + 1);
            return {};
        }
        // A separator typed inside a whole number turns the digits after it into decimals and cuts
        // the surplus: "123456" with the cursor at 2 and two decimals is cut to "1234", and the
        // insertion then gives "12,34".
        if (!all && txt.length() - caret > m_decimals) {
            setText(txt.left(caret + m_decimals));
            setCursorPosition(caret);
        }
        return c;
    }

    // Fixed decimals: a digit typed among full decimals pushes the last one
    // out; at the end it is refused. Backspace and the clipboard keys are
    // never affected.
    if (isDigit && sepPos >= 0 && caret > sepPos && !sel && txt.length() - sepPos - 1 >= m_decimals) {
        // Typing 7 at position 3 of "12,50" first shortens it to "12,5", and the insertion then
        // gives "12,75". The cursor is put back because setText() moves it to the end.
        if (caret < txt.length()) {
            setText(txt.left(txt.length() - 1));
            setCursorPosition(caret);
        } else {
            refuse();
            return {};
        }
    }
    return c;
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    const QString t = event->text();
    // Ctrl together with Alt is AltGr on Windows keyboards: it types a
    // character (e.g. "€") that goes through the filter like any other.
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier);
    QChar c;
    if (event->key() == Qt::Key_Backspace)
        c = kBackspace;
    else if (ctrl && event->key() == Qt::Key_C)
        c = kCtrlC;
    else if (ctrl && event->key() == Qt::Key_V)
        c = kCtrlV;
    else if (ctrl && event->key() == Qt::Key_X)
        c = kCtrlX;
    else if (t.length() == 1 && t.at(0).isPrint() && !ctrl)
        c = t.at(0);
    else {
        // Navigation, Delete, Enter, Esc, Tab and other shortcuts are not
        // typed characters.
        QLineEdit::keyPressEvent(event);
        return;
    }

    const QChar out = filterChar(c);
    // Accepted even when the filter refused the character, so that the key does not reach the
    // parent window.
    event->accept();
    if (out.isNull())
        return;
    if (out == kBackspace || out == kCtrlC || out == kCtrlV || out == kCtrlX) {
        // The base class carries out Backspace and the clipboard keys from the original event; the
        // codes themselves must not be inserted.
        QLineEdit::keyPressEvent(event);
        return;
    }
    // insert() replaces a selection, which is why the first digit after entering the field starts
    // a new number.
    insert(QString(out));
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    // While editing, the real text must be visible, because cursor and selection refer to its
    // positions.
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);

    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    const QMargins m = textMargins();
    r = r.marginsRemoved(m);
    r.adjust(2, 0, -2, 0); // the edit's own horizontal margin

    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const Qt::Alignment h = QLineEdit::alignment() & Qt::AlignHorizontal_Mask;
    // Keeps a number wider than the field from being drawn over the frame.
    p.setClipRect(r);
    p.drawText(r, int(h | Qt::AlignVCenter), displayText());
}

} // namespace ded
