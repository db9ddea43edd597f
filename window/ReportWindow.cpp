/*
 * Builds the SIGSIF report window, keeps its check boxes consistent and turns its state into the
 * parameters of a report run. The constructor creates the controls first and connects the rules
 * afterwards; FormShow() then opens the company and line queries. The rules hang on toggled
 * signals, so one tick can set off a chain that ends when no box changes any more. A press of a
 * report button reopens closed lists, takes a snapshot and hands it to the driver, which reports
 * back through the window's own message and focus methods. Refusals leave through abortSilently()
 * and do not return to the caller.
 */
#include "ReportWindow.h"
#include "CodeChecks.h"

#include "db/Database.h"
#include "db/Query.h"
#include "driver/CodeTable.h"
#include "driver/PageHeader.h"
#include "forms/Guard.h"
#include "forms/MessageTexts.h"
#include "maps/Registry.h"

#include <QSignalBlocker>
#include <algorithm>

namespace ded::report {

namespace {

constexpr int kClientWidth = 731;
constexpr int kClientHeight = 634;

// Shown while a code is 0: this one for feminine nouns such as Categoria, Família or Linha, the
// next for masculine ones such as Grupo, Lote or Destino.
const QString kTodas = QStringLiteral("< Todas >");
const QString kTodos = QStringLiteral("< Todos >");

// The object name is not decoration: requestFocus(), the code checks and the tests find controls
// by it. The tick is set before any rule is connected, so it triggers nothing.
QCheckBox *makeCheck(QWidget *parent, const char *name, const QString &caption, bool checked)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    c->adjustSize();
    return c;
}

QLabel *makeLabel(QWidget *parent, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// A framed group without caption; its map's check box sits on the top edge.
QGroupBox *makeFrame(QWidget *parent, const char *name, const QRect &r)
{
    auto *g = new QGroupBox(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(r);
    return g;
}

// The box is a child of the window and not of the frame, since a child could not stick out over
// the frame's top edge.
QCheckBox *makeEdgeCheck(QWidget *window, QGroupBox *frame, const char *name, const QString &caption)
{
    auto *c = makeCheck(window, name, caption, false);
    // The filled background hides the piece of the frame's line that would otherwise run through
    // the caption.
    c->setAutoFillBackground(true);
    c->setContentsMargins(2, 0, 2, 0);
    c->adjustSize();
    // Centres the box on the line: with a frame at y 200 and a box 18 high, the box starts at 191.
    // The height must be final by then, hence adjustSize() before this.
    c->move(frame->x() + 10, frame->y() - c->height() / 2);
    // Both are children of the window and overlap, so the box has to lie above the frame to be
    // seen and clicked.
    c->raise();
    return c;
}

// A right-aligned whole-number code field without thousands separator.
CodeField *makeCodeField(QWidget *parent, const char *name, const QRect &geometry, double value)
{
    auto *f = new CodeField(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setDecimals(0);
    f->setShowSeparator(false);
    f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setValue(value);
    f->setGeometry(geometry);
    return f;
}

// Where a code row stands: its caption starts at x and is captionWidth wide;
// field, button and description follow on the same line.
struct RowPlace {
    // All values are pixels relative to the parent, which is the window for the common fields and
    // the frame for the production fields.
    int x;
    int captionWidth;
    int y;
    int descriptionWidth;
};

struct RowNames {
    const char *field;
    const char *button;
    const char *label;
};

// Caption, code field, lookup button and description label on one row.
void makeCodeRow(QWidget *parent, const QString &caption, const RowPlace &at, const RowNames &names,
                 const QString &description, CodeField *&field, QToolButton *&button, QLabel *&label)
{
    auto *cap = new QLabel(caption, parent);
    cap->setGeometry(at.x, at.y, at.captionWidth, 21);
    // Everything else on the row hangs on this value. For the SIF category, 12 + 88 puts the field
    // at 100; it is 55 wide, so the button at 157 leaves a gap of 2, and the description starts at
    // 182.
    const int fieldX = at.x + at.captionWidth;
    field = makeCodeField(parent, names.field, QRect(fieldX, at.y, 55, 21), 0);
    button = makeLookupButton(parent, QString::fromLatin1(names.button));
    button->move(fieldX + 57, at.y - 1);
    label = makeDescriptionLabel(parent, QString::fromLatin1(names.label), description);
    label->setGeometry(fieldX + 82, at.y, at.descriptionWidth, 21);
}

// A multi-line list of codes, one a line; Tab leaves it.
QPlainTextEdit *makeMemo(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setGeometry(geometry);
    m->setTabChangesFocus(true);
    return m;
}

// Works on single controls and not on the frame, because disabling a frame would disable
// everything in it, including cbTipoProd, which has to stay usable.
void setAllEnabled(const QList<QWidget *> &controls, bool enabled)
{
    for (QWidget *w : controls)
        w->setEnabled(enabled);
}

// Lines of a multi-line box; an empty box has none, and a final line break
// does not add an empty line.
QStringList memoLines(const QPlainTextEdit *memo)
{
    QString text = memo->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only one final break is dropped: "10\n20\n" splits into "10", "20" and an empty line and
    // gives two codes. An empty line in the middle stays in the list.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Row of a list box whose entry carries the code `key`; -1 when none does.
int rowOfKey(const QComboBox *list, const QVariant &key)
{
    // The data of an empty list box is an invalid value. Read as a number it would be 0 and could
    // match a real entry.
    if (!key.isValid())
        return -1;
    // Codes are stored as floating-point numbers, so they are compared as such. The first match
    // wins.
    for (int row = 0; row < list->count(); ++row)
        if (list->itemData(row).toDouble() == key.toDouble())
            return row;
    return -1;
}

} // namespace

TF_RMapa_SIGSIF_DED063::TF_RMapa_SIGSIF_DED063(QWidget *parent) : PrintFormBase(parent)
{
    setObjectName(QStringLiteral("F_RMapa_SIGSIF_DED063"));
    setWindowTitle(QStringLiteral("DED063 - Relatório Mapa SIGSIF"));
    setFixedSize(kClientWidth, kClientHeight);
    // A compact sans-serif (Arial's metrics) so the captions fit their rows.
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    setFont(f);
    // The next four steps depend on this order: the tab chain and the rules use the control
    // pointers, and the code checks search the controls by name. No query is opened here, so a
    // window can be built without a database.
    buildControls();
    setTabOrderChain();
    connectRules();
    installCodeChecks(*this);

    // The maps of this window and the preview/printer.
    maps::addStandardSections(m_mapRegistry);
    // This member owns the output, while m_output only points to it. The driver writes to
    // m_output, and the export context is set on the owner.
    m_widgetOutput = std::make_unique<WidgetOutput>(this);
    m_output = m_widgetOutput.get();
}

TF_RMapa_SIGSIF_DED063::~TF_RMapa_SIGSIF_DED063() = default;

void TF_RMapa_SIGSIF_DED063::retranslate()
{
    // The base class goes first, so the fixed Portuguese caption is set last and stays in each
    // language.
    PrintFormBase::retranslate();
    setWindowTitle(QStringLiteral("DED063 - Relatório Mapa SIGSIF"));
}

// Only creates and places controls. Each group sets its own starting state by hand, because no
// rule is connected yet that could do it.
void TF_RMapa_SIGSIF_DED063::buildControls()
{
    buildCommonControls();
    buildVerificationGroup();
    buildSlaughterGroup();
    buildReceiptGroup();
    buildSalesGroup();
    buildProductionGroup();

    // Stock map, below the production group
    ckMapaEstoque = makeCheck(this, "ckMapaEstoque", QStringLiteral("Imprimir Mapa de Estoque"), false);
    ckMapaEstoque->move(18, kToolBarHeight + 570);
}

void TF_RMapa_SIGSIF_DED063::buildCommonControls()
{
    const int top = kToolBarHeight;
    makeLabel(this, QStringLiteral("Empresa"), 12, top + 14);
    dbLookEmpresa = new QComboBox(this);
    dbLookEmpresa->setObjectName(QStringLiteral("dbLookEmpresa"));
    dbLookEmpresa->setGeometry(100, top + 10, 355, 22);

    makeLabel(this, QStringLiteral("Período"), 12, top + 41);
    cxDataInicial = new DateField(this);
    cxDataInicial->setObjectName(QStringLiteral("cxDataInicial"));
    cxDataInicial->setGeometry(100, top + 37, 105, 22);
    makeLabel(this, QStringLiteral("à"), 212, top + 41);
    cxDataFinal = new DateField(this);
    cxDataFinal->setObjectName(QStringLiteral("cxDataFinal"));
    cxDataFinal->setGeometry(226, top + 37, 105, 22);

    // Field, button and label are handed over by reference, so this call is what fills the three
    // members.
    makeCodeRow(this, QStringLiteral("Categoria SIF"), {12, 88, top + 65, 270},
                {"NumCategoria", "b_Categoria", "lbCategoria"}, kTodas, NumCategoria, b_Categoria, lbCategoria);
    makeCodeRow(this, QStringLiteral("Grupo SIF"), {12, 88, top + 92, 270}, {"NumSIF", "b_GrupoSif", "lbGrupoSIF"},
                kTodos, NumSIF, b_GrupoSif, lbGrupoSIF);
}

// Product verification, at the right of the common parameters.
void TF_RMapa_SIGSIF_DED063::buildVerificationGroup()
{
    // The frame ends at x 721, as 488 + 233, in line with the wide frames below, which start at 8
    // and are 713 wide.
    gbProdutos = makeFrame(this, "gbProdutos", QRect(488, kToolBarHeight + 12, 233, 106));
    QGroupBox *g = gbProdutos;
    makeLabel(g, QStringLiteral("Categoria SIF"), 12, 20);
    NumCategoriaProd = makeCodeField(g, "NumCategoriaProd", QRect(100, 16, 70, 21), 99999);
    makeLabel(g, QStringLiteral("Grupo SIF"), 12, 47);
    NumSIFProd = makeCodeField(g, "NumSIFProd", QRect(100, 43, 70, 21), 0);
    // No control of this group is switched off: the two codes and this box stay enabled whether
    // ckProdutos is ticked or not.
    ckSifBr = makeCheck(g, "ckSifBr", QStringLiteral("SIF em Branco"), false);
    ckSifBr->move(12, 74);
    ckProdutos = makeEdgeCheck(this, gbProdutos, "ckProdutos", QStringLiteral("Verificar Produtos"));
}

void TF_RMapa_SIGSIF_DED063::buildSlaughterGroup()
{
    // The frames are stacked with gaps of 16 pixels for the check boxes on their edges: this one
    // ends at 134 + 46 = 180 and the next starts at 196. Changing a height means moving all that
    // follows, down to ckMapaEstoque.
    gbMapaAbate = makeFrame(this, "gbMapaAbate", QRect(8, kToolBarHeight + 134, 713, 46));
    QGroupBox *g = gbMapaAbate;
    makeLabel(g, QStringLiteral("Linha de Produção"), 12, 19);
    DBLookLinha = new QComboBox(g);
    DBLookLinha->setObjectName(QStringLiteral("DBLookLinha"));
    DBLookLinha->setGeometry(130, 15, 300, 22);
    ckOrdMunicipio = makeCheck(g, "ckOrdMunicipio", QStringLiteral("Ordenar Por Município"), false);
    ckOrdMunicipio->move(450, 17);
    // The list is made of member pointers, so it may be asked for only after the group's controls
    // exist. Disabled fits the map's box, which starts unticked.
    setAllEnabled(slaughterControls(), false);
    ckMapaAbate = makeEdgeCheck(this, gbMapaAbate, "ckMapaAbate", QStringLiteral("Imprimir Mapa de Abate"));
}

void TF_RMapa_SIGSIF_DED063::buildReceiptGroup()
{
    gbMapaRecebimento = makeFrame(this, "gbMapaRecebimento", QRect(8, kToolBarHeight + 196, 713, 96));
    QGroupBox *g = gbMapaRecebimento;
    // The frame pointer is captured by value, and the positions are relative to the frame.
    auto check = [g](const char *name, const QString &caption, bool checked, int x, int y) {
        QCheckBox *c = makeCheck(g, name, caption, checked);
        c->move(x, y);
        return c;
    };
    makeLabel(g, QStringLiteral("Tipo: "), 12, 18);
    chkRetEst = check("chkRetEst", QStringLiteral("Retorno Estoque"), true, 80, 16);
    chkComp = check("chkComp", QStringLiteral("Compra de Produtos"), true, 260, 16);
    chkRetArm = check("chkRetArm", QStringLiteral("Retorno de Armazenagem"), true, 440, 16);
    chkTransP = check("chkTransP", QStringLiteral("Transferência Produto"), true, 80, 40);
    chkTransTri = check("chkTransTri", QStringLiteral("Transferência Triangular"), true, 260, 40);
    chkProdRast = check("chkProdRast", QStringLiteral("Produto Rastreado"), true, 440, 40);
    makeLabel(g, QStringLiteral("Situação: "), 12, 68);
    chkAbertos = check("chkAbertos", QStringLiteral("Abertos"), false, 80, 66);
    ChkEncerrados = check("ChkEncerrados", QStringLiteral("Encerrados"), true, 170, 66);
    makeLabel(g, QStringLiteral("Imprimir: "), 372, 68);
    ckInterMapRec = check("ckInterMapRec", QStringLiteral("Interestadual"), false, 440, 66);
    // Exactly one of the two variants starts ticked, which is the state the receipt rules keep up
    // outside the stock map.
    ckImpMapRec = check("ckImpMapRec", QStringLiteral("Importações"), true, 560, 66);
    setAllEnabled(receiptControls(), false);
    CkMapaRecebimento = makeEdgeCheck(this, gbMapaRecebimento, "CkMapaRecebimento",
                                      QStringLiteral("Imprimir Mapa de Recebimento e Matéria-Prima"));
}

void TF_RMapa_SIGSIF_DED063::buildSalesGroup()
{
    gbMapaVendas = makeFrame(this, "gbMapaVendas", QRect(8, kToolBarHeight + 308, 713, 46));
    QGroupBox *g = gbMapaVendas;
    makeLabel(g, QStringLiteral("Destino"), 12, 19);
    edDestino = new QLineEdit(g);
    edDestino->setObjectName(QStringLiteral("edDestino"));
    edDestino->setGeometry(80, 15, 55, 21);
    edDestino->setToolTip(QStringLiteral("Venda Internacional - Código do País\n"
                                         "Venda Interestadual - Sigla do Estado"));
    b_Destino = makeLookupButton(g, QStringLiteral("b_Destino"));
    b_Destino->move(137, 14);
    lbDestino = makeDescriptionLabel(g, QStringLiteral("lbDestino"), kTodos);
    lbDestino->setGeometry(162, 15, 200, 21);
    makeLabel(g, QStringLiteral("Imprimir: "), 372, 19);
    ckEstadualMapaVendas = makeCheck(g, "ckEstadualMapaVendas", QStringLiteral("Interestadual"), false);
    // Ticked from the start, so a destination is read as a country code until the user picks the
    // other variant.
    ckInternacionalMapaVendas = makeCheck(g, "ckInternacionalMapaVendas", QStringLiteral("Internacional"), true);
    ckEstadualMapaVendas->move(440, 17);
    ckInternacionalMapaVendas->move(560, 17);
    setAllEnabled(salesControls(), false);
    ckMapaVendas = makeEdgeCheck(this, gbMapaVendas, "ckMapaVendas", QStringLiteral("Imprimir Mapa de Vendas"));
}

void TF_RMapa_SIGSIF_DED063::buildProductionGroup()
{
    gbMapaProducao = makeFrame(this, "gbMapaProducao", QRect(8, kToolBarHeight + 370, 713, 192));
    QGroupBox *g = gbMapaProducao;
    makeLabel(g, QStringLiteral("Linha Produção: "), 12, 18);
    memoLinhaProd = makeMemo(g, "memoLinhaProd", QRect(120, 16, 120, 46));
    memoLinhaProd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    b_LinhaProducao = makeLookupButton(g, QStringLiteral("b_LinhaProducao"));
    b_LinhaProducao->move(242, 15);
    lbLinhaProducao = makeDescriptionLabel(g, QStringLiteral("lbLinhaProducao"), kTodas);
    lbLinhaProducao->setGeometry(267, 16, 200, 21);

    auto *tipo = new QLabel(QStringLiteral("Produção \n(Mucosa/Envoltório, etc..): "), g);
    tipo->setGeometry(12, 66, 170, 30);
    cbTipoProd = new QComboBox(g);
    cbTipoProd->setObjectName(QStringLiteral("cbTipoProd"));
    // The snapshot passes on the index and not the text, so the order counts: 0 is Automática and
    // 1 is Manual.
    cbTipoProd->addItems({QStringLiteral("Automática"), QStringLiteral("Manual")});
    cbTipoProd->setCurrentIndex(0);
    cbTipoProd->setGeometry(180, 70, 120, 22);

    // Two columns of code rows: lot, family, yield family; group, line, order.
    makeCodeRow(g, QStringLiteral("Lote: "), {12, 112, 102, 90}, {"NumLote", "b_Lote", "lbLote"}, kTodos, NumLote,
                b_Lote, lbLote);
    makeCodeRow(g, QStringLiteral("Família: "), {12, 112, 128, 90}, {"NumFamilia", "b_Familia", "lbFamilia"}, kTodas,
                NumFamilia, b_Familia, lbFamilia);
    makeCodeRow(g, QStringLiteral("Família Rendimento: "), {12, 112, 154, 90},
                {"NumFamiliaREND", "b_familiaRend", "lbFamiliaRend"}, kTodas, NumFamiliaREND, b_familiaRend,
                lbFamiliaRend);
    // The second column must end before the grey panel at x 575: the field starts at 400, the
    // description at 482, and that is 90 wide, so it ends at 572.
    makeCodeRow(g, QStringLiteral("Grupo: "), {300, 100, 102, 90}, {"NumGrupo", "b_Grupo", "lbGrupo"}, kTodos, NumGrupo,
                b_Grupo, lbGrupo);
    makeCodeRow(g, QStringLiteral("Linha: "), {300, 100, 128, 90}, {"NumLinha", "b_Linha", "lbLinha"}, kTodas, NumLinha,
                b_Linha, lbLinha);
    makeCodeRow(g, QStringLiteral("Ordem Produção: "), {300, 100, 154, 90}, {"NumOrdem", "b_Ordem", "lbOrdem"}, kTodas,
                NumOrdem, b_Ordem, lbOrdem);

    ckvisualizaSobras = makeCheck(g, "ckvisualizaSobras", QStringLiteral("Visualizar Sobras"), false);
    ckvisualizaSobras->move(320, 72);

    // Must come before the line that disables the production controls, since that list includes
    // the two memos and two buttons made in here.
    buildNaoListarPanel(g);
    setAllEnabled(productionControls(), false);
    ckMapaProducao =
        makeEdgeCheck(this, gbMapaProducao, "ckMapaProducao", QStringLiteral("Imprimir Mapa de Produção   "));
}

// The grey box "Não Listar:" of the production group: lines and SIF groups
// to leave out.
void TF_RMapa_SIGSIF_DED063::buildNaoListarPanel(QWidget *group)
{
    pnNaoListar = new QFrame(group);
    pnNaoListar->setObjectName(QStringLiteral("pnNaoListar"));
    pnNaoListar->setGeometry(575, 10, 130, 174);
    pnNaoListar->setFrameShape(QFrame::StyledPanel);
    pnNaoListar->setAutoFillBackground(true);
    // A changed palette shows only because the panel fills its background, which a plain frame
    // does not do.
    QPalette grey = pnNaoListar->palette();
    grey.setColor(QPalette::Window, QColor(0xD4, 0xD0, 0xC8));
    pnNaoListar->setPalette(grey);

    auto *head = new QLabel(QStringLiteral("Não Listar:"), pnNaoListar);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    head->setGeometry(6, 4, 118, 16);

    makeLabel(pnNaoListar, QStringLiteral("Linha Produção: "), 6, 22);
    MemoLinhaProdNao = makeMemo(pnNaoListar, "MemoLinhaProdNao", QRect(6, 38, 92, 50));
    b_LinhaProducaoNao = makeLookupButton(pnNaoListar, QStringLiteral("b_LinhaProducaoNao"));
    b_LinhaProducaoNao->move(101, 38);
    makeLabel(pnNaoListar, QStringLiteral("Grupo SIF:"), 6, 96);
    MemoGrupoSIFNao = makeMemo(pnNaoListar, "MemoGrupoSIFNao", QRect(6, 112, 92, 50));
    b_grupoSifNao = makeLookupButton(pnNaoListar, QStringLiteral("b_grupoSifNao"));
    b_grupoSifNao->move(101, 112);
}

QList<QWidget *> TF_RMapa_SIGSIF_DED063::slaughterControls() const
{
    return {DBLookLinha, ckOrdMunicipio};
}

// The two variants are part of the group: without the receipt map they cannot be clicked, but they
// keep their ticks.
QList<QWidget *> TF_RMapa_SIGSIF_DED063::receiptControls() const
{
    return {chkRetEst,   chkComp,    chkRetArm,     chkTransP,     chkTransTri,
            chkProdRast, chkAbertos, ChkEncerrados, ckInterMapRec, ckImpMapRec};
}

QList<QWidget *> TF_RMapa_SIGSIF_DED063::salesControls() const
{
    // The description label is left out, as it takes no input. salesVariantClick() and the
    // destination check still write to it.
    return {edDestino, b_Destino, ckEstadualMapaVendas, ckInternacionalMapaVendas};
}

QList<QWidget *> TF_RMapa_SIGSIF_DED063::productionControls() const
{
    // cbTipoProd is not in this list: it stays enabled at all times.
    return {memoLinhaProd,    NumLote,         NumFamilia,         NumFamiliaREND, NumGrupo,         NumLinha, NumOrdem,
            b_LinhaProducao,  b_Lote,          b_Familia,          b_familiaRend,  b_Grupo,          b_Linha,  b_Ordem,
            MemoLinhaProdNao, MemoGrupoSIFNao, b_LinhaProducaoNao, b_grupoSifNao,  ckvisualizaSobras};
}

void TF_RMapa_SIGSIF_DED063::setTabOrderChain()
{
    // The lookup buttons are not listed, so their place in the tab order is not fixed here. A new
    // field has to be put in where the user should reach it.
    const QList<QWidget *> chain = {
        dbLookEmpresa,
        cxDataInicial,
        cxDataFinal,
        NumCategoria,
        NumSIF,
        ckMapaAbate,
        DBLookLinha,
        ckOrdMunicipio,
        CkMapaRecebimento,
        chkRetEst,
        chkComp,
        chkRetArm,
        chkTransP,
        chkTransTri,
        chkProdRast,
        chkAbertos,
        ChkEncerrados,
        ckInterMapRec,
        ckImpMapRec,
        ckMapaVendas,
        edDestino,
        ckEstadualMapaVendas,
        ckInternacionalMapaVendas,
        ckMapaProducao,
        memoLinhaProd,
        cbTipoProd,
        ckvisualizaSobras,
        NumLote,
        NumFamilia,
        NumFamiliaREND,
        NumGrupo,
        NumLinha,
        NumOrdem,
        MemoLinhaProdNao,
        MemoGrupoSIFNao,
        ckMapaEstoque,
        ckProdutos,
        NumCategoriaProd,
        NumSIFProd,
        ckSifBr,
    };
    // Each call places one control right behind the one before it, so the pairs have to be set
    // from the front to the back.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TF_RMapa_SIGSIF_DED063::connectRules()
{
    // The rules follow every change of state, also one made by another rule.
    auto on = [this](QCheckBox *box, void (TF_RMapa_SIGSIF_DED063::*rule)()) {
        // toggled is emitted only when the state really changes. This is what ends the chains:
        // unticking a box that is already unticked runs no rule, so two maps that untick each
        // other cannot go round in circles.
        connect(box, &QCheckBox::toggled, this, [this, rule] { (this->*rule)(); });
    };
    on(ckMapaAbate, &TF_RMapa_SIGSIF_DED063::ckMapaAbateClick);
    on(CkMapaRecebimento, &TF_RMapa_SIGSIF_DED063::CkMapaRecebimentoClick);
    on(ckInterMapRec, &TF_RMapa_SIGSIF_DED063::ckInterMapRecClick);
    on(ckImpMapRec, &TF_RMapa_SIGSIF_DED063::ckImpMapRecClick);
    on(ckMapaVendas, &TF_RMapa_SIGSIF_DED063::ckMapaVendasClick);
    // Both variants share one rule; the two calls differ only in which box counts as the changed
    // one.
    connect(ckEstadualMapaVendas, &QCheckBox::toggled, this,
            [this] { salesVariantClick(ckEstadualMapaVendas, ckInternacionalMapaVendas); });
    connect(ckInternacionalMapaVendas, &QCheckBox::toggled, this,
            [this] { salesVariantClick(ckInternacionalMapaVendas, ckEstadualMapaVendas); });
    on(ckMapaProducao, &TF_RMapa_SIGSIF_DED063::ckMapaProducaoClick);
    on(ckMapaEstoque, &TF_RMapa_SIGSIF_DED063::ckMapaEstoqueClick);
    on(ckProdutos, &TF_RMapa_SIGSIF_DED063::ckProdutosClick);

    // Typed destination text is upper case.
    connect(edDestino, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        // setText() does not emit textEdited, so this handler does not call itself.
        if (upper != text) {
            // setText() puts the cursor at the end. Without restoring it, a letter typed in the
            // middle of the text would throw the cursor behind the last one.
            const int pos = edDestino->cursorPosition();
            edDestino->setText(upper);
            edDestino->setCursorPosition(pos);
        }
    });

    // Choosing an entry of a list moves its query to that row (a closed
    // query is left alone: the entry's code is reopened on the next press).
    connect(dbLookEmpresa, &QComboBox::currentIndexChanged, this,
            [this](int row) { guarded([&] { selectEmpresaRow(row); }); });
    // The handler runs guarded, because an error while the query moves would otherwise escape into
    // Qt's signal handling.
    connect(DBLookLinha, &QComboBox::currentIndexChanged, this,
            [this](int row) { guarded([&] { selectLinhaRow(row); }); });

    registerExitCheck(dbLookEmpresa, [this] { dbLookEmpresaExit(); });
    registerExitCheck(cxDataInicial, [this] { dateFieldExit(cxDataInicial); });
    // The end date has its own check: besides being a date, it must not lie before the start date.
    registerExitCheck(cxDataFinal, [this] { cxDataFinalExit(); });
}

// --- check-box rules -------------------------------------------------------

void TF_RMapa_SIGSIF_DED063::ckMapaAbateClick()
{
    const bool ticked = ckMapaAbate->isChecked();
    // Runs for both directions, so the controls also go off when another map's rule unticks this
    // box.
    setAllEnabled(slaughterControls(), ticked);
    // Outside the stock map only one map may be ticked. If production was on, unticking it here
    // runs its rule, which then only disables the production controls, as its own box is off by
    // then.
    if (ticked && !ckMapaEstoque->isChecked()) {
        CkMapaRecebimento->setChecked(false);
        ckMapaVendas->setChecked(false);
        ckMapaProducao->setChecked(false);
        ckProdutos->setChecked(false);
    }
}

void TF_RMapa_SIGSIF_DED063::CkMapaRecebimentoClick()
{
    const bool ticked = CkMapaRecebimento->isChecked();
    setAllEnabled(receiptControls(), ticked);
    if (!ticked)
        return;
    // The receipt map needs at least one variant. Both can be off, for instance after stock was
    // ticked and unticked again, and then Importações is the default.
    if (!ckInterMapRec->isChecked() && !ckImpMapRec->isChecked())
        ckImpMapRec->setChecked(true);
    // While stock is ticked the maps are meant to be on together, so they leave each other alone.
    if (!ckMapaEstoque->isChecked()) {
        ckMapaAbate->setChecked(false);
        ckMapaVendas->setChecked(false);
        ckMapaProducao->setChecked(false);
        ckProdutos->setChecked(false);
    }
}

void TF_RMapa_SIGSIF_DED063::ckInterMapRecClick()
{
    // The variants exclude each other except under stock. Unticking the other one runs its rule,
    // which finds its own box off and stops. Unticking a variant by hand is allowed, even if none
    // is left.
    if (ckInterMapRec->isChecked() && ckImpMapRec->isChecked() && !ckMapaEstoque->isChecked())
        ckImpMapRec->setChecked(false);
}

void TF_RMapa_SIGSIF_DED063::ckImpMapRecClick()
{
    if (ckImpMapRec->isChecked() && ckInterMapRec->isChecked() && !ckMapaEstoque->isChecked())
        ckInterMapRec->setChecked(false);
}

void TF_RMapa_SIGSIF_DED063::ckMapaVendasClick()
{
    const bool ticked = ckMapaVendas->isChecked();
    setAllEnabled(salesControls(), ticked);
    if (!ticked)
        return;
    // Same default as for receipts, here Internacional. The tick also runs salesVariantClick(),
    // which clears the destination.
    if (!ckEstadualMapaVendas->isChecked() && !ckInternacionalMapaVendas->isChecked())
        ckInternacionalMapaVendas->setChecked(true);
    if (!ckMapaEstoque->isChecked()) {
        ckMapaAbate->setChecked(false);
        CkMapaRecebimento->setChecked(false);
        ckMapaProducao->setChecked(false);
        ckProdutos->setChecked(false);
    }
}

void TF_RMapa_SIGSIF_DED063::salesVariantClick(QCheckBox *self, QCheckBox *other)
{
    // Done on every change, whether ticked or unticked, because the typed code means a state for
    // one variant and a country for the other. An old code must not be read in the new sense.
    edDestino->clear();
    lbDestino->setText(kTodos);
    // This brings the function back once with the roles swapped. The destination is then cleared a
    // second time, and the chain stops because that box is no longer ticked.
    if (self->isChecked() && other->isChecked() && !ckMapaEstoque->isChecked())
        other->setChecked(false);
}

void TF_RMapa_SIGSIF_DED063::ckMapaProducaoClick()
{
    const bool ticked = ckMapaProducao->isChecked();
    setAllEnabled(productionControls(), ticked);
    // ckProdutos is unticked as well: verifying products is a run of its own and does not go
    // together with a map.
    if (ticked && !ckMapaEstoque->isChecked()) {
        ckMapaAbate->setChecked(false);
        CkMapaRecebimento->setChecked(false);
        ckMapaVendas->setChecked(false);
        ckProdutos->setChecked(false);
    }
}

void TF_RMapa_SIGSIF_DED063::ckMapaEstoqueClick()
{
    // The stock map is computed from the receipt, sales and production maps:
    // they follow its state.
    const bool ticked = ckMapaEstoque->isChecked();
    // The stock box has already changed when this runs. While ticking, the rules of the single
    // maps therefore see stock as ticked and do not untick each other. ckMapaAbate is left out on
    // purpose of the list: stock does not use it, and its tick stays.
    for (QCheckBox *c : {CkMapaRecebimento, ckInterMapRec, ckImpMapRec, ckMapaVendas, ckEstadualMapaVendas,
                         ckInternacionalMapaVendas, ckMapaProducao})
        c->setChecked(ticked);
    // Only when the stock map is ticked: when ckProdutos itself unticks the
    // stock map, unticking ckProdutos here would throw away the user's tick.
    if (ticked)
        ckProdutos->setChecked(false);
}

void TF_RMapa_SIGSIF_DED063::ckProdutosClick()
{
    // Unticking verification brings no map back, so there is nothing to do.
    if (!ckProdutos->isChecked())
        return;
    CkMapaRecebimento->setChecked(false);
    ckMapaVendas->setChecked(false);
    ckMapaProducao->setChecked(false);
    // This also takes away the ticks of the receipt and sales variants, through the stock rule.
    // When stock was not ticked, nothing changes here and the variants keep their ticks.
    ckMapaEstoque->setChecked(false);
    ckMapaAbate->setChecked(false);
}

// --- list queries ----------------------------------------------------------
//
// dbLookEmpresa and DBLookLinha show the rows of Q_Empresa and Q_Linha; each
// entry carries its code, so the user's choice outlives a closed query.

namespace {
bool listOpen(const std::unique_ptr<db::Query> &q)
{
    // The query does not exist until the list is first filled, and it can be closed later from
    // outside, so both have to be asked.
    return q && q->isOpen();
}
} // namespace

void TF_RMapa_SIGSIF_DED063::FormShow()
{
    guarded([this] {
        fillEmpresas();
        selectEmpresaRow(0);

        cxDataInicial->setDate(QDate::currentDate());
        cxDataFinal->setDate(QDate::currentDate());

        // Comes after the company row is set, because the lines are read for that company.
        reloadLinhas();
    });
}

void TF_RMapa_SIGSIF_DED063::fillEmpresas()
{
    // The query object and its statement are made once; closing and opening it again reads the
    // current rows each time.
    if (!m_qEmpresa) {
        m_qEmpresa = std::make_unique<db::Query>(QString::fromLatin1(db::kDataBase));
        m_qEmpresa->setSql(companyStatement());
    }
    m_qEmpresa->close();
    m_qEmpresa->open();
    // clear() and the first addItem() change the current entry. Without the blocker, that would
    // call selectEmpresaRow() and move the query in the middle of the loop below.
    const QSignalBlocker quiet(dbLookEmpresa);
    dbLookEmpresa->clear();
    // Entries are added in query order, so a row of the list is also a row of the query. After the
    // loop the query stands behind its last row, and the caller must select a row, or the company
    // would be read as missing.
    for (m_qEmpresa->first(); !m_qEmpresa->eof(); m_qEmpresa->next())
        dbLookEmpresa->addItem(empresaTexto(m_qEmpresa->asFloat(QStringLiteral("codigo_empresa")),
                                            m_qEmpresa->asString(QStringLiteral("razao_social"))),
                               m_qEmpresa->asFloat(QStringLiteral("codigo_empresa")));
}

void TF_RMapa_SIGSIF_DED063::fillLinhas()
{
    if (!m_qLinha) {
        m_qLinha = std::make_unique<db::Query>(QString::fromLatin1(db::kDataBase));
        m_qLinha->setSql(userLinesStatement(LinesFor::WindowList));
    }
    // Stays 0 when there is no current company row; the query is then opened with company 0.
    double empresa = 0;
    if (listOpen(m_qEmpresa) && !m_qEmpresa->isEmpty() && !m_qEmpresa->eof())
        empresa = m_qEmpresa->asFloat(QStringLiteral("codigo_empresa"));
    m_qLinha->close();
    // The parameter is set between closing and opening, so the rows read are those of the current
    // company.
    m_qLinha->setFloat(QStringLiteral("codigo_empresa"), empresa);
    m_qLinha->open();
    const QSignalBlocker quiet(DBLookLinha);
    DBLookLinha->clear();
    for (m_qLinha->first(); !m_qLinha->eof(); m_qLinha->next())
        DBLookLinha->addItem(m_qLinha->asString(QStringLiteral("descricao")),
                             m_qLinha->asFloat(QStringLiteral("id_linha_producao")));
}

void TF_RMapa_SIGSIF_DED063::reloadLinhas()
{
    // Before FormShow() has filled the companies there is nothing to read lines for.
    if (!m_qEmpresa)
        return;
    fillLinhas();
    selectLinhaRow(0);
}

void TF_RMapa_SIGSIF_DED063::selectEmpresaRow(int row)
{
    // A list box that is emptied reports row -1, which is ignored just like a closed or empty
    // query.
    if (!listOpen(m_qEmpresa) || m_qEmpresa->isEmpty() || row < 0)
        return;
    m_qEmpresa->moveTo(row);
    // The change below would call this function again. The lines of the new company are not read
    // here but when the field is left, so stepping through the list does not query at each entry.
    const QSignalBlocker quiet(dbLookEmpresa);
    dbLookEmpresa->setCurrentIndex(row);
}

void TF_RMapa_SIGSIF_DED063::selectLinhaRow(int row)
{
    if (!listOpen(m_qLinha) || m_qLinha->isEmpty() || row < 0)
        return;
    m_qLinha->moveTo(row);
    const QSignalBlocker quiet(DBLookLinha);
    DBLookLinha->setCurrentIndex(row);
}

void TF_RMapa_SIGSIF_DED063::refuse(const QString &text, QWidget *focus)
{
    // The message box is closed before the focus moves. As the last call does not return, a caller
    // must have finished its own work before it refuses.
    message(QMessageBox::Critical, text);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    abortSilently();
}

void TF_RMapa_SIGSIF_DED063::reopenEmpresas(QWidget *focusOnRefusal)
{
    // Has to be read first, because refilling the list throws the entries and their codes away.
    const QVariant chosen = dbLookEmpresa->currentData();
    fillEmpresas();
    const int row = rowOfKey(dbLookEmpresa, chosen);
    // When the chosen company is gone, the first row is taken so that the window still shows a
    // valid state. The refusal below keeps the run from going on with that other company
    // unnoticed.
    selectEmpresaRow(std::max(row, 0));
    if (row < 0 && chosen.isValid()) {
        // The lines must fit the newly selected company, and they have to be loaded before
        // refuse(), which does not return. An invalid choice means the list was empty before, so
        // nothing was lost and nothing is refused.
        reloadLinhas();
        refuse(msg::kEmpresaIndisponivel, focusOnRefusal);
    }
}

void TF_RMapa_SIGSIF_DED063::reopenClosedLists()
{
    // Noted before the companies are reopened, since that makes the first half of the test false.
    // The lines depend on the company, so they are read again even if only the company list was
    // closed.
    const bool linhasClosed = !listOpen(m_qEmpresa) || !listOpen(m_qLinha);
    // Kept before the refill, so the user's line can be found again by its code and not by its
    // row, which may have moved.
    const QVariant linha = DBLookLinha->currentData();
    if (!listOpen(m_qEmpresa))
        reopenEmpresas(dbLookEmpresa);
    if (!linhasClosed)
        return;
    fillLinhas();
    const int row = rowOfKey(DBLookLinha, linha);
    selectLinhaRow(std::max(row, 0));
    // The line counts only for the slaughter map; unticked, its list is
    // disabled and "<Todas>" is as good as any.
    if (row < 0 && linha.isValid() && ckMapaAbate->isChecked())
        refuse(msg::kLinhaIndisponivel, DBLookLinha);
}

// --- exits -----------------------------------------------------------------

void TF_RMapa_SIGSIF_DED063::dbLookEmpresaExit()
{
    // A refusal keeps the focus here (the exit check's rule).
    if (!listOpen(m_qEmpresa))
        reopenEmpresas(nullptr);
    // Runs each time the field is left, so the line goes back to the first entry even when the
    // company was not changed.
    reloadLinhas();
}

void TF_RMapa_SIGSIF_DED063::dateFieldExit(DateField *field)
{
    // A text that is not a date is refused as typed: never read as another
    // date. A blank field is left to the press's own check.
    if (!field->isAcceptable()) {
        message(QMessageBox::Critical, msg::kDataDigitadaInvalida);
        abortSilently(); // the field keeps the focus
    }
}

void TF_RMapa_SIGSIF_DED063::cxDataFinalExit()
{
    // Ends the check at once if the text is not a date, so the comparison below works only on what
    // was accepted.
    dateFieldExit(cxDataFinal);
    const QDate ini = cxDataInicial->value();
    const QDate fim = cxDataFinal->value();
    // A blank field gives an invalid date and is not compared. Equal dates pass, so a period of a
    // single day is possible.
    if (ini.isValid() && fim.isValid() && ini > fim) {
        message(QMessageBox::Critical, QStringLiteral("Data Final menor que a Data Inicial! "));
        cxDataInicial->setFocus(Qt::OtherFocusReason);
    }
}

void TF_RMapa_SIGSIF_DED063::message(QMessageBox::Icon icon, const QString &text)
{
    // Information boxes carry the window's caption and errors a fixed title; everything else gets
    // the title for warnings.
    const QString title = icon == QMessageBox::Critical      ? QStringLiteral("Error")
                          : icon == QMessageBox::Information ? windowTitle()
                                                             : warningTitle();
    QMessageBox box(icon, title, text, QMessageBox::Ok, this);
    // Waits until the user has closed the box, so a change of focus after the call is not undone
    // by it.
    box.exec();
}

// --- report buttons --------------------------------------------------------

void TF_RMapa_SIGSIF_DED063::B_VisualizaClick(QObject *sender)
{
    // A second DOVovo closes the lists while this window stays open; a closed
    // company list would read as company 0, which the maps take as "every
    // company". Reopen them on the user's choice first.
    reopenClosedLists();
    // Has to follow the reopening, as the company and the line are read from the current rows of
    // the queries. From here on the run uses this copy and not the controls.
    const MapParams params = snapshot();
    // Still 0 when the company list has no rows at all. The run must stop here, since the maps
    // would take 0 as all companies.
    if (params.codigoEmpresa == 0)
        refuse(msg::kSemEmpresa, dbLookEmpresa);
    // Done before the driver starts, so that a preview created during this run names its export
    // after these maps and dates.
    m_widgetOutput->setExportContext(&m_mapRegistry, params);
    // The window itself takes two of the ports, for messages and focus requests; only the output
    // is a separate object.
    DriverPorts ports{*this, *m_output, *this};
    runDriver(params, m_mapRegistry, ports, modeForSender(sender));
}

void TF_RMapa_SIGSIF_DED063::B_ImprimeClick(QObject *sender)
{
    // Both buttons share one path. The sender is passed on, because modeForSender() tells preview
    // and print apart by it.
    B_VisualizaClick(sender);
}

void TF_RMapa_SIGSIF_DED063::showMessage(MessageKind kind, const QString &text)
{
    message(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::Warning, text);
}

void TF_RMapa_SIGSIF_DED063::requestFocus(const QString &controlName)
{
    // A name that no control has is ignored, so the driver's request then leaves the focus where
    // it is.
    if (auto *w = findChild<QWidget *>(controlName))
        w->setFocus(Qt::OtherFocusReason);
}

// --- parameters ------------------------------------------------------------

MapParams TF_RMapa_SIGSIF_DED063::snapshot() const
{
    // Copies the controls as they stand, without running a check or a lookup. Code and description
    // are taken separately and can differ if a code was set without its check.
    MapParams p;
    // Without a current row the company and line fields keep their defaults, as in a window that
    // was not shown yet.
    auto rowOk = [](const db::Query *q) { return q && q->isOpen() && !q->isEmpty() && !q->eof(); };
    if (rowOk(m_qEmpresa.get())) {
        p.codigoEmpresa = m_qEmpresa->asFloat(QStringLiteral("codigo_empresa"));
        p.empresaTexto = empresaTexto(m_qEmpresa->asFloat(QStringLiteral("codigo_empresa")),
                                      m_qEmpresa->asString(QStringLiteral("razao_social")));
    }
    // The text goes along with the date, because a blank field has no valid date but still yields
    // a text, a single blank.
    p.dataInicialTexto = cxDataInicial->fieldText();
    p.dataFinalTexto = cxDataFinal->fieldText();
    p.dataInicial = cxDataInicial->value();
    p.dataFinal = cxDataFinal->value();
    p.numCategoria = NumCategoria->value();
    p.lbCategoria = lbCategoria->text();
    p.numSIF = NumSIF->value();
    p.lbGrupoSIF = lbGrupoSIF->text();

    p.ckMapaAbate = ckMapaAbate->isChecked();
    // The line is filled even when the slaughter map is off; it counts only together with
    // ckMapaAbate.
    if (rowOk(m_qLinha.get())) {
        p.idLinhaProducao = m_qLinha->asFloat(QStringLiteral("id_linha_producao"));
        p.linhaDescricao = m_qLinha->asString(QStringLiteral("descricao"));
    }
    p.ckOrdMunicipio = ckOrdMunicipio->isChecked();

    p.ckMapaRecebimento = CkMapaRecebimento->isChecked();
    p.chkRetEst = chkRetEst->isChecked();
    p.chkComp = chkComp->isChecked();
    p.chkRetArm = chkRetArm->isChecked();
    p.chkTransP = chkTransP->isChecked();
    p.chkTransTri = chkTransTri->isChecked();
    p.chkProdRast = chkProdRast->isChecked();
    p.chkAbertos = chkAbertos->isChecked();
    p.chkEncerrados = ChkEncerrados->isChecked();
    // Variant ticks are copied without regard to the map's own tick, and both can be set under
    // stock.
    p.ckInterMapRec = ckInterMapRec->isChecked();
    p.ckImpMapRec = ckImpMapRec->isChecked();

    p.ckMapaVendas = ckMapaVendas->isChecked();
    p.edDestino = edDestino->text();
    p.lbDestino = lbDestino->text();
    p.ckEstadualMapaVendas = ckEstadualMapaVendas->isChecked();
    p.ckInternacionalMapaVendas = ckInternacionalMapaVendas->isChecked();

    p.ckMapaProducao = ckMapaProducao->isChecked();
    // Each line becomes one code as text. An empty box gives an empty list, which the label beside
    // it shows as "all".
    p.memoLinhaProd = memoLines(memoLinhaProd);
    p.lbLinhaProducao = lbLinhaProducao->text();
    p.cbTipoProd = cbTipoProd->currentIndex();
    p.numLote = NumLote->value();
    p.lbLote = lbLote->text();
    p.numFamilia = NumFamilia->value();
    p.lbFamilia = lbFamilia->text();
    p.numFamiliaRend = NumFamiliaREND->value();
    p.lbFamiliaRend = lbFamiliaRend->text();
    p.numGrupo = NumGrupo->value();
    p.lbGrupo = lbGrupo->text();
    p.numLinha = NumLinha->value();
    p.lbLinha = lbLinha->text();
    p.numOrdem = NumOrdem->value();
    p.lbOrdem = lbOrdem->text();
    p.ckVisualizaSobras = ckvisualizaSobras->isChecked();
    // These two lists name what is to be left out, so an empty one leaves out nothing.
    p.memoLinhaProdNao = memoLines(MemoLinhaProdNao);
    p.memoGrupoSIFNao = memoLines(MemoGrupoSIFNao);

    p.ckMapaEstoque = ckMapaEstoque->isChecked();
    p.ckProdutos = ckProdutos->isChecked();
    p.numCategoriaProd = NumCategoriaProd->value();
    p.numSIFProd = NumSIFProd->value();
    p.ckSifBr = ckSifBr->isChecked();
    return p;
}

} // namespace ded::report
