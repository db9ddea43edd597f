#pragma once
// Enter moves through a window's fields like Tab. Installed once per window;
// it sees the key before the focused control does:
// - in a data grid (any QAbstractItemView, or an editor inside one) the
//   current column moves one to the right, wrapping to the first; the key
//   then goes on to the grid;
// - in a multi-line text box (QTextEdit, QPlainTextEdit) Enter is left alone;
// - anywhere else the key is swallowed and the focus moves to the next
//   control in tab order.
#include <QObject>
#include <QPointer>

class QWidget;
class QAbstractItemView;

namespace ded {

class EnterNavigation : public QObject {
    Q_OBJECT
public:
    explicit EnterNavigation(QWidget *window);

    // Moves the view's current column one to the right, wrapping to 0.
    static void nextColumn(QAbstractItemView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace ded
