/*
 * Builds the modal preview window in code and ties its toolbar, popup menu, page field and zoom
 * list to an engine viewer. Execute hands over the report and blocks in exec(); showEvent then
 * clears Executed and queues a focus move to the page field, whose first entry has the viewer
 * generate the pages. After that eventFilter turns the field's keys and focus changes into
 * scrolling and paging, while the viewer's signals write the page number and status text back.
 * Executed is the state shared by these steps and keeps generation to once per showing. The
 * handlers for buttons, zoom and page field run through guarded, whose false result showEvent
 * takes as failure.
 */
#include "Preview.h"

#include "core/Progress.h"

#include "forms/Guard.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace ded {

namespace {
// The first three entries are used by index in AdrockComboBox1Change, so their order matters; the
// percentages are compared there as literal texts and must be changed in both places. The accented
// texts are UTF-8 and need fromUtf8.
const char *const kZoomEntries[] = {
    "Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%", "100%", "150%"};

// The button takes no focus, so a click leaves the page field focused: no FocusOut arrives, and a
// number typed but not confirmed is not visited before the button acts. An "&" in the text makes
// an Alt mnemonic.
QToolButton *speedButton(QWidget *parent, const QString &name, const QString &text, const QString &hint, QRect geometry)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(geometry);
    return b;
}

QFrame *panel(QWidget *parent, const QString &name, QRect geometry, bool sunken)
{
    auto *p = new QFrame(parent);
    p->setObjectName(name);
    p->setGeometry(geometry);
    if (sunken)
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return p;
}
} // namespace

TF_Preview::TF_Preview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    resize(979, 692);
    // The size set above is what the window returns to when it is no longer maximized.
    setWindowState(windowState() | Qt::WindowMaximized);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    buildUi();
}

TF_Preview::~TF_Preview() = default;

// The order matters: buildPopupMenu and connectHandlers use ppViewer1, and connectHandlers also
// uses the buttons, the page field, the zoom list and the menu actions, so the three panes must be
// built first.
void TF_Preview::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolBar());
    auto *edge = new QFrame(this);
    edge->setFrameShape(QFrame::HLine);
    edge->setFrameShadow(QFrame::Sunken);
    layout->addWidget(edge);
    layout->addWidget(buildViewer(), 1);
    layout->addWidget(buildStatusLine());
    buildPopupMenu();
    connectHandlers();
    // Tab order: the page field first.
    setTabOrder(NumEdit1, AdrockComboBox1);
}

// Close and print buttons, then the paging and zoom panels.
QFrame *TF_Preview::buildToolBar()
{
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    ToolBar1->setFrameShape(QFrame::NoFrame);
    B_Sair = speedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                         QRect(0, 2, 65, 50));
    B_Imprime = speedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                            QStringLiteral("Imprimir o relatório"), QRect(65, 2, 65, 50));
    B_Exportar = speedButton(ToolBar1, QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"),
                             QStringLiteral("Exportar o relatório para PDF, planilha ou CSV"), QRect(130, 2, 65, 50));
    // The hidden button covers x 130 to 195, where the divider (133) and Panel4 (138) stand for
    // now; setExportHandler moves those two right by 65 when it shows the button.
    B_Exportar->hide();
    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setGeometry(130 + 3, 6, 2, 42);
    ToolButton7->setFrameShape(QFrame::VLine);
    ToolButton7->setFrameShadow(QFrame::Sunken);
    Panel4 = panel(ToolBar1, QStringLiteral("Panel4"), QRect(138, 2, 543, 50), false);
    buildPagingPanel();
    buildZoomPanel();
    return ToolBar1;
}

// "Paginação": first, previous, the page field, next, last.
void TF_Preview::buildPagingPanel()
{
    Panel2 = panel(Panel4, QStringLiteral("Panel2"), QRect(0, 0, 155, 49), true);
    Label2 = new QLabel(QStringLiteral("Paginação"), Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: navy"));
    Label2->setGeometry(7, 2, 140, 14);
    Label2->setAlignment(Qt::AlignHCenter);
    SpeedButton3 = speedButton(Panel2, QStringLiteral("SpeedButton3"), QStringLiteral("|<"),
                               QStringLiteral("Primeira página"), QRect(7, 19, 25, 25));
    SpeedButton4 = speedButton(Panel2, QStringLiteral("SpeedButton4"), QStringLiteral("<"),
                               QStringLiteral("Página anterior"), QRect(34, 19, 25, 25));
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setGeometry(61, 20, 34, 24);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setAlignment(Qt::AlignHCenter);
    // Set before connectHandlers runs, so the field shows page 1 until the viewer first reports a
    // page.
    NumEdit1->setValue(1);
    QFont nf = NumEdit1->font();
    nf.setBold(true);
    nf.setPointSize(10);
    NumEdit1->setFont(nf);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    // Installed after the setters because calls such as setFont and setToolTip send events to the
    // field at once, and eventFilter dereferences AdrockComboBox1, which does not exist until
    // buildZoomPanel has run.
    NumEdit1->installEventFilter(this);
    SpeedButton5 = speedButton(Panel2, QStringLiteral("SpeedButton5"), QStringLiteral(">"),
                               QStringLiteral("Próxima página"), QRect(98, 19, 25, 25));
    SpeedButton6 = speedButton(Panel2, QStringLiteral("SpeedButton6"), QStringLiteral(">|"),
                               QStringLiteral("Última página"), QRect(125, 19, 25, 25));
}

void TF_Preview::buildZoomPanel()
{
    // Panel2 is 155 wide, so x = 158 leaves a gap of 3 between the two panels.
    Panel3 = panel(Panel4, QStringLiteral("Panel3"), QRect(158, 0, 138, 49), true);
    Label3 = new QLabel(QStringLiteral("Zoom"), Panel3);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: navy"));
    Label3->setGeometry(7, 2, 124, 14);
    Label3->setAlignment(Qt::AlignHCenter);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setGeometry(7, 20, 124, 22);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    for (const char *e : kZoomEntries)
        AdrockComboBox1->addItem(QString::fromUtf8(e));
    // Esc on the open list closes the list only (see eventFilter).
    AdrockComboBox1->view()->installEventFilter(this);
}

engine::Viewer *TF_Preview::buildViewer()
{
    ppViewer1 = new engine::Viewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setDeadSpace(30);
    ppViewer1->viewport()->setBackgroundRole(QPalette::Dark);
    ppViewer1->pageColor = palette().color(QPalette::Base);
    // Matches entry 0 of the zoom list, the one showEvent selects.
    ppViewer1->setZoomSetting(engine::Viewer::ZoomSetting::PageWidth);
    Label1 = new QLabel(QStringLiteral("Label1"), ppViewer1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->hide();
    return ppViewer1;
}

QFrame *TF_Preview::buildStatusLine()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont sf = L_Status->font();
    sf.setBold(true);
    sf.setPointSize(8);
    L_Status->setFont(sf);
    L_Status->setStyleSheet(QStringLiteral("color: black"));
    L_Status->setGeometry(11, 0, 900, 15);
    return Panel1;
}

// The popup menu; its actions also belong to the window so that their
// shortcuts work without the menu.
void TF_Preview::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each action is owned by the menu and also added to the window. The second addAction makes
    // the shortcut work while the menu is closed, and puts the action in actions(), which
    // eventFilter searches when a key is pressed in the page field.
    auto action = [this](const char *name, const QString &text, const QKeySequence &shortcut) {
        QAction *a = PopupMenu1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    Imprime1 = action("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator();
    Irparapgina1 = action("Irparapgina1", QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = action("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator();
    Sair1 = action("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    Exportar1 = action("Exportar1", QStringLiteral("Exportar ..."), QKeySequence(Qt::CTRL | Qt::Key_E));
    // Only the menu drops the action; the window keeps it and its shortcut. With it out, the menu
    // holds Imprime1, separator, Irparapgina1, Zoom1, separator, Sair1, so index 1 is the first
    // separator and inserting before it puts the entry right after Imprime1.
    PopupMenu1->removeAction(Exportar1);
    PopupMenu1->insertAction(PopupMenu1->actions().at(1), Exportar1); // after "Imprime"
    Exportar1->setVisible(false);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(mapToGlobal(p)); });
    ppViewer1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ppViewer1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(ppViewer1->mapToGlobal(p)); });
}

void TF_Preview::connectHandlers()
{
    // The print and close entries click their buttons, so menu, shortcut and toolbar share one
    // guarded path.
    connect(Imprime1, &QAction::triggered, this, [this] { B_Imprime->click(); });
    connect(Sair1, &QAction::triggered, this, [this] { B_Sair->click(); });
    connect(Irparapgina1, &QAction::triggered, this, [this] { NumEdit1->setFocus(Qt::ShortcutFocusReason); });
    connect(Zoom1, &QAction::triggered, this, [this] { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });

    connect(B_Imprime, &QToolButton::clicked, this, [this] { guarded([this] { B_ImprimeClick(); }); });
    connect(B_Sair, &QToolButton::clicked, this, [this] { guarded([this] { B_SairClick(); }); });
    connect(B_Exportar, &QToolButton::clicked, this, [this] { guarded([this] { B_ExportarClick(); }); });
    // click() also works on a hidden button, so the handler is tested here first.
    connect(Exportar1, &QAction::triggered, this, [this] {
        if (m_exportHandler)
            B_Exportar->click();
    });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { guarded([this] { ppViewer1->firstPage(); }); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { guarded([this] { ppViewer1->priorPage(); }); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { guarded([this] { ppViewer1->nextPage(); }); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { guarded([this] { ppViewer1->lastPage(); }); });
    // activated comes only from a choice by the user, so setting the index in code does not change
    // the zoom.
    connect(AdrockComboBox1, qOverload<int>(&QComboBox::activated), this,
            [this](int) { guarded([this] { AdrockComboBox1Change(); }); });
    // setValue only rewrites the field's text and does not call gotoPage, so the page number does
    // not travel back to the viewer.
    connect(ppViewer1, &engine::Viewer::pageChanged, this, [this](int page) { NumEdit1->setValue(page); });
    connect(ppViewer1, &engine::Viewer::statusChanged, this, [this](const QString &s) { L_Status->setText(s); });
}

// The viewer gets a pointer, so the report must stay alive until exec() returns. Nothing is
// generated here: that waits for showEvent and the running event loop.
void TF_Preview::Execute(engine::Report &report)
{
    ppViewer1->setReport(&report);
    exec();
}

// May be called again at any time; an empty function hides the button and menu entry. Positions
// are computed from fixed origins, not from the current ones, so repeated calls do not add up: the
// divider stands at 133 or 198, Panel4 at 138 or 203.
void TF_Preview::setExportHandler(std::function<void()> handler)
{
    m_exportHandler = std::move(handler);
    const bool on = bool(m_exportHandler);
    B_Exportar->setVisible(on);
    Exportar1->setVisible(on);
    // The divider and the paging and zoom panels make room for the button.
    const int shift = on ? 65 : 0;
    ToolButton7->move(130 + 3 + shift, ToolButton7->y());
    Panel4->move(138 + shift, Panel4->y());
}

void TF_Preview::B_ExportarClick()
{
    if (m_exportHandler)
        m_exportHandler();
}

// The window lives on the stack of the handler, so printing to the screen returns only after the
// user closes it. No export handler is set, so export stays hidden in windows opened this way.
void TF_Preview::installAsScreenDevice()
{
    engine::Report::setScreenHandler([](engine::Report &r) {
        TF_Preview preview;
        preview.Execute(r);
    });
}

void TF_Preview::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Executed = false;
    {
        const QSignalBlocker block(AdrockComboBox1);
        AdrockComboBox1->setCurrentIndex(0);
    }
    // The page field is first in tab order: entering it generates the pages.
    QTimer::singleShot(0, this, [this] {
        // The focus change reaches NumEdit1Enter through eventFilter. The direct call below covers
        // a window that receives no FocusIn, for instance an inactive one; Executed makes
        // whichever call comes second return at once.
        NumEdit1->setFocus(Qt::TabFocusReason);
        // Pages that cannot be generated (their error reported) leave
        // nothing to show: the window closes instead of staying empty.
        if (!guarded([this] { NumEdit1Enter(); }))
            reject();
    });
}

// The choice is made by the entry's text, not its index; "Tamanho Normal" and "100%" both give
// 100, and a text that matches nothing leaves the zoom as it is.
void TF_Preview::AdrockComboBox1Change()
{
    const QString text = AdrockComboBox1->currentText();
    const auto setPercent = [this](int p) { ppViewer1->setZoomPercentage(p); };
    if (text == QString::fromUtf8(kZoomEntries[0]))
        ppViewer1->setZoomSetting(engine::Viewer::ZoomSetting::PageWidth);
    else if (text == QString::fromUtf8(kZoomEntries[1]))
        ppViewer1->setZoomSetting(engine::Viewer::ZoomSetting::WholePage);
    else if (text == QString::fromUtf8(kZoomEntries[2]))
        setPercent(100);
    else if (text == QLatin1String("10%"))
        setPercent(10);
    else if (text == QLatin1String("25%"))
        setPercent(25);
    else if (text == QLatin1String("50%"))
        setPercent(50);
    else if (text == QLatin1String("75%"))
        setPercent(75);
    else if (text == QLatin1String("100%"))
        setPercent(100);
    else if (text == QLatin1String("150%"))
        setPercent(150);
    // Back in the page field, the arrow, Home, End and page keys move the preview again instead of
    // the list.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::NumEdit1Enter()
{
    if (Executed)
        return;
    // Set before the pages are made, so a FocusIn arriving during generation cannot start a second
    // run. It stays set after an exception too; only showEvent clears it.
    Executed = true;
    try {
        ppViewer1->printToDevices();
    } catch (const Cancelled &) {
        // The press was cancelled while the pages were made: no preview.
        reject();
        // Rethrown so that guarded, and through it the caller, also learns that no pages were
        // made.
        throw;
    }
}

// Runs on Enter and whenever the field loses focus. Thousands separators are skipped when the text
// is parsed, so "1.234" goes to page 1234; an empty field reads as 0, and the number is passed to
// gotoPage as it is.
void TF_Preview::NumEdit1Exit()
{
    const int page = int(std::lround(NumEdit1->value()));
    ppViewer1->gotoPage(page);
}

// Keys handled here never reach the field, so the arrows scroll the page instead of moving the
// text cursor, whatever modifiers are held. Digits and editing keys return false and are typed as
// usual.
bool TF_Preview::NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    QScrollBar *v = ppViewer1->verticalScrollBar();
    QScrollBar *h = ppViewer1->horizontalScrollBar();
    // True for Ctrl without Shift, Alt or Meta. The keypad flag is not in the mask, so Ctrl+Home
    // on the keypad counts too, while Ctrl+Shift+Home only scrolls to the top.
    const bool ctrl = (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) ==
                      Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit();
        return true;
    case Qt::Key_PageUp:
        // The scroll bar clamps what it is given: with a single step of 20, a press at 150 asks
        // for -50 and stops at 0, and the next press turns to the bottom of the previous page. On
        // page 1 at the top the key does nothing but still counts as handled.
        if (v->value() != 0) {
            v->setValue(v->value() - 10 * v->singleStep());
        } else if (ppViewer1->absolutePageNo() > 1) {
            ppViewer1->priorPage();
            v->setValue(v->maximum());
        }
        return true;
    case Qt::Key_PageDown:
        // Mirror of PageUp: with a maximum of 500 and a step of 20, a press at 400 asks for 600
        // and stops at 500, and the next goes to the top of the following page. A page that fits
        // the window has maximum 0, so each press turns a page until the last.
        if (v->value() < v->maximum()) {
            v->setValue(v->value() + 10 * v->singleStep());
        } else if (ppViewer1->absolutePageNo() < ppViewer1->pageCount()) {
            ppViewer1->nextPage();
            v->setValue(0);
        }
        return true;
    case Qt::Key_End:
        if (ctrl)
            ppViewer1->lastPage();
        else
            v->setValue(v->maximum());
        return true;
    case Qt::Key_Home:
        if (ctrl)
            ppViewer1->firstPage();
        else
            v->setValue(0);
        return true;
    case Qt::Key_Left:
        h->setValue(h->value() - h->singleStep());
        return true;
    case Qt::Key_Right:
        h->setValue(h->value() + h->singleStep());
        return true;
    case Qt::Key_Up:
        v->setValue(v->value() - v->singleStep());
        return true;
    case Qt::Key_Down:
        v->setValue(v->value() + v->singleStep());
        return true;
    default:
        return false;
    }
}

void TF_Preview::B_ImprimeClick()
{
    ppViewer1->print();
}

// Closing ends the exec() in Execute, which then returns to its caller.
void TF_Preview::B_SairClick()
{
    close();
}

// Watches the page field and the open zoom list. Returning true keeps the event from the widget; a
// break lets the widget handle it as well.
bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == AdrockComboBox1->view() && AdrockComboBox1->view()->isVisible() &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Escape && ke->modifiers() == Qt::NoModifier) {
            // The window's Esc ("Sair") must not see it: the key is the
            // list's, and it ends with the list closed.
            ke->accept();
            // Esc arrives twice. Accepting the ShortcutOverride makes Qt send the key on as a
            // normal KeyPress instead of firing the window shortcut, and that second event closes
            // the list. Hiding it on the first would make the visibility test above fail for the
            // second.
            if (event->type() == QEvent::KeyPress)
                AdrockComboBox1->hidePopup();
            return true;
        }
    }
    if (watched == NumEdit1) {
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // The menu's shortcuts win over the field's own editing keys
            // (Ctrl+Z is Zoom here, not undo).
            auto *ke = static_cast<QKeyEvent *>(event);
            // Returning true without accepting the event keeps it from the field and leaves Qt
            // free to fire the shortcut. Ctrl+Z matches Zoom1 and stops here; Ctrl+C matches no
            // action and stays with the field.
            const QKeySequence pressed(ke->keyCombination());
            for (QAction *a : actions())
                if (a->isEnabled() && a->shortcut().matches(pressed) == QKeySequence::ExactMatch)
                    return true;
            break;
        }
        // Both focus cases break, so the field's own focus handling still runs after the
        // preview's. FocusOut also comes when a popup opens or the window is deactivated, so the
        // typed page is visited then too.
        case QEvent::FocusIn:
            guarded([this] { NumEdit1Enter(); });
            break;
        case QEvent::FocusOut:
            guarded([this] { NumEdit1Exit(); });
            break;
        case QEvent::KeyPress: {
            auto *ke = static_cast<QKeyEvent *>(event);
            bool handled = false;
            // handled is set only when NumEdit1KeyDown returns, so a key whose handling threw goes
            // on to the field.
            guarded([&] { handled = NumEdit1KeyDown(ke->key(), ke->modifiers()); });
            if (handled)
                return true;
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace ded
