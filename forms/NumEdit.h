#pragma once
// Single-line numeric entry field. Accepts only the characters of a signed
// decimal number, keeps a fixed number of decimals while typing, shows the
// value with thousands separators (and the chosen alignment) while it does
// not have the focus and plain digits while it has, and can refuse a value
// outside [minValue, maxValue] when the user leaves it.
//
// The value lives only in the text. Separators are pt-BR ("1.234,50") unless
// another locale is given with setNumberLocale().
#include <QLineEdit>
#include <QLocale>

namespace ded {

class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(bool showSeparator READ showSeparator WRITE setShowSeparator)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
public:
    explicit TNumEdit(QWidget *parent = nullptr);

    // The text parsed as a number: digits and the first decimal separator
    // are kept, everything else is skipped; a leading "-" negates. Any text
    // gives a number (empty or "-" give 0).
    double value() const;
    // Writes the value in fixed notation with decimals() places, without
    // thousands separators; selects all when focused.
    void setValue(double v);

    int decimals() const { return m_decimals; }
    void setDecimals(int decimals); // clamped to 0..20; rewrites the value

    double minValue() const { return m_minValue; }
    void setMinValue(double v) { m_minValue = v; }
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double v) { m_maxValue = v; }
    // Both bounds 0 means no range.
    bool inRange() const;

    bool showSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool on);

    // Horizontal alignment of the text (left, right or centre). Right by default.
    Qt::Alignment alignment() const { return QLineEdit::alignment(); }
    void setAlignment(Qt::Alignment a);

    const QLocale &numberLocale() const { return m_locale; }
    void setNumberLocale(const QLocale &locale);
    QChar decimalSeparator() const { return m_decimalSep; }

    // Text drawn while the field has no focus (thousands separators when
    // showSeparator() is on).
    QString displayText() const;
    // Fixed notation with decimals() places, no thousands separators.
    QString formatFixed(double v) const;
    // The parsing rule of value(), usable on any text.
    static double parseNumber(const QString &text, QChar decimalSeparator);

    // The check that runs when the field is left: in range, or else
    // outOfRange is emitted (or the system beeps when nothing is connected),
    // the text is selected and the focus is put back. Returns true when the
    // field may be left. Windows call it directly when focus events cannot
    // run (e.g. an inactive window).
    bool checkExit();

signals:
    // Emitted instead of the beep when the field is left out of range.
    void outOfRange(ded::TNumEdit *field);
    // Emitted with every system beep (a refused key, or leaving out of range
    // with nothing connected to outOfRange).
    void refused();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Applies the typing rules to one character; returns the character to
    // insert (a null QChar when it is dropped).
    QChar filterChar(QChar c);
    void refuse();
    bool allSelected() const;

    int m_decimals = 2;
    double m_minValue = 0;
    double m_maxValue = 0;
    bool m_showSeparator = true;
    bool m_refocusing = false;
    bool m_justFocusedByMouse = false;
    QLocale m_locale;
    QChar m_decimalSep;
};

} // namespace ded
