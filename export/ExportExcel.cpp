/*
 * Lets the user move column names between two lists and copies the chosen columns of a row source
 * into a sheet of an .xlsx workbook. setDataSet() stores the row source and its field
 * descriptions, and showing the dialog fills the left list from them. Each list item carries its
 * index into Fields, and that index leads ParaExcel() back to the field. B_OKClick() passes the
 * right list, in its order, to ParaExcel(), which builds the sheet, writes the workbook and asks
 * for it to be opened. The sheets and path stay in the dialog, so a later export can extend the
 * same file.
 */
#include "ExportExcel.h"

#include "db/Query.h"
#include "engine/Pipeline.h"
#include "forms/Guard.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QShowEvent>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>

namespace ded::exporter {

namespace {

// The fixed x and width centre the button in the gap between the lists: it spans 210 to 254, while
// the left list ends at 204 and the right one starts at 260.
QToolButton *arrowButton(QWidget *parent, const char *name, const QString &text, const QString &hint, int y)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setGeometry(210, y, 44, 44);
    return b;
}

// Typed dates are taken directly and anything else is parsed from its text, one format after
// another until one is valid. Text that fits none gives an invalid QDateTime, which the caller
// receives unchecked.
QDateTime asDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString text = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Only the first ten characters are read, so "25/12/2024 10:30" becomes 25 December 2024 at
    // midnight and its time is dropped.
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text.left(10), QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    // Last attempt, for text that starts with an ISO date but has a tail the earlier formats
    // reject; the date is kept, at midnight.
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

} // namespace

// The tag stays 0, so ParaExcel() writes the non-null values of these fields as text, numbers and
// dates included.
std::vector<ExportField> fieldsOf(const engine::RowSource &rows)
{
    std::vector<ExportField> fields;
    for (const QString &name : rows.fieldNames()) {
        ExportField f;
        f.name = name;
        f.displayName = name;
        fields.push_back(f);
    }
    return fields;
}

// Builds the fixed layout, whose bands fill the height of 374: 74 for the name, 256 for the lists,
// 14 for the gauge and 30 for the buttons. The widgets have the dialog or one of its panels as
// parent, so Qt deletes them with it.
TF_Export_Excel::TF_Export_Excel(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Export_Excel"));
    setWindowTitle(QStringLiteral("Exportação de dados"));
    setFixedSize(464, 374);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 464, 74);
    lblNomDst = new QLabel(QStringLiteral("Nome da planilha:"), Panel1);
    lblNomDst->setObjectName(QStringLiteral("lblNomDst"));
    lblNomDst->setGeometry(10, 10, 200, 16);
    edNomDst = new QLineEdit(Panel1);
    edNomDst->setObjectName(QStringLiteral("edNomDst"));
    edNomDst->setGeometry(10, 28, 294, 22);
    ckNovoDst = new QCheckBox(QStringLiteral("Nova pasta"), Panel1);
    ckNovoDst->setObjectName(QStringLiteral("ckNovoDst"));
    ckNovoDst->setGeometry(316, 30, 130, 20);
    ckNovoDst->setChecked(true);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 74, 464, 256);
    Label1 = new QLabel(QStringLiteral("  Colunas Disponíveis"), Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(4, 2, 200, 16);
    Label2 = new QLabel(QStringLiteral("Colunas Selecionadas  "), Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(260, 2, 200, 16);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbOrigem = new QListWidget(Panel2);
    lbOrigem->setObjectName(QStringLiteral("lbOrigem"));
    lbOrigem->setGeometry(4, 20, 200, 232);
    lbOrigem->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbDestino = new QListWidget(Panel2);
    lbDestino->setObjectName(QStringLiteral("lbDestino"));
    lbDestino->setGeometry(260, 20, 200, 232);
    lbDestino->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SpeedButton1 = arrowButton(Panel2, "SpeedButton1", QStringLiteral(">"), QStringLiteral("Marca um Estado"), 30);
    SpeedButton2 =
        arrowButton(Panel2, "SpeedButton2", QStringLiteral(">>"), QStringLiteral("Marca todos os Estados"), 80);
    SpeedButton3 = arrowButton(Panel2, "SpeedButton3", QStringLiteral("<"), QStringLiteral("Desmarca um Estado"), 140);
    SpeedButton4 =
        arrowButton(Panel2, "SpeedButton4", QStringLiteral("<<"), QStringLiteral("Desmarca todos os Estados"), 190);
    SpeedButton3->setEnabled(false);
    SpeedButton4->setEnabled(false);

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setGeometry(0, 330, 464, 14);
    Gauge1->setTextVisible(false);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: blue; }"));
    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setGeometry(0, 344, 464, 30);
    B_OK = new QToolButton(ToolBar1);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_OK->setText(QStringLiteral("&Ok"));
    B_OK->setToolTip(QStringLiteral("OK"));
    B_OK->setGeometry(300, 2, 75, 26);
    B_OK->setEnabled(false);
    B_Sair = new QToolButton(ToolBar1);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Sair->setToolTip(QStringLiteral("Sai do programa"));
    B_Sair->setGeometry(380, 2, 75, 26);

    // Defaults that a caller may replace. ParaExcel() calls onMascarar without testing it, so it
    // must stay callable; an empty abrirArquivo is allowed and counts as "no program opened the
    // file".
    onMascarar = [](const QString &text, bool) { return text; };
    abrirArquivo = [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    Pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { guarded([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { guarded([this] { SpeedButton2Click(); }); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { guarded([this] { SpeedButton3Click(); }); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { guarded([this] { SpeedButton4Click(); }); });
    // A double click runs the same method as the arrow button, so it moves the whole selection of
    // that list.
    connect(lbOrigem, &QListWidget::itemDoubleClicked, this, [this] { guarded([this] { SpeedButton1Click(); }); });
    connect(lbDestino, &QListWidget::itemDoubleClicked, this, [this] { guarded([this] { SpeedButton3Click(); }); });
    connect(B_OK, &QToolButton::clicked, this, [this] { guarded([this] { B_OKClick(); }); });
    connect(B_Sair, &QToolButton::clicked, this, &QDialog::close);
}

TF_Export_Excel::~TF_Export_Excel() = default;

// The row source is kept as a bare pointer and is not deleted here, so it must outlive the exports
// made from it. A null source with no fields leaves Fields empty.
void TF_Export_Excel::setDataSet(engine::RowSource *rows, std::vector<ExportField> fields)
{
    DataSet1 = rows;
    Fields = fields.empty() && rows ? fieldsOf(*rows) : std::move(fields);
}

void TF_Export_Excel::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running FormShow() for them would throw away the columns already chosen.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

// Starts the choice again with every field on the left, but keeps a sheet name that is already in
// the edit box.
void TF_Export_Excel::FormShow()
{
    lbOrigem->clear();
    lbDestino->clear();
    if (edNomDst->text().isEmpty())
        edNomDst->setText(QStringLiteral("Planilha"));
    for (int i = 0; i < int(Fields.size()); ++i) {
        auto *item = new QListWidgetItem(Fields[size_t(i)].displayName, lbOrigem);
        // The index, not the text, identifies the field, so two fields with the same display name
        // stay distinct. Fields must therefore not be reordered or shortened while the lists are
        // filled.
        item->setData(Qt::UserRole, i);
    }
    VerBotoes();
}

// Must run after each change of the lists; OK is enabled only while at least one column is chosen.
void TF_Export_Excel::VerBotoes()
{
    SpeedButton1->setEnabled(lbOrigem->count() > 0);
    SpeedButton2->setEnabled(lbOrigem->count() > 0);
    SpeedButton3->setEnabled(lbDestino->count() > 0);
    SpeedButton4->setEnabled(lbDestino->count() > 0);
    B_OK->setEnabled(lbDestino->count() > 0);
}

int TF_Export_Excel::GetFirstSelection(QListWidget *List)
{
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->isSelected())
            return i;
    return -1;
}

void TF_Export_Excel::MoveSelected(QListWidget *List, QListWidget *Items)
{
    // From the last item to the first: several moved at once arrive in
    // reverse order of their position.
    for (int i = List->count() - 1; i >= 0; --i) {
        if (!List->item(i)->isSelected())
            continue;
        // takeItem() gives up the list's ownership of the item and addItem() hands it to the other
        // list. Removing from the end leaves the positions still to be visited unchanged.
        QListWidgetItem *item = List->takeItem(i);
        item->setSelected(false);
        Items->addItem(item);
    }
}

// Selects the item that moved into the place of the first one taken, so repeated clicks walk
// through the list. If the last of five items (index 4) was moved, four remain and index 3 is
// selected; an empty list gives -1 and nothing is selected.
void TF_Export_Excel::SetItem(QListWidget *List, int Index)
{
    List->setFocus();
    if (Index == -1)
        Index = 0;
    if (Index > List->count() - 1)
        Index = List->count() - 1;
    if (Index >= 0)
        List->item(Index)->setSelected(true);
    VerBotoes();
}

void TF_Export_Excel::SpeedButton1Click()
{
    // Needed because a double click gets here without passing through the button's own enabled
    // state.
    if (!SpeedButton1->isEnabled())
        return;
    const int index = GetFirstSelection(lbOrigem);
    MoveSelected(lbOrigem, lbDestino);
    SetItem(lbOrigem, index);
}

void TF_Export_Excel::SpeedButton2Click()
{
    // Taking from the front and appending keeps the order, so A, B, C arrive as A, B, C, unlike in
    // MoveSelected().
    while (lbOrigem->count() > 0) {
        QListWidgetItem *item = lbOrigem->takeItem(0);
        item->setSelected(false);
        lbDestino->addItem(item);
    }
    SetItem(lbOrigem, 0);
}

void TF_Export_Excel::SpeedButton3Click()
{
    if (!SpeedButton3->isEnabled())
        return;
    const int index = GetFirstSelection(lbDestino);
    MoveSelected(lbDestino, lbOrigem);
    SetItem(lbDestino, index);
}

void TF_Export_Excel::SpeedButton4Click()
{
    while (lbDestino->count() > 0) {
        QListWidgetItem *item = lbDestino->takeItem(0);
        item->setSelected(false);
        lbOrigem->addItem(item);
    }
    SetItem(lbDestino, 0);
}

// The order of the right list becomes the order of the sheet's columns.
TF_Export_Excel::Campos TF_Export_Excel::chosen() const
{
    Campos c;
    for (int i = 0; i < lbDestino->count(); ++i)
        c.emplace_back(lbDestino->item(i)->text(), lbDestino->item(i)->data(Qt::UserRole).toInt());
    return c;
}

void TF_Export_Excel::B_OKClick()
{
    WaitCursor wait;
    if (!DataSet1)
        return;
    ParaExcel(*DataSet1, chosen(), edNomDst->text(), ckNovoDst->isChecked());
}

// The time is written with hyphens because Windows file names cannot hold colons. The stamp is
// exact to the second, so a name already in use gets " (2)", then " (3)" and so on.
QString TF_Export_Excel::newWorkbookPath() const
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    QDir dir(Pasta.isEmpty() ? QDir::tempPath() : Pasta);
    QString path = dir.filePath(QStringLiteral("Exportação de dados %1.xlsx").arg(stamp));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("Exportação de dados %1 (%2).xlsx").arg(stamp).arg(n));
    return path;
}

void TF_Export_Excel::ParaExcel(engine::RowSource &DataSet, const Campos &campos, QString NomPlan, bool NovaPasta)
{
    if (NomPlan.isEmpty())
        NomPlan = QStringLiteral("Plan");
    // Without a new workbook the sheets and path of the previous export are kept, and the new
    // sheet is added after them.
    if (m_workbook.empty() || NovaPasta) {
        m_workbook.clear();
        m_workbookPath = newWorkbookPath();
    }
    // The counter is not reset for a new workbook: "Planilha" gives "Planilha1" on the first
    // export and "Planilha2" on the second, whichever file it goes to.
    ++ContPlan;
    WorkbookSheet sheet;
    sheet.name = worksheetName(NomPlan + QString::number(ContPlan));
    std::vector<int> sourceIndex;
    for (const auto &campo : campos) {
        const ExportField &f = Fields.at(size_t(campo.second));
        WorkbookColumn col;
        col.header = f.displayName;
        // The wider of header and field: a 14-character header over a display width of 10 gives
        // 14.
        col.width = f.displayName.size() < f.displayWidth ? f.displayWidth : f.displayName.size();
        if (f.tag == 2)
            col.numberFormat = f.displayFormat;
        sheet.columns.push_back(col);
        // Positions are looked up once, before the walk. A negative one marks a field the source
        // does not have, and its cells stay empty.
        sourceIndex.push_back(DataSet.fieldIndex(f.name));
    }
    // Progress over the rows; the count is known only after the walk for a
    // source read as it goes, so the gauge follows the rows written.
    Gauge1->setMinimum(1);
    Gauge1->setValue(1);
    // Counts the header as row 1, so the first data row is 2.
    int row = 1;
    for (DataSet.first(); !DataSet.eof(); DataSet.next()) {
        ++row;
        std::vector<WorkbookCell> cells;
        for (size_t j = 0; j < campos.size(); ++j) {
            const ExportField &f = Fields.at(size_t(campos[j].second));
            const QVariant v = sourceIndex[j] >= 0 ? DataSet.value(sourceIndex[j]) : QVariant();
            if (v.isNull()) {
                cells.push_back(WorkbookCell());
            } else if (f.tag == 2) {
                cells.push_back(WorkbookCell::ofNumber(v.toDouble()));
            } else if (f.tag == 3) {
                cells.push_back(WorkbookCell::ofDate(asDateTime(v)));
            } else {
                cells.push_back(WorkbookCell::ofText(onMascarar(db::displayText(v), f.tag == 1)));
            }
        }
        sheet.rows.push_back(std::move(cells));
        // The maximum has to grow first, since QProgressBar ignores a value outside its range.
        // From Qt's default of 100, the hundredth data row (row 101) is the first to raise it.
        if (Gauge1->maximum() < row)
            Gauge1->setMaximum(row);
        Gauge1->setValue(row);
    }
    m_workbook.push_back(std::move(sheet));
    // The workbook is written whole every time: its earlier sheets and this one.
    writeWorkbook(m_workbook, m_workbookPath);
    // The file is already written at this point, so a failure to open it only leads to a message
    // saying where it is.
    if (!abrirArquivo || !abrirArquivo(m_workbookPath))
        informar(QStringLiteral("Nenhum programa abriu a planilha.\nO arquivo foi gravado em:\n%1")
                     .arg(QDir::toNativeSeparators(m_workbookPath)));
}

void TF_Export_Excel::informar(const QString &text)
{
    QMessageBox box(QMessageBox::Information, windowTitle(), text, QMessageBox::Ok, this);
    box.exec();
}

} // namespace ded::exporter
