#include "forms/EnterNavigation.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace ded {

EnterNavigation::EnterNavigation(QWidget *window) : QObject(window), m_window(window)
{
    // The application filter sees key events before the focused control.
    qApp->installEventFilter(this);
}

void EnterNavigation::nextColumn(QAbstractItemView *view)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    QModelIndex cur = view->currentIndex();
    const int columns = model->columnCount(cur.parent());
    if (columns <= 0)
        return;
    const int row = cur.isValid() ? cur.row() : 0;
    if (model->rowCount(cur.parent()) <= row)
        return;
    const int col = cur.isValid() ? (cur.column() + 1) % columns : 0;
    view->setCurrentIndex(model->index(row, col, cur.parent()));
}

bool EnterNavigation::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // Only the first delivery, to the window's focused control; a key that a
    // control ignores travels on to its parents and must not be handled twice.
    if (!w || w->window() != m_window || w != m_window->focusWidget())
        return false;

    for (QWidget *p = w; p && p != m_window; p = p->parentWidget()) {
        if (auto *view = qobject_cast<QAbstractItemView *>(p)) {
            nextColumn(view);
            return false;
        }
        if (qobject_cast<QTextEdit *>(p) || qobject_cast<QPlainTextEdit *>(p))
            return false;
    }
    // focusNextChild is protected; the window's own tab chain is followed.
    QWidget *next = w->nextInFocusChain();
    while (next && next != w) {
        if (next->window() == m_window && next->isEnabled() && next->isVisibleTo(m_window) &&
            (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy())
            break;
        next = next->nextInFocusChain();
    }
    if (next && next != w)
        next->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace ded
