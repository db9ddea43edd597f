/*
 * Lets the user filter the caller's statement by word and active flag, and returns the chosen
 * values as text. Open() first runs the wrapped statement unfiltered to learn its columns, sets up
 * the lists from them and then starts the modal loop, where showEvent() queues the first search().
 * Each search builds the statement afresh, binds the values and goes through reopen(). The grid
 * shows m_proxy, a sorted view of m_model, so grid rows must be mapped to the source before they
 * are used as query rows. When Open() ends, the parameters are reset and must be filled again.
 */
#include "PesquisaGlobal5Report.h"

#include "Messages.h"
#include "WordSearch.h"
#include "db/SqlMarkers.h"
#include "forms/Forms5.h"
#include "forms/Guard.h"
#include "forms/PrintForm5.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>

namespace ded::lookup {

namespace {
// Room for the lowest control on the panel, pnlAtivo, which ends at 30 + 24 = 54.
constexpr int kPanelHeight = 57;
constexpr int kTickPanelHeight = 25;
// Limit on ordinary columns; Open() allows the status and tick columns on top of it.
constexpr int kMaxShownColumns = 9;

// The grid's sort: rows equal on the clicked column follow the other columns
// in their order, in the same direction (the proxy turns the whole
// comparison round for a descending sort), so that the rows of a statement
// without an order of its own come in one order whatever the engine.
class TieBreakingSort : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // If neither row comes before the other on the clicked column, the remaining columns decide
    // from left to right: rows (1, X) and (2, X) sorted on the second column are ordered by 1 < 2.
    // Rows equal everywhere give false both ways, as a sort comparison must. The base class is
    // named in each call because a plain lessThan() would call this override again.
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        if (QSortFilterProxyModel::lessThan(left, right))
            return true;
        if (QSortFilterProxyModel::lessThan(right, left))
            return false;
        const QAbstractItemModel *m = sourceModel();
        for (int c = 0; c < m->columnCount(); ++c) {
            if (c == left.column())
                continue;
            const QModelIndex l = m->index(left.row(), c), r = m->index(right.row(), c);
            if (QSortFilterProxyModel::lessThan(l, r))
                return true;
            if (QSortFilterProxyModel::lessThan(r, l))
                return false;
        }
        return false;
    }
};
} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(526, 380);

    const ToolBarStrip strip = makeToolBarStrip(this);
    layoutToolBarStrip(strip, width());
    B_OK = makeToolButton(strip.bar, QStringLiteral("B_OK"), 0, QStringLiteral("&OK"), QString());
    B_Cancela = makeToolButton(strip.bar, QStringLiteral("B_Cancela"), 65, QStringLiteral("&Cancela"), QString());
    B_Localiza = makeToolButton(strip.bar, QStringLiteral("B_Localiza"), 139, QStringLiteral("&Localizar"),
                                QStringLiteral("Localiza um registro"));
    // Enabled by the textChanged connection once the box holds text; F3 and Return search without
    // this button.
    B_Localiza->setEnabled(false);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(8, 4, 150, 22);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(operators5());
    ComboBox2->setGeometry(162, 4, 90, 22);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(256, 4, 150, 22);
    Word_Search->installEventFilter(this);
    pnlAtivo = new QWidget(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    pnlAtivo->setGeometry(8, 30, 250, 24);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkAtivos->setGeometry(0, 2, 80, 20);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    chkInativos->setGeometry(90, 2, 90, 20);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioMaiuscula->setGeometry(414, 2, 108, 17);
    RadioMinuscula->setGeometry(414, 19, 108, 17);
    RadioIdentico->setGeometry(414, 36, 108, 17);

    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto tickButton = [this](const char *name, const QString &hint, const QString &text, int x) {
        auto *b = new QToolButton(pnlMultiplasSelecao);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setText(text);
        b->setAutoRaise(true);
        b->setGeometry(x, 0, 28, 25);
        return b;
    };
    b_SelecionarTodos = tickButton("b_SelecionarTodos", QStringLiteral("Selecionar Todos"), QStringLiteral("☑"), 2);
    b_DesmarcarTodos = tickButton("b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"), QStringLiteral("☐"), 32);
    b_InverterSelecao = tickButton("b_InverterSelecao", QStringLiteral("Inverter Seleção"), QStringLiteral("⇄"), 62);

    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    m_model = new QueryModel(this);
    m_model->setPageSize(0); // sorting in memory needs every row
    m_proxy = new TieBreakingSort(this);
    m_proxy->setSourceModel(m_model);
    cxGrid1->setModel(m_proxy);
    cxGrid1->setSortingEnabled(true);
    // setSortingEnabled() switches the sort arrow on, so it has to be hidden after that call.
    cxGrid1->horizontalHeader()->setSortIndicatorShown(false);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->verticalHeader()->setDefaultSectionSize(18);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Selected row: white on dark blue.
    QPalette pal = cxGrid1->palette();
    pal.setColor(QPalette::Highlight, QColor(10, 36, 106));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    // The same colours for the inactive state keep the selected row readable as such while the
    // focus is in the word box.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, QColor(10, 36, 106));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    cxGrid1->setPalette(pal);

    connect(B_OK, &QToolButton::clicked, this, &QDialog::accept);
    connect(B_Cancela, &QToolButton::clicked, this, &QDialog::reject);
    connect(B_Localiza, &QToolButton::clicked, this, [this] { guarded([this] { search(); }); });
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString &t) { B_Localiza->setEnabled(!t.isEmpty()); });
    // clicked() is sent for user clicks but not for setChecked(), so resetting the boxes in
    // showEvent() starts no search.
    connect(chkAtivos, &QCheckBox::clicked, this, [this] { guarded([this] { search(); }); });
    connect(chkInativos, &QCheckBox::clicked, this, [this] { guarded([this] { search(); }); });
    connect(b_SelecionarTodos, &QToolButton::clicked, this, [this] { tickAll(1); });
    connect(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { tickAll(0); });
    connect(b_InverterSelecao, &QToolButton::clicked, this, [this] { tickAll(-1); });
    // The index belongs to the sorted view and is mapped before the row is ticked. With multiple
    // selection, a double click outside the tick column ticks the row first, so that it is among
    // the returned ones; in the tick column it just accepts.
    connect(cxGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (m_model->totalRows() == 0)
            return;
        if (m_multi && i.column() != 0)
            m_model->setTicked(m_proxy->mapToSource(i).row(), true);
        accept();
    });
    layoutControls();
}

// Query is a member and goes before the child model does, so the model is emptied first.
TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report()
{
    m_model->clear();
}

// Upper case is the answer when neither of the other two buttons is checked, which is also the
// starting choice.
CaseOption TF_PesquisaGlobal5Report::caseOption() const
{
    if (RadioMinuscula->isChecked())
        return CaseOption::Minusculas;
    if (RadioIdentico->isChecked())
        return CaseOption::Identico;
    return CaseOption::Maiusculas;
}

void TF_PesquisaGlobal5Report::layoutControls()
{
    int y = TF_Global_Form5::kToolBarHeight;
    Panel1->setGeometry(0, y, width(), kPanelHeight);
    y += kPanelHeight;
    int bottom = height();
    // The tick buttons take a strip at the bottom when multiple selection is on; isHidden() also
    // works before the dialog is on screen.
    if (!pnlMultiplasSelecao->isHidden()) {
        bottom -= kTickPanelHeight;
        pnlMultiplasSelecao->setGeometry(0, bottom, width(), kTickPanelHeight);
    }
    cxGrid1->setGeometry(0, y, width(), std::max(0, bottom - y));
}

void TF_PesquisaGlobal5Report::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutControls();
}

// The caller's statement becomes a derived table named T, so a filter can be put on its result
// columns without touching its own conditions.
QStringList TF_PesquisaGlobal5Report::baseStatement() const
{
    return wrapStatement(parametrosPesquisa.Sql, QStringLiteral("T"), QString(), QStringLiteral("SELECT T.*  FROM ("));
}

// The result is a row number of the query, not the position in the sorted grid, so it can be
// passed to m_model directly.
int TF_PesquisaGlobal5Report::currentRow() const
{
    const QModelIndex i = cxGrid1->currentIndex();
    return i.isValid() ? m_proxy->mapToSource(i).row() : -1;
}

// The status column is hidden; with few columns they share the grid's width,
// with more each is as wide as its contents. A reopening resets the header,
// so this runs after each one.
void TF_PesquisaGlobal5Report::arrangeColumns()
{
    QHeaderView *header = cxGrid1->horizontalHeader();
    // Sets every column, shown or hidden, so one hidden for an earlier statement comes back; a
    // position of -1 hides none.
    for (int i = 0; i < m_model->columnCount(); ++i)
        cxGrid1->setColumnHidden(i, i == m_statusPos);
    if (m_fewColumns) {
        // The general mode is set first because it applies to all sections and would undo the
        // fixed tick column.
        header->setSectionResizeMode(QHeaderView::Stretch);
        if (m_multi) {
            header->setSectionResizeMode(0, QHeaderView::Fixed);
            cxGrid1->setColumnWidth(0, 41);
        }
    } else {
        header->setSectionResizeMode(QHeaderView::Interactive);
        // Fitting to contents also changes the tick column, so its width is set afterwards.
        cxGrid1->resizeColumnsToContents();
        if (m_multi)
            cxGrid1->setColumnWidth(0, 41);
    }
}

void TF_PesquisaGlobal5Report::reopen()
{
    m_model->clear();
    Query.close();
    {
        WaitCursor wait;
        Query.open();
    }
    m_model->setQuery(&Query);
    arrangeColumns();
    // Row 0 is taken from the proxy, so the top row as sorted becomes current. With multiple
    // selection the cursor goes to column 1, beside the ticks.
    if (m_model->rowCount() > 0)
        cxGrid1->selectionModel()->setCurrentIndex(m_proxy->index(0, m_multi ? 1 : 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    // Runs on each way out, exceptions included, after the return value is built. Clearing
    // m_inOpen stops a later plain show() from queuing a search.
    struct Done {
        TF_PesquisaGlobal5Report *d;
        ~Done()
        {
            d->m_model->clear();
            d->Query.close();
            d->resetParametros();
            d->m_inOpen = false;
        }
    } done{this};
    std::optional<QStringList> result;
    try {
        const TParametrosPesquisa &p = parametrosPesquisa;
        m_multi = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(m_multi);
        m_model->setTickColumn(m_multi ? 0 : -1);

        // Without a given name, a statement that mentions ATIVO anywhere, in any letter case, is
        // taken to have a status column of that name. This decides whether the check boxes appear;
        // the filter itself also needs a matching column, looked up below.
        QString status = p.nomeCampoAtivo;
        if (status.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
            status = QStringLiteral("ATIVO");
        pnlAtivo->setVisible(!status.isEmpty());

        Query.setSql(baseStatement());
        bindAll(Query, p.bindings);
        reopen();
        // Too many columns ends the call as a cancel would, before anything is shown. With both a
        // status name and ticks, 9 + 1 + 1 = 11 fields pass and 12 do not.
        if (Query.fieldCount() > kMaxShownColumns + (status.isEmpty() ? 0 : 1) + (m_multi ? 1 : 0))
            return std::nullopt;

        ComboBox1->clear();
        m_status.clear();
        int statusPos = -1;
        // The list is filled in field order, so at this point an entry's index equals its field
        // number. Names are compared without regard to case, but m_status keeps the query's own
        // spelling for quoting.
        for (int i = 0; i < Query.fieldCount(); ++i) {
            const QString name = Query.fieldName(i);
            ComboBox1->addItem(name);
            if (!status.isEmpty() && name.toUpper() == status.toUpper()) {
                statusPos = i;
                m_status = name;
            }
        }
        m_model->setStatusColumn(statusPos);
        m_statusPos = statusPos;
        // The status entry goes before SEL does: removing entry 0 first would shift the rest and
        // make statusPos point at the wrong one.
        if (statusPos >= 0)
            ComboBox1->removeItem(statusPos);
        // Counted without the status column but with SEL, so with ticks at most two data columns
        // count as few.
        m_fewColumns = ComboBox1->count() <= 3;
        // Needed again because reopen() arranged the columns before m_statusPos and m_fewColumns
        // were known for this statement.
        arrangeColumns();
        if (m_multi)
            ComboBox1->removeItem(0); // SEL
        // Both defaults count from 1, the field among the entries still listed: 2 picks the
        // second. A value of 0 becomes -1 and selects nothing, and search() then leaves the word
        // out.
        ComboBox1->setCurrentIndex(p.DefaultField.toInt() - 1);
        ComboBox2->setCurrentIndex(p.DefaultOperator.toInt() - 1);
        layoutControls();

        const int resultField = p.ResultField.toInt();
        m_inOpen = true;
        setResult(Rejected);
        if (exec() != Accepted)
            return std::nullopt;
        result = QStringList();
        // ResultField does not count the tick column: 1 means column 1 with ticks and column 0
        // without.
        const int col = m_multi ? resultField : resultField - 1;
        // From here an accepted dialog returns a list, possibly empty if no row is current or
        // ticked; cancel returns no list.
        if (!m_multi) {
            const int row = currentRow();
            if (row >= 0)
                result->append(QueryModel::text(m_model->value(row, col)));
        } else if (m_model->totalRows() == 1) {
            result->append(QueryModel::text(m_model->value(0, col)));
        } else {
            // Ticked rows come in query order, whatever the grid's sorting.
            for (int row = 0; row < m_model->totalRows(); ++row)
                if (m_model->ticked(row))
                    result->append(QueryModel::text(m_model->value(row, col)));
        }
        return result;
    } catch (const std::exception &) {
        // Before the dialog is accepted, result is still unset, so a failed preparation looks to
        // the caller like a cancel.
        return result;
    }
}

void TF_PesquisaGlobal5Report::search()
{
    // With both boxes off no row could qualify, so the user is told and the grid keeps its rows.
    if (!pnlAtivo->isHidden() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        showMessage(this, QMessageBox::Information,
                    QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    WaitCursor wait;
    QStringList where;
    QString wordValue;
    const bool word = !ComboBox1->currentText().isEmpty();
    if (word) {
        const WordFilter f =
            wordFilter(ComboBox1->currentText(), ComboBox2->currentText(), caseOption(), Word_Search->text());
        where << f.line;
        wordValue = f.value;
    }
    // One box alone adds a condition: Ativos gives = 1, Inativos = 0. With both ticked no
    // condition is added, which also lets through rows whose flag is neither.
    if (!pnlAtivo->isHidden() && !m_status.isEmpty()) {
        QString entry;
        if (chkAtivos->isChecked() && !chkInativos->isChecked())
            entry = QStringLiteral(" AND %1 = 1 ").arg(quoteIdentifier(m_status));
        else if (!chkAtivos->isChecked() && chkInativos->isChecked())
            entry = QStringLiteral(" AND %1 = 0 ").arg(quoteIdentifier(m_status));
        if (!entry.isEmpty()) {
            // The status entry starts with AND, so without a word line it needs a WHERE to follow.
            if (where.isEmpty())
                where << QStringLiteral("WHERE 1 = 1");
            where << entry;
        }
    }
    // Starting from the base statement each time keeps filters of earlier searches from piling up.
    Query.setSql(where.isEmpty() ? baseStatement() : db::replaceWhere(baseStatement(), where));
    // Values are set after the text that names their parameters; the word parameter is used just
    // when its line was added.
    if (word)
        Query.setText(kWordParam, wordValue);
    bindAll(Query, parametrosPesquisa.bindings);
    reopen();
    // A sole match closes the dialog without a click, and Open() then returns that row.
    if (m_model->totalRows() == 1)
        accept();
}

// Mode -1 turns ticks 1, 0, 1 into 0, 1, 0. The loop runs over the query's rows, and the current
// row is kept as a query row too, then mapped back to wherever the sorted grid shows it.
void TF_PesquisaGlobal5Report::tickAll(int mode)
{
    if (!m_multi || m_model->totalRows() == 0)
        return;
    const int keep = currentRow();
    for (int row = 0; row < m_model->totalRows(); ++row)
        m_model->setTicked(row, mode < 0 ? !m_model->ticked(row) : mode == 1);
    if (keep >= 0)
        cxGrid1->selectionModel()->setCurrentIndex(m_proxy->mapFromSource(m_model->index(keep, 1)),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The word box keeps its text from the last showing, selected so that typing replaces it; the
// first search still uses it. The check boxes go back to active rows.
void TF_PesquisaGlobal5Report::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Word_Search->setFocus(Qt::OtherFocusReason);
    Word_Search->selectAll();
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    // The first search runs once the dialog's loop runs, so that a single
    // row found can close it.
    if (m_inOpen)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The dialog may have been closed before the queued call is reached, and a search
                // could then accept it again.
                if (isVisible())
                    guarded([this] { search(); });
            },
            Qt::QueuedConnection);
}

// Return accepts the dialog here, except in the word box, where eventFilter() takes the key first.
// F3 searches even with an empty word box.
void TF_PesquisaGlobal5Report::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return;
    case Qt::Key_F3:
        guarded([this] { search(); });
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TF_PesquisaGlobal5Report::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Word_Search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The search may already have accepted the dialog if it found one row; otherwise the
            // focus moves to the grid, where the next Return accepts.
            guarded([this] { search(); });
            cxGrid1->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace ded::lookup
