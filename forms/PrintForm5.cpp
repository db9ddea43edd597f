/*
 * Builds a fixed-size dialog with a white tool bar and runs its report handlers under one
 * protocol. A press goes through runWrapped, which has leaveActiveControl take the focus off the
 * current field; the resulting FocusOut reaches eventFilter, and runExitCheck runs the field's
 * check. A refusal comes back through m_refusedField, because setFocus returns nothing. In an
 * inactive window leaveActiveControl calls the checks itself.
 */
#include "forms/PrintForm5.h"

#include "forms/EnterNavigation.h"
#include "forms/Forms5.h"
#include "forms/Guard.h"
#include "forms/Language.h"
#include "forms/MessageTexts.h"
#include "forms/NumEdit.h"
#include "forms/Preview.h"
#include "forms/ProgressWindow.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QShowEvent>
#include <QToolButton>

namespace ded {

namespace {

// Margin rows 0-4, bar rows 5-34 and line rows 34-36 make up this height. Bar and line share row
// 34, where the line shows on top because makeToolBarStrip creates it last.
constexpr int kToolBarHeight = 37;

} // namespace

QToolButton *makeToolButton(QWidget *bar, const QString &name, int x, const QString &caption, const QString &hint)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // Tool-bar buttons never take the focus: Tab and Enter only visit the
    // window's fields, and the field that had the focus is still the active
    // control when a button is clicked.
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setGeometry(x, 0, 65, 26);
    QFont f = b->font();
    f.setBold(true);
    f.setPointSize(8);
    b->setFont(f);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    b->setPalette(p);
    return b;
}

ToolBarStrip makeToolBarStrip(QWidget *window)
{
    ToolBarStrip s{};
    s.panel = new QWidget(window);
    s.panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    paintWhite(s.panel);
    s.top = new QWidget(s.panel);
    s.top->setObjectName(QStringLiteral("Panel_TopToolBar"));
    paintWhite(s.top);
    s.bar = new QWidget(s.panel);
    s.bar->setObjectName(QStringLiteral("ToolBar1"));
    paintWhite(s.bar);
    s.bevel = new QFrame(s.panel);
    s.bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    s.bevel->setFrameShape(QFrame::HLine);
    s.bevel->setFrameShadow(QFrame::Sunken);
    return s;
}

void layoutToolBarStrip(const ToolBarStrip &strip, int width)
{
    strip.panel->setGeometry(0, 0, width, kToolBarHeight);
    strip.top->setGeometry(0, 0, width, 5);
    strip.bar->setGeometry(0, 5, width, 30);
    strip.bevel->setGeometry(0, kToolBarHeight - 3, width, 3);
}

TF_Print_Form5::TF_Print_Form5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    // Fixed size, system menu only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(481, 199);

    const ToolBarStrip strip = makeToolBarStrip(this);
    Panel_ToolBar = strip.panel;
    Panel_TopToolBar = strip.top;
    ToolBar1 = strip.bar;
    Bevel_Panel = strip.bevel;

    // Captions and hints start empty because retranslate() fills them below. At 65 pixels a button
    // the divider lands at 5 * 65 = 325, and the two hidden buttons leave a gap from 130 to 259.
    B_Visualiza = makeToolButton(ToolBar1, QStringLiteral("B_Visualiza"), 0, {}, {});
    B_Imprime = makeToolButton(ToolBar1, QStringLiteral("B_Imprime"), 65, {}, {});
    B_Exportar = makeToolButton(ToolBar1, QStringLiteral("B_Exportar"), 130, {}, {});
    B_Envia = makeToolButton(ToolBar1, QStringLiteral("B_Envia"), 195, {}, {});
    B_Sair = makeToolButton(ToolBar1, QStringLiteral("B_Sair"), 260, {}, {});
    B_Exportar->hide();
    B_Envia->hide();

    ToolButton1 = new QFrame(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFrameShape(QFrame::VLine);
    ToolButton1->setFrameShadow(QFrame::Sunken);
    ToolButton1->setGeometry(325, 0, 8, 26);

    connect(B_Visualiza, &QToolButton::clicked, this, [this] { clickVisualiza(); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { clickImprime(); });
    connect(B_Sair, &QToolButton::clicked, this, [this] { guarded([this] { B_SairClick(); }); });

    m_enter = new EnterNavigation(this);
    installMessageTexts();

    // Inside a constructor this virtual call stops at this class, so a descendant has to caption
    // its own controls at first. Later language changes do reach its override.
    retranslate();
    connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
            [this] { guarded([this] { retranslate(); }); });
    resize(size());
}

TF_Print_Form5::~TF_Print_Form5()
{
    // The fields die after this object's members, in ~QWidget.
    for (auto it = m_exitChecks.cbegin(); it != m_exitChecks.cend(); ++it) {
        // Without the disconnect, a dying field's destroyed signal would run the lambda from
        // registerExitCheck on a hash that no longer exists. The keys are still valid here, since
        // a field that died earlier has removed its own entry.
        it.key()->removeEventFilter(this);
        disconnect(it.key(), &QObject::destroyed, this, nullptr);
    }
    m_exitChecks.clear();
    delete m_printer;
}

void TF_Print_Form5::retranslate()
{
    const LangDispatcher &l = LangDispatcher::instance();
    setWindowTitle(l.tr3(QStringLiteral("Relatorio"), QStringLiteral("Reporte"), QStringLiteral("Report")));
    B_Visualiza->setText(l.tr3(QStringLiteral("&Visualiza"), QStringLiteral("&Ver"), QStringLiteral("&View")));
    B_Imprime->setText(l.tr3(QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print")));
    B_Envia->setText(l.tr3(QStringLiteral("&Envia"), QStringLiteral("&Envia"), QStringLiteral("&Send")));
    B_Exportar->setText(QStringLiteral("E&xportar"));
    B_Sair->setText(l.tr3(QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")));
    B_Visualiza->setToolTip(l.tr3(QStringLiteral("Exibir o relatório em vídeo"),
                                  QStringLiteral("Vea el informe en video"),
                                  QStringLiteral("View the report on video")));
    B_Imprime->setToolTip(l.tr3(QStringLiteral("Imprimir o relatório"), QStringLiteral("Imprimir el informe"),
                                QStringLiteral("Print the report")));
    B_Envia->setToolTip(
        l.tr3(QStringLiteral("Enviar E-mail"), QStringLiteral("Enviar correo"), QStringLiteral("Send E-mail")));
    B_Exportar->setToolTip(QStringLiteral("Exportar"));
    B_Sair->setToolTip(l.tr3(QStringLiteral("Fechar a janela"), QStringLiteral("Cierre la ventana"),
                             QStringLiteral("Close the window")));
}

void TF_Print_Form5::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutToolBarStrip({Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel}, width());
}

void TF_Print_Form5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Guarded because a FormShow override may throw, and exceptions must not travel through Qt's
    // event dispatch.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TF_Print_Form5::keyPressEvent(QKeyEvent *event)
{
    // A report window does not close on Esc (QDialog would reject).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Print_Form5::B_VisualizaClick(QObject *) {}
void TF_Print_Form5::B_ImprimeClick(QObject *) {}
void TF_Print_Form5::FormShow() {}

void TF_Print_Form5::B_SairClick()
{
    close();
}

// Created on first use and kept until the destructor, so what the user chose in B_ConfiguraClick
// still holds for later callers.
QPrinter *TF_Print_Form5::printer()
{
    if (!m_printer)
        m_printer = new QPrinter(QPrinter::HighResolution);
    return m_printer;
}

bool TF_Print_Form5::B_ConfiguraClick()
{
    QPrintDialog dialog(printer(), this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

void TF_Print_Form5::Preview(QObject *, engine::Report &report)
{
    TF_Preview preview;
    preview.Execute(report);
}

void TF_Print_Form5::clickVisualiza()
{
    // The member pointer names the base method, yet the call through it is virtual and lands in a
    // descendant's override.
    runWrapped(B_Visualiza, &TF_Print_Form5::B_VisualizaClick);
}

void TF_Print_Form5::clickImprime()
{
    runWrapped(B_Imprime, &TF_Print_Form5::B_ImprimeClick);
}

void TF_Print_Form5::runWrapped(QToolButton *button, void (TF_Print_Form5::*handler)(QObject *))
{
    guarded([&] {
        if (!leaveActiveControl())
            abortSilently();
        // Tested before Reset exists: a refused second press leaves from here without clearing the
        // flag that the running press still needs.
        if (BotaoClicado)
            abortSilently();
        BotaoClicado = true;
        // Declared before the PressProgress and so destroyed after it: BotaoClicado stays true
        // until the progress window and its cursor are gone, also when the handler throws.
        struct Reset {
            bool &flag;
            ~Reset() { flag = false; }
        } reset{BotaoClicado};
        // The press's progress: the hourglass, then after half a second the
        // progress window with "Cancelar".
        PressProgress press(this);
        (this->*handler)(button);
    });
}

void TF_Print_Form5::registerExitCheck(QWidget *field, std::function<void()> check)
{
    if (!field)
        return;
    // The filter and the destroyed connection are set up once per field; registering again swaps
    // only the function. The lambda uses the field's address merely as a key and never
    // dereferences it.
    if (!m_exitChecks.contains(field)) {
        field->installEventFilter(this);
        connect(field, &QObject::destroyed, this, [this, field] { m_exitChecks.remove(field); });
    }
    m_exitChecks.insert(field, std::move(check));
}

// True means the focus may go: the field has no entry, its function is empty, another check is
// already running, or guarded() reports that the check passed.
bool TF_Print_Form5::runExitCheck(QWidget *field)
{
    auto it = m_exitChecks.find(field);
    if (it == m_exitChecks.end() || !*it || m_inExitCheck)
        return true;
    // A message box or a setFocus inside the check causes further FocusOut events; this flag makes
    // eventFilter skip them instead of starting a check within a check.
    m_inExitCheck = true;
    const std::function<void()> check = *it; // the check may re-register
    const bool ok = guarded(check);
    m_inExitCheck = false;
    return ok;
}

bool TF_Print_Form5::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && !m_inExitCheck) {
        auto *field = qobject_cast<QWidget *>(watched);
        auto *fe = static_cast<QFocusEvent *>(event);
        // Switching windows or opening a popup is not leaving the field.
        if (field && fe->reason() != Qt::ActiveWindowFocusReason && fe->reason() != Qt::PopupFocusReason &&
            m_exitChecks.contains(field)) {
            auto *num = qobject_cast<TNumEdit *>(field);
            // An out-of-range number is only recorded, so that leaveActiveControl learns of the
            // refusal; the registered check does not run on such a value.
            if (num && !num->inRange()) {
                // The field's range check refuses first and keeps the focus.
                m_refusedField = field;
            } else {
                // The widget the focus is going to; a check that refuses may
                // send the focus to a third control instead of keeping it.
                QWidget *target = QApplication::focusWidget();
                if (!runExitCheck(field)) {
                    m_refusedField = field;
                    // Where the check sent the focus. A message box it showed
                    // may have taken the activation: under a window manager
                    // this window gets it back only after the check, and until
                    // then its own focus widget is where the focus will land.
                    QWidget *now = QApplication::focusWidget();
                    if (!now || now->window() != this)
                        now = focusWidget();
                    // Example: Tab goes from A to B and A's check refuses. If the check moved
                    // nothing, now is B, equal to target, and A gets the focus back. If it sent
                    // the focus to C, now differs from both A and B, and the focus stays on C.
                    const bool movedElsewhere = now && now != target && now != field;
                    if (!movedElsewhere && field->isVisible() && !field->hasFocus())
                        field->setFocus(Qt::OtherFocusReason);
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// When no child has the focus there is nothing to leave and the answer is true. After a success
// the window itself is the focus widget, so a second call does not repeat the check.
bool TF_Print_Form5::leaveActiveControl()
{
    QWidget *field = focusWidget();
    if (!field || field == this)
        return true;
    m_refusedField = nullptr;
    if (isActiveWindow()) {
        // Focus events run the field's own exit handling and the registered check.
        setFocus(Qt::OtherFocusReason);
        // Both tests are needed. When a check sends the focus to a third control, focusWidget()
        // differs from field and only m_refusedField tells of the refusal. When a field without a
        // registered check takes the focus back by its own handling, only the comparison shows it.
        return !m_refusedField && focusWidget() != field;
    }
    // An inactive window gets no focus events: run the checks directly.
    if (auto *num = qobject_cast<TNumEdit *>(field); num && !num->inRange()) {
        num->checkExit();
        return false;
    }
    if (!runExitCheck(field))
        return false;
    field->clearFocus();
    setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace ded
