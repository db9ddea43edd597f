#include "Inconsistencia.h"

#include "db/Kelmo.h"
#include "db/Query.h"
#include "engine/Model.h"
#include "engine/Pipeline.h"
#include "engine/Template.h"
#include "forms/Guard.h"
#include "forms/PrintForm5.h"
#include "maps/QueryRowSource.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QToolButton>

namespace ded::errors {

namespace {
constexpr int kGridCharacters = 250;
}

const std::vector<InconsistenciaModel::Column> &InconsistenciaModel::columns()
{
    static const std::vector<Column> c = {
        {"CODIGO_EMPRESA", QStringLiteral("Empresa"), 76},
        {"DATA", QStringLiteral("Data"), 74},
        {"CHAVE", QStringLiteral("Chave"), 69},
        {"ESPECIE", QStringLiteral("Espécie"), 126},
        {"DOCUMENTO", QStringLiteral("Documento"), 146},
        {"DESCRICAO", QStringLiteral("Descrição"), 0},
    };
    return c;
}

void InconsistenciaModel::setQuery(db::Query *q)
{
    beginResetModel();
    m_query = q;
    m_rows = q && q->isOpen() ? q->recordCount() : 0;
    endResetModel();
}

int InconsistenciaModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int InconsistenciaModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant InconsistenciaModel::data(const QModelIndex &index, int role) const
{
    if (!m_query || !index.isValid() || index.row() >= m_rows)
        return {};
    const Column &c = columns()[size_t(index.column())];
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 || index.column() == 2 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                          : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    m_query->moveTo(index.row());
    const QVariant v = m_query->value(QString::fromLatin1(c.field));
    if (v.isNull())
        return QString();
    if (QByteArrayView(c.field) == "DATA")
        return m_query->asDateTime(QStringLiteral("DATA")).date().toString(QStringLiteral("dd/MM/yyyy"));
    return db::displayText(v);
}

QVariant InconsistenciaModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns().size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns()[size_t(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignCenter);
    return {};
}

QStringList TF_ProcessarContabilizacaoInconsistencia::inconsistenciaSql()
{
    return {QStringLiteral("SELECT i.*, SUBSTR(i.descricao_erro, 1, %1) AS descricao").arg(kGridCharacters),
            QStringLiteral("  FROM KELMO_FIS.INCONSISTENCIA_CONTABILIZACAO i"),
            QStringLiteral(" ORDER BY i.data NULLS LAST, i.especie NULLS LAST")};
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);

    ToolButton1 = new QFrame(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFrameShape(QFrame::VLine);
    ToolButton1->setFrameShadow(QFrame::Sunken);
    ToolButton1->setGeometry(66, 0, 8, 26);
    B_Imprime = makeToolButton(ToolBar1, QStringLiteral("B_Imprime"), 74, QStringLiteral("&Imprime"),
                               QStringLiteral("Imprimir o relatório"));
    connect(B_Imprime, &QToolButton::clicked, this, [this] { guarded([this] { B_ImprimeClick(); }); });

    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->setWordWrap(false);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->verticalHeader()->setDefaultSectionSize(20);
    // The column widths are those of an 8-point font.
    QFont gridFont = cxGrid1->font();
    gridFont.setPointSize(8);
    cxGrid1->setFont(gridFont);
    DS_Inconsistencia = new InconsistenciaModel(this);
    cxGrid1->setModel(DS_Inconsistencia);
    QHeaderView *h = cxGrid1->horizontalHeader();
    h->setDefaultAlignment(Qt::AlignCenter);
    const auto &cols = InconsistenciaModel::columns();
    for (int i = 0; i < int(cols.size()); ++i) {
        if (cols[size_t(i)].width > 0)
            cxGrid1->setColumnWidth(i, cols[size_t(i)].width);
    }
    h->setStretchLastSection(true);

    footerTotal = new QLabel(this);
    footerTotal->setObjectName(QStringLiteral("footerTotal"));
    footerTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footerTotal->setFrameShape(QFrame::Panel);
    footerTotal->setFrameShadow(QFrame::Sunken);

    // The header texts of the printed listing.
    sEmpresaContabil = db::NomeEmpresa(db::EmpresaAtual());
    const QString hoje = db::DataServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;

    Q_Inconsistencia = std::make_unique<db::Query>();
    Q_Inconsistencia->setSql(inconsistenciaSql());
    Q_Inconsistencia->open();

    Relatorio = engine::loadTemplateFile(QStringLiteral(":/errors/Relatorio.report"));
    m_pipeline = std::make_unique<maps::QueryRowSource>(*Q_Inconsistencia);
    Relatorio->setPipeline(m_pipeline.get());
    Relatorio->setBeforePrint([this](engine::Report &r) { RelatorioBeforePrint(r); });
    refreshGrid();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    cxGrid1->setModel(nullptr);
    if (Relatorio)
        Relatorio->setPipeline(nullptr);
}

void TF_ProcessarContabilizacaoInconsistencia::refreshGrid()
{
    DS_Inconsistencia->setQuery(Q_Inconsistencia.get());
    footerTotal->setText(QStringLiteral("Total:") + QLocale().toString(DS_Inconsistencia->rowCount()));
    layoutGrid();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    Relatorio->deviceType = engine::DeviceType::Printer;
    Relatorio->print();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(engine::Report &report)
{
    report.label(QStringLiteral("pplbEmpresa")).setText(sEmpresaContabil);
    report.label(QStringLiteral("pplbPeriodo")).setText(sPeriodoContabil);
}

void TF_ProcessarContabilizacaoInconsistencia::resizeEvent(QResizeEvent *event)
{
    TF_Single_Form5::resizeEvent(event);
    layoutGrid();
}

void TF_ProcessarContabilizacaoInconsistencia::layoutGrid()
{
    if (!cxGrid1)
        return;
    const int top = kToolBarHeight;
    const int footer = 22;
    cxGrid1->setGeometry(0, top, width(), height() - top - footer);
    footerTotal->setGeometry(0, height() - footer, cxGrid1->columnWidth(0), footer);
}

} // namespace ded::errors
