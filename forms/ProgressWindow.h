#pragma once
// The progress of a press in the windows. A press that has not finished
// after half a second shows a small application-modal window over the report
// window: the map's caption, the phase with its figures (rows read, pages
// laid out) and "Cancelar".
//
// Everything runs on the user-interface thread. The layers below the press
// call the token's listener from their hooks (the statement's progress
// handler or the wait for the server, the rows, the pages); while the window
// is shown the listener processes the pending events, so the window paints
// and its button works, while the other windows get no input (the window is
// modal). The button only asks for the cancel: the press ends by Cancelled
// thrown from the next hook, never from inside event dispatch.
//
// While the press works (a statement, the layout, the file or print job) and
// the window is not shown, the cursor is the hourglass; between maps (where
// the driver may show a message) and once the pages are finished (the
// preview shows them) the cursor is the ordinary one.
//
// PressProgress bundles what one press needs: the token made current on this
// thread and the window.
#include "core/Progress.h"
#include "forms/Guard.h"

#include <QDialog>
#include <QElapsedTimer>
#include <chrono>
#include <optional>

class QLabel;
class QPushButton;

namespace ded {

class ProgressWindow : public QDialog, public ProgressListener {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget *over, std::chrono::milliseconds delay = std::chrono::milliseconds(500));
    ~ProgressWindow() override;

    void progressed(Progress &progress) noexcept override;

    QLabel *L_Mapa = nullptr;
    QLabel *L_Fase = nullptr;
    QLabel *L_Linhas = nullptr;
    QLabel *L_Paginas = nullptr;
    QPushButton *B_Cancelar = nullptr;

    // The phase as the window writes it.
    static QString phaseText(ProgressPhase phase);

protected:
    void reject() override; // Esc and the title bar's close button cancel too
    void closeEvent(QCloseEvent *event) override;

private:
    void cancel();
    void showFigures(const Progress &progress);
    void hideWindow();

    std::chrono::milliseconds m_delay;
    QElapsedTimer m_active; // since the press's work (re)started
    Progress *m_progress = nullptr;
    std::optional<Qt::CursorShape> m_cursor; // the override cursor this window set
    void setCursorShape(std::optional<Qt::CursorShape> shape);
};

// One press of a window: a token current on this thread for the press and
// its progress window.
class PressProgress {
public:
    explicit PressProgress(QWidget *over);
    Progress &progress() { return m_progress; }
    ProgressWindow &window() { return m_window; }

private:
    ProgressWindow m_window;
    Progress m_progress;
    ProgressScope m_scope;
};

} // namespace ded
