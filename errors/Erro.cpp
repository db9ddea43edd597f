#include "Erro.h"

#include "ErrorText.h"
#include "Inconsistencia.h"
#include "db/Query.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStringList>
#include <QToolButton>

namespace ded::errors {

namespace {
const QColor kLightEdge(147, 201, 255);
const QColor kDarkEdge(0, 49, 98);
const QColor kBand(0, 128, 255);
const QColor kNavy(0, 0, 128);
} // namespace

QPixmap TF_Erro::backgroundArtwork()
{
    QPixmap pm(479, 209);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The blue band with the word mark.
    p.fillRect(QRect(4, 0, 149, 209), kBand);
    QFont mark(QStringLiteral("Liberation Sans"));
    mark.setPixelSize(34);
    mark.setBold(true);
    mark.setItalic(true);
    p.setFont(mark);
    p.setPen(Qt::white);
    p.drawText(QRect(4, 60, 149, 50), Qt::AlignCenter, QStringLiteral("Kelmo"));
    QFont sub(mark);
    sub.setPixelSize(11);
    sub.setBold(false);
    p.setFont(sub);
    p.drawText(QRect(4, 104, 149, 20), Qt::AlignCenter, QStringLiteral("Sistemas Corporativos"));
    // Raised edges: light at the top and left, dark at the right and bottom.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 0, 479, 3), kLightEdge);
    p.fillRect(QRect(0, 0, 3, 209), kLightEdge);
    p.fillRect(QRect(476, 0, 3, 209), kDarkEdge);
    p.fillRect(QRect(0, 206, 479, 3), kDarkEdge);
    return pm;
}

QPixmap TF_Erro::iconArtwork()
{
    QPixmap pm(48, 49);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kDarkEdge);
    p.drawEllipse(QRectF(1, 1, 46, 46));
    p.setBrush(Qt::white);
    // The exclamation mark: a tapering bar and a dot.
    QPainterPath bar;
    bar.moveTo(19.5, 9);
    bar.lineTo(28.5, 9);
    bar.lineTo(26, 30);
    bar.lineTo(22, 30);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawEllipse(QRectF(19.5, 33, 9, 9));
    return pm;
}

TF_Erro::TF_Erro(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(backgroundArtwork());
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    SpeedButton1->setStyleSheet(
        QStringLiteral("QToolButton { color: navy; border: 1px solid #9cb6d6; background: white; }"
                       "QToolButton:hover { background: #e6f0ff; }"));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(iconArtwork());
    Image2->setAlignment(Qt::AlignCenter);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: navy; background: white; }"));
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    addAction(Fechar1);

    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });
    connect(Copiarinformaestcnicas1, &QAction::triggered, this, [this] { Copiarinformaestcnicas1Click(); });
    connect(Fechar1, &QAction::triggered, this, [this] { done(QDialog::Accepted); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { done(QDialog::Accepted); });
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::Translate(const std::exception &e)
{
    const QString technical = technicalText(e);
    if (isAccountingError(technical)) {
        try {
            handleAccountingError();
        } catch (const std::exception &failure) {
            // Recording or listing the inconsistencies failed: that failure
            // is shown as any other error (never as an accounting one again).
            showError(failure);
        }
        return;
    }
    showError(e);
}

void TF_Erro::showError(const std::exception &e)
{
    // An error while this one is on screen (raised from a nested event loop)
    // gets a dialog of its own rather than being lost.
    if (isVisible()) {
        TF_Erro another(parentWidget());
        another.showError(e);
        return;
    }
    sMensagemTecnica = technicalText(e);
    Memo1->setPlainText(readableText(e, sMensagemTecnica));
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    exec();
}

std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> TF_Erro::createInconsistencyWindow()
{
    return std::make_unique<TF_ProcessarContabilizacaoInconsistencia>(parentWidget());
}

void TF_Erro::showInconsistencies(TF_ProcessarContabilizacaoInconsistencia &window)
{
    window.exec();
}

void TF_Erro::handleAccountingError()
{
    // A failure here leaves the table as it was.
    gravaInconsistencia();
    try {
        std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> window = createInconsistencyWindow();
        window->Q_Inconsistencia->close();
        window->Q_Inconsistencia->open();
        if (!window->Q_Inconsistencia->isEmpty()) {
            window->refreshGrid();
            showInconsistencies(*window);
        }
    } catch (...) {
        zeraInconsistencia();
        throw;
    }
    zeraInconsistencia();
}

QString TF_Erro::informacoesTecnicas() const
{
    QStringList lines;
    lines << QStringLiteral("****** Mensagem Exibida ******") << Memo1->toPlainText() << QString()
          << QStringLiteral("****** Mensagem Técnica ******") << sMensagemTecnica;
    // Every line ends with CR LF, the lines inside the texts as well.
    QString text = lines.join(QLatin1Char('\n'));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text + QLatin1String("\r\n");
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    QApplication::clipboard()->setText(informacoesTecnicas());
}

void gravaInconsistencia()
{
    db::Query q;
    q.setSql(QStringLiteral("{call KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia}"));
    q.execSql();
}

void zeraInconsistencia()
{
    db::Query q;
    q.setSql(QStringLiteral("{call KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia}"));
    q.execSql();
    q.setSql(QStringLiteral("DELETE FROM KELMO_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    q.execSql();
}

} // namespace ded::errors
