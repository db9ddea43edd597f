/*
 * Provides the base windows: a dialog with a white tool bar strip, and on top of it a window that
 * can be closed by button, menu or Esc. The ways of closing defined here meet in B_Sair's click,
 * which calls the virtual B_SairClick(), so a descendant's override applies to all of them. The
 * handlers for closing and showing run inside guarded(). Two module-wide values record the name of
 * the form shown last and whether a single form was ever created.
 */
#include "forms/Forms5.h"

#include "forms/EnterNavigation.h"
#include "forms/Guard.h"
#include "forms/PrintForm5.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>

namespace ded {

void paintWhite(QWidget *w)
{
    // Without auto-fill, a child widget would not paint its Window colour and the parent would
    // show through.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
}

namespace {

QString &lastShownName()
{
    static QString name;
    return name;
}

bool &createdFlag()
{
    static bool created = false;
    return created;
}

} // namespace

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    resize(398, 210);
    paintWhite(this);

    const ToolBarStrip strip = makeToolBarStrip(this);
    Panel_ToolBar = strip.panel;
    Panel_TopToolBar = strip.top;
    ToolBar1 = strip.bar;
    Bevel_Panel = strip.bevel;
    Panel_Separator_1 = new QWidget(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setGeometry(0, 0, 1, 26);
}

void TF_Global_Form5::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The strip is laid out by hand, so it has to be refitted to the new width after each resize.
    layoutToolBarStrip({Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel}, width());
}

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    // Sizeable, with system menu and minimise button; black text.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    B_Sair =
        makeToolButton(ToolBar1, QStringLiteral("B_Sair"), 1, QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    // The call is virtual and made at click time, so it reaches the descendant's override.
    connect(B_Sair, &QToolButton::clicked, this, [this] { guarded([this] { B_SairClick(); }); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    // The shortcut works while the menu is closed only because the action also belongs to the
    // window.
    addAction(Sair1);
    connect(Sair1, &QAction::triggered, this, [this] { guarded([this] { Sair1Click(); }); });

    m_enter = new EnterNavigation(this);
    // Set once and not reset, so it stays true after the last form is destroyed.
    createdFlag() = true;
}

TF_Single_Form5::~TF_Single_Form5()
{
    lastShownName().clear();
}

QString TF_Single_Form5::lastShownFormName()
{
    return lastShownName();
}

bool TF_Single_Form5::singleFormCreated()
{
    return createdFlag();
}

void TF_Single_Form5::FormShow()
{
    // The name is read at show time, so a descendant that sets its own object name in its
    // constructor is recorded under that name.
    lastShownName() = objectName();
}

void TF_Single_Form5::showEvent(QShowEvent *event)
{
    TF_Global_Form5::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; FormShow() must not run again for those.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TF_Single_Form5::B_SairClick()
{
    close();
}

void TF_Single_Form5::Sair1Click()
{
    // click() does nothing on a disabled button, so disabling B_Sair also blocks Esc and the menu
    // entry.
    B_Sair->click();
}

void TF_Single_Form5::keyPressEvent(QKeyEvent *event)
{
    // Esc closes through B_Sair (also when the shortcut could not fire, e.g.
    // the window is not the active one); QDialog would only reject.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepted before closing so that the key does not travel on to a parent.
        event->accept();
        guarded([this] { Sair1Click(); });
        return;
    }
    TF_Global_Form5::keyPressEvent(event);
}

void TF_Single_Form5::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu3->exec(event->globalPos());
}

} // namespace ded
