#pragma once
// Preview window: shows a generated report page by page in the engine's
// viewer, with printing, paging, zoom and a status line. Created for one
// report, shown modally by Execute(), released by the caller.
#include "engine/Viewer.h"
#include "forms/NumEdit.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QToolButton;
class QFrame;

namespace ded {

class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    // Attaches the report to the viewer and shows the window modally; returns
    // when it closes. The pages are generated once per showing, when the page
    // field is first entered (it is first in tab order).
    void Execute(engine::Report &report);

    // Shows the "Exportar" button and menu entry, which run `handler` (the
    // report on screen written to a file). Without a handler they stay hidden.
    void setExportHandler(std::function<void()> handler);

    // Makes Report::print() with the Screen device open a preview window.
    static void installAsScreenDevice();

    // Components, by their names.
    engine::Viewer *ppViewer1 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *L_Status = nullptr;
    QFrame *ToolBar1 = nullptr;
    QToolButton *B_Imprime = nullptr;
    QFrame *ToolButton7 = nullptr;
    QToolButton *B_Sair = nullptr;
    QToolButton *B_Exportar = nullptr; // hidden without an export handler
    QFrame *Panel4 = nullptr;
    QFrame *Panel2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    TNumEdit *NumEdit1 = nullptr;
    QLabel *Label2 = nullptr;
    QFrame *Panel3 = nullptr;
    QLabel *Label3 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *Irparapgina1 = nullptr;
    QAction *Zoom1 = nullptr;
    QAction *Sair1 = nullptr;
    QAction *Exportar1 = nullptr; // Ctrl+E, with B_Exportar
    QComboBox *AdrockComboBox1 = nullptr;

    // The report has been sent through to the viewer since the window was shown.
    bool Executed = false;

    // Handlers (public so that the driver and tests can reach them).
    void AdrockComboBox1Change(); // zoom from the list's text
    void NumEdit1Enter();         // first entry generates the pages
    void NumEdit1Exit();          // goes to the typed page
    // Key-down of the page field; returns true when the key was handled.
    bool NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void SpeedButton1Click() { B_ImprimeClick(); }
    void SpeedButton2Click() { B_SairClick(); }
    void B_ImprimeClick();
    void B_SairClick();
    void B_ExportarClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    QFrame *buildToolBar();
    void buildPagingPanel();
    void buildZoomPanel();
    engine::Viewer *buildViewer();
    QFrame *buildStatusLine();
    void buildPopupMenu();
    void connectHandlers();
    std::function<void()> m_exportHandler;
};

} // namespace ded
