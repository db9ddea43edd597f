#pragma once
// Small widgets of the SIGSIF report window: the date field that can be blank,
// the flat lookup button with its picture and the bold navy description label.
#include <QDateEdit>
#include <QLabel>
#include <QToolButton>

namespace ded::report {

// A date field showing "dd/mm/yyyy", with a calendar drop-down. It can also be
// blank: its text is then a single blank and value() is invalid. Deleting the
// whole text (Delete or Backspace with everything selected) blanks it.
// Tab and Shift+Tab leave the field in one press, as in every other field
// (a plain QDateEdit walks its day, month and year sections first, and keeps
// the focus when blank); the arrow keys still move within the date.
class DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    bool isBlank() const { return date() == minimumDate(); }
    void setBlank() { setDate(minimumDate()); }
    // The date, or an invalid QDate when blank.
    QDate value() const { return isBlank() ? QDate() : date(); }
    // The field's text as the user sees it: "dd/mm/yyyy", or " " when blank.
    QString fieldText() const;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};

// The picture of the lookup buttons (a magnifying glass), drawn once.
QIcon lookupIcon();

// Flat, small, not in the tab order, with the lookup picture.
QToolButton *makeLookupButton(QWidget *parent, const QString &name);

// Bold navy text, as the code fields' descriptions.
QLabel *makeDescriptionLabel(QWidget *parent, const QString &name, const QString &text);

} // namespace ded::report
