/*
 * Turns the reports of a running press into an hourglass, then a window with figures and a cancel
 * button. It has no timer: progressed() does all the work when the token calls it, choosing the
 * state from the phase and from the time in m_active. Pending events are processed there too, so a
 * click reaches cancel(), which merely marks the token.
 */
#include "ProgressWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ded {

ProgressWindow::ProgressWindow(QWidget *over, std::chrono::milliseconds delay) : QDialog(over), m_delay(delay)
{
    setObjectName(QStringLiteral("TF_Progresso"));
    setWindowTitle(over ? over->windowTitle() : QString());
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowContextHelpButtonHint);

    L_Mapa = new QLabel(this);
    L_Mapa->setObjectName(QStringLiteral("L_Mapa"));
    QFont bold = L_Mapa->font();
    bold.setBold(true);
    L_Mapa->setFont(bold);
    L_Fase = new QLabel(this);
    L_Fase->setObjectName(QStringLiteral("L_Fase"));
    L_Linhas = new QLabel(this);
    L_Linhas->setObjectName(QStringLiteral("L_Linhas"));
    L_Paginas = new QLabel(this);
    L_Paginas->setObjectName(QStringLiteral("L_Paginas"));
    B_Cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    B_Cancelar->setObjectName(QStringLiteral("B_Cancelar"));
    // Dialog buttons are auto-default otherwise, and Enter on the focused button would cancel the
    // press.
    B_Cancelar->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(L_Mapa);
    layout->addWidget(L_Fase);
    layout->addWidget(L_Linhas);
    layout->addWidget(L_Paginas);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B_Cancelar);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(B_Cancelar, &QPushButton::clicked, this, [this] { cancel(); });
}

// A press may end by an exception with the hourglass still set; the override cursor is
// application-wide and would outlive this window.
ProgressWindow::~ProgressWindow()
{
    hideWindow();
    setCursorShape(std::nullopt);
}

QString ProgressWindow::phaseText(ProgressPhase phase)
{
    switch (phase) {
    case ProgressPhase::Starting:
        return QStringLiteral("Preparando...");
    case ProgressPhase::Reading:
        return QStringLiteral("Lendo os dados...");
    case ProgressPhase::Layout:
        return QStringLiteral("Montando as páginas...");
    case ProgressPhase::Writing:
        return QStringLiteral("Gravando / imprimindo...");
    case ProgressPhase::Done:
        return QString();
    }
    return QString();
}

void ProgressWindow::showFigures(const Progress &p)
{
    L_Mapa->setText(QString::fromStdString(p.caption()));
    // The request outranks the phase, so the next report does not overwrite the text that cancel()
    // wrote.
    L_Fase->setText(p.cancelRequested() ? QStringLiteral("Cancelando...") : phaseText(p.phase()));
    L_Linhas->setText(QStringLiteral("Linhas lidas: %1").arg(p.rows()));
    L_Paginas->setText(QStringLiteral("Páginas: %1").arg(p.pages()));
}

void ProgressWindow::progressed(Progress &p) noexcept
{
    // Qt's calls below may throw (std::bad_alloc); nothing may leave here.
    try {
        m_progress = &p;
        if (p.phase() == ProgressPhase::Done || p.phase() == ProgressPhase::Starting) {
            // The pages are finished (a preview may show them now), or the
            // press is between maps (a message may be shown): no hourglass,
            // no window. Both come back if the press works again.
            hideWindow();
            setCursorShape(std::nullopt);
            m_active.invalidate();
            return;
        }
        if (!m_active.isValid())
            m_active.start();
        if (!isVisible()) {
            // With a delay of 500, a report at 200 ms sets the hourglass and one at 510 ms opens
            // the window. The early return also skips processEvents, so no input reaches the other
            // windows before the modal one blocks them.
            if (m_active.elapsed() < m_delay.count()) {
                setCursorShape(Qt::WaitCursor);
                return;
            }
            showFigures(p);
            // The window's button gets an ordinary cursor.
            setCursorShape(Qt::ArrowCursor);
            show();
            raise();
        } else {
            showFigures(p);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } catch (...) {
    }
}

void ProgressWindow::cancel()
{
    if (!m_progress)
        return;
    m_progress->requestCancel();
    // Nothing enables the button again: a request cannot be withdrawn, and each PressProgress has
    // its own window.
    B_Cancelar->setEnabled(false);
    L_Fase->setText(QStringLiteral("Cancelando..."));
}

// The base method is not called, since it would hide the dialog while the work still runs.
void ProgressWindow::reject()
{
    cancel();
}

void ProgressWindow::closeEvent(QCloseEvent *event)
{
    cancel();
    event->ignore();
}

void ProgressWindow::hideWindow()
{
    if (isVisible())
        hide();
}

// Keeps at most one entry on Qt's cursor stack: a change from hourglass to arrow pops the first
// before pushing the second, and an unchanged shape does nothing, so repeated reports do not pile
// up.
void ProgressWindow::setCursorShape(std::optional<Qt::CursorShape> shape)
{
    if (shape == m_cursor)
        return;
    if (m_cursor)
        QGuiApplication::restoreOverrideCursor();
    m_cursor = shape;
    if (m_cursor)
        QGuiApplication::setOverrideCursor(*m_cursor);
}

// Members are destroyed in reverse order: the scope ends first, then the token goes, and the
// window it reports to goes last.
PressProgress::PressProgress(QWidget *over)
    : m_window(over), m_progress(&m_window, std::chrono::milliseconds(50)), m_scope(m_progress)
{
}

} // namespace ded
