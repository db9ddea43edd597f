/*
 * Builds the lookup button and description label for a caller-supplied Qt parent, which then owns
 * them; the buttons all share one icon, painted in code.
 */
#include "WindowWidgets.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace ded::report {

QIcon lookupIcon()
{
    // Painted on the first call, which must come after the application object exists, because
    // QPixmap needs it.
    static const QIcon icon = [] {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 128), 1.6));
        p.setBrush(QColor(200, 225, 255));
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(QPen(QColor(90, 60, 20), 2.6, Qt::SolidLine, Qt::RoundCap));
        // The lens edge lies near (9.2, 9.2) on the diagonal, so the round cap, 1.3 in radius,
        // closes the gap from (10, 10).
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
        return QIcon(pm);
    }();
    return icon;
}

QToolButton *makeLookupButton(QWidget *parent, const QString &name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIcon(lookupIcon());
    b->setIconSize(QSize(14, 14));
    // A click leaves keyboard focus in the field being edited.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(22, 22);
    return b;
}

QLabel *makeDescriptionLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0, 0, 128));
    l->setPalette(p);
    return l;
}

} // namespace ded::report
