#pragma once
// Base window of the report windows: a white tool bar with "Visualiza",
// "Imprime" and "Sair"; parameter controls go below it (y >= 37, placed on
// the window itself).
//
// A descendant overrides B_VisualizaClick / B_ImprimeClick. The base calls
// them through a wrapper that
//   1. leaves the focused control first, so that its exit check runs; when
//      that check refuses (throws, or keeps the focus) the handler is not
//      called;
//   2. refuses a second click while a report action is running
//      (BotaoClicado), silently;
//   3. passes the clicked button as sender and clears BotaoClicado on every
//      path. Errors other than SilentAbort go to ded::handleError.
//
// Exit checks: registerExitCheck(field, fn) runs fn whenever the field loses
// the focus. fn signals a refusal by throwing (normally ded::abortSilently()
// after showing its message; other exceptions are also shown through
// ded::handleError). A refused field gets the focus back, unless the check
// itself moved the focus to another control before refusing. TNumEdit's range
// check is honoured the same way.
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <functional>

class QToolButton;
class QFrame;
class QPrinter;

namespace ded {

namespace engine {
class Report;
}

class EnterNavigation;

class TF_Print_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget *parent = nullptr);
    ~TF_Print_Form5() override;

    // Components.
    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QWidget *ToolBar1 = nullptr;
    QToolButton *B_Visualiza = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *B_Exportar = nullptr; // hidden; a descendant that shows it connects it
    QToolButton *B_Envia = nullptr;    // hidden; a descendant that shows it connects it
    QToolButton *B_Sair = nullptr;
    QFrame *ToolButton1 = nullptr; // divider after B_Sair
    QFrame *Bevel_Panel = nullptr;

    // True only while a report action started by B_Visualiza / B_Imprime runs.
    bool BotaoClicado = false;

    // Report handlers; empty in the base. sender is the clicked button (one
    // handler may serve both buttons and tell them apart by sender).
    virtual void B_VisualizaClick(QObject *sender);
    virtual void B_ImprimeClick(QObject *sender);
    // Runs each time the window is shown (not on spontaneous re-shows);
    // empty in the base.
    virtual void FormShow();

    void B_SairClick();
    void ToolButton6Click() { B_SairClick(); }
    // Printer choice and page range; returns false when cancelled.
    bool B_ConfiguraClick();
    QPrinter *printer();

    // Shows the report in a preview window (modal); the window is released
    // afterwards, also when showing fails (the error goes on to the caller).
    void Preview(QObject *sender, engine::Report &report);

    // Runs the wrapper of B_Visualiza / B_Imprime as a click would.
    void clickVisualiza();
    void clickImprime();

    // Exit check of a field (see above). Replaces any earlier check.
    void registerExitCheck(QWidget *field, std::function<void()> check);

    // Leaves the focused control so that its exit check runs. Returns false
    // when the check refused (the control keeps the focus).
    bool leaveActiveControl();

    // Re-applies the captions and hints of the active language. Descendants
    // that translate their own controls override it and call the base.
    virtual void retranslate();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runWrapped(QToolButton *button, void (TF_Print_Form5::*handler)(QObject *));
    bool runExitCheck(QWidget *field);

    QHash<QWidget *, std::function<void()>> m_exitChecks;
    QPointer<QWidget> m_refusedField;
    bool m_inExitCheck = false;
    QPrinter *m_printer = nullptr;
    EnterNavigation *m_enter = nullptr;
};

// The white tool-bar strip every base window carries: the panel, its top
// margin, the bar that holds the buttons and the line under it.
struct ToolBarStrip {
    QWidget *panel;
    QWidget *top;
    QWidget *bar;
    QFrame *bevel;
};
ToolBarStrip makeToolBarStrip(QWidget *window);
void layoutToolBarStrip(const ToolBarStrip &strip, int width);

// Builds a flat tool-bar button (65 x 26, bold navy text) at x on bar.
QToolButton *makeToolButton(QWidget *bar, const QString &name, int x, const QString &caption, const QString &hint);

} // namespace ded
