/*
 * Runs a caller's statement in a modal grid and hands back what the user picks. Each Open calls
 * prepare, which wraps and binds the statement and opens it through reopen, then runModal; the
 * result is read from the grid's current row or selection before a local guard closes the query.
 * While the dialog is up, search and sortByColumn rewrite the text the query holds and call reopen
 * again. Query and m_model are shared by all of this, and the model is cleared before the query's
 * text changes or the query closes, since the grid reads its cells straight from it.
 */
#include "SearchDialog.h"

#include "db/SqlMarkers.h"
#include "forms/Forms5.h"
#include "forms/Guard.h"
#include "forms/PrintForm5.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace ded::lookup {

// Null is tested first, so it never reaches the conversions. Whatever is neither null nor a
// QString is bound as a double: an int 5 goes as 5.0. QVariant gives 0 for a type it cannot
// convert, so such values have to come as text.
void bindAll(db::Query &query, const Bindings &bindings)
{
    for (const auto &[name, value] : bindings) {
        if (value.isNull())
            query.setNull(name);
        else if (value.typeId() == QMetaType::QString)
            query.setText(name, value.toString());
        else
            query.setFloat(name, value.toDouble());
    }
}

namespace {
// Holds the tallest column of controls in Panel1: the third radio button ends at 36 + 16 = 52.
constexpr int kPanelHeight = 54;
}

// Builds the controls once, with the differences between the dialogs taken from kind. No statement
// is needed yet: the column list, the visibility of the search panel and the rows come with each
// prepare, so one dialog can serve many lookups.
SearchDialog::SearchDialog(const Kind &kind, QWidget *parent) : QDialog(parent), m_kind(kind)
{
    setObjectName(kind.objectName);
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(kind.size);

    const ToolBarStrip strip = makeToolBarStrip(this);
    Panel_ToolBar = strip.panel;
    ToolBar2 = strip.bar;
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    Bevel_Panel = strip.bevel;
    layoutToolBarStrip(strip, width());

    B_OK = makeToolButton(ToolBar2, QStringLiteral("B_OK"), 0, QStringLiteral("&OK"), QString());
    B_Cancela = makeToolButton(ToolBar2, QStringLiteral("B_Cancela"), 65, QStringLiteral("&Cancela"), QString());
    // Leaves room for the select-all button of the multiple-selection dialog, which covers 130 to
    // 250: B_Localiza then starts at 139 + 125 = 264 and B_Tabela at 329.
    const int shift = kind.multiSelect ? 125 : 0;
    B_Localiza = makeToolButton(ToolBar2, QStringLiteral("B_Localiza"), 139 + shift, QStringLiteral("&Localizar"),
                                QStringLiteral("Localiza um registro"));
    B_Localiza->setEnabled(false);
    B_Tabela = makeToolButton(ToolBar2, QStringLiteral("B_Tabela"), 204 + shift, QStringLiteral("&Tabela"), QString());
    B_Tabela->hide();

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(8, 6, 150, 22);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(kind.operators);
    ComboBox2->setGeometry(162, 6, 90, 22);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(8, 30, 244, 21);
    // Lets eventFilter see Enter before the line edit does.
    Word_Search->installEventFilter(this);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioMaiuscula->setGeometry(262, 4, 110, 16);
    RadioMinuscula->setGeometry(262, 20, 110, 16);
    RadioIdentico->setGeometry(262, 36, 110, 16);
    if (kind.searchButtonInPanel) {
        B_Pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), Panel1);
        B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
        B_Pesquisa->setGeometry(380, 16, 90, 24);
        // A push button in a QDialog is auto-default unless told otherwise, and would take Enter
        // for itself when focused instead of leaving it to keyPressEvent.
        B_Pesquisa->setAutoDefault(false);
        connect(B_Pesquisa, &QPushButton::clicked, this, [this] { guardedSearch(); });
    }

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model = new QueryModel(this);
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(kind.multiSelect ? QAbstractItemView::ExtendedSelection
                                               : QAbstractItemView::SingleSelection);
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(18);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    QFont bold = DBGrid1->horizontalHeader()->font();
    bold.setBold(true);
    DBGrid1->horizontalHeader()->setFont(bold);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 =
        PopupMenu1->addAction(kind.searchButtonInPanel ? QStringLiteral("&Pesquisar") : QStringLiteral("&Localizar"));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    // The keys set on these actions are also handled by hand in keyPressEvent, and Enter for the
    // word field in eventFilter, so a changed key has to be changed there too.
    Pesquisar1->setShortcut(Qt::Key_F3);
    PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcut(Qt::Key_Return);
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(Qt::Key_Escape);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(Qt::Key_Return);
    // Replaces the line edit's own editing menu with PopupMenu2, through the signal connected
    // below.
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(B_OK, &QToolButton::clicked, this, [this] { guarded([this] { accept(); }); });
    connect(B_Cancela, &QToolButton::clicked, this, &QDialog::reject);
    connect(B_Localiza, &QToolButton::clicked, this, [this] { guardedSearch(); });
    connect(Pesquisar1, &QAction::triggered, this, [this] { guardedSearch(); });
    connect(OK1, &QAction::triggered, this, [this] { guarded([this] { accept(); }); });
    connect(Cancela1, &QAction::triggered, this, &QDialog::reject);
    connect(Localizar1, &QAction::triggered, this, [this] {
        guardedSearch();
        // The search may have accepted the dialog on a single hit; focus moves to the grid only if
        // the user still has something to choose.
        if (isVisible() && result() != Accepted)
            DBGrid1->setFocus(Qt::OtherFocusReason);
    });
    // Without a button in the panel, B_Localiza follows the word and is disabled while it is
    // empty. With one, prepare enables it for good and a search with an empty word can be started.
    if (!kind.searchButtonInPanel)
        connect(Word_Search, &QLineEdit::textChanged, this,
                [this](const QString &t) { B_Localiza->setEnabled(!t.isEmpty()); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { guarded([this] { accept(); }); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { guarded([&] { sortByColumn(column); }); });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu2->popup(Word_Search->mapToGlobal(p)); });

    layoutControls();
}

// Query is a member and is destroyed right after this body, while the model and the grid are child
// objects that QDialog's base destructor deletes later. Without the clear, the model would hold a
// pointer to a dead query in between.
SearchDialog::~SearchDialog()
{
    // The model reads the query: detach it before the query goes.
    m_model->clear();
}

CaseOption SearchDialog::caseOption() const
{
    if (RadioMinuscula->isChecked())
        return CaseOption::Minusculas;
    if (RadioIdentico->isChecked())
        return CaseOption::Identico;
    return CaseOption::Maiusculas;
}

void SearchDialog::layoutControls()
{
    const int top = TF_Global_Form5::kToolBarHeight;
    Panel_ToolBar->setGeometry(0, 0, width(), top);
    int y = top;
    // isHidden rather than isVisible: prepare calls this before the dialog is on screen, when no
    // child counts as visible yet, but only a panel hidden on purpose must give up its space.
    if (!Panel1->isHidden()) {
        Panel1->setGeometry(0, y, width(), kPanelHeight);
        y += kPanelHeight;
    }
    // The grid takes the height that is left, never a negative one when the window is very low.
    DBGrid1->setGeometry(0, y, width(), std::max(0, height() - y));
}

void SearchDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The strip is put together again from the stored widgets; its top panel has no member of its
    // own and is found by object name.
    const ToolBarStrip strip{Panel_ToolBar, Panel_ToolBar->findChild<QWidget *>(QStringLiteral("Panel_TopToolBar")),
                             ToolBar2, Bevel_Panel};
    if (strip.top)
        layoutToolBarStrip(strip, width());
    layoutControls();
}

// Order matters here: the model lets go before the query closes, the bindings name parameters of
// the text just set, and the column list can be filled only once the query is open. An exception
// from reopen leaves before the controls are touched.
void SearchDialog::prepare(const QString &sql, int defaultField, int defaultOperator, bool wordSearch,
                           const QString &orderField, const Bindings &bindings)
{
    m_model->clear();
    Query.close();
    // The wrapping puts in the marker lines that later searches and sorts rely on to place their
    // own line.
    Query.setSql(wrapStatement(sql, QString(), orderField));
    bindAll(Query, bindings);
    reopen();

    m_wordSearch = wordSearch;
    B_Localiza->setVisible(wordSearch);
    Panel1->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    if (wordSearch) {
        ComboBox1->clear();
        int rowid = -1;
        for (int i = 0; i < Query.fieldCount(); ++i) {
            ComboBox1->addItem(Query.fieldName(i));
            if (Query.fieldName(i).toUpper() == QLatin1String("ROWID"))
                rowid = i;
        }
        // defaultField counts from 1 over all columns of the statement, so it is applied before
        // ROWID is taken out. With ROWID, CODE, NAME and a default of 3, index 2 (NAME) is chosen,
        // and it stays chosen as index 1 after the removal. A default of 0 selects nothing, and
        // search then does nothing.
        ComboBox1->setCurrentIndex(defaultField - 1);
        if (m_kind.hideRowid && rowid >= 0)
            ComboBox1->removeItem(rowid);
        ComboBox2->setCurrentIndex(defaultOperator - 1);
        // The word is not cleared between uses, so the button has to match a word left from the
        // last one.
        B_Localiza->setEnabled(!Word_Search->text().isEmpty() || m_kind.searchButtonInPanel);
    }
    layoutControls();
}

// Opens the text Query now holds and shows its rows from the top. Callers clear the model before
// they change the text; if opening fails, the model stays empty and the exception goes on to them.
void SearchDialog::reopen()
{
    try {
        WaitCursor wait;
        Query.open();
    } catch (...) {
        m_model->clear();
        throw;
    }
    // Only after the open, because the model takes its row count at this point. The reset inside
    // also drops the grid's old selection and current cell.
    m_model->setQuery(&Query);
    for (int c = 0; c < Query.fieldCount(); ++c)
        DBGrid1->setColumnHidden(c, m_kind.hideRowid && Query.fieldName(c).toUpper() == QLatin1String("ROWID"));
    // Columns as wide as the rows shown so far (one page at most).
    DBGrid1->resizeColumnsToContents();
    if (m_model->rowCount() > 0) {
        // The current cell should be one the user can see: with a hidden ROWID in front, col
        // becomes 1. The bound stops the walk at the last column even if that is hidden as well.
        int col = 0;
        while (col < Query.fieldCount() - 1 && DBGrid1->isColumnHidden(col))
            ++col;
        const QModelIndex first = m_model->index(0, col);
        // With multiple selection the first row becomes current but not selected, so that Open
        // returns no row the user did not pick. Otherwise it is selected at once and Enter takes
        // it.
        if (m_kind.multiSelect)
            DBGrid1->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        else
            DBGrid1->selectionModel()->setCurrentIndex(first,
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

// Filters the statement as it stands in Query, not the caller's original text, and reopens it.
// Does nothing without word search or without a chosen column.
void SearchDialog::search()
{
    if (!m_wordSearch || ComboBox1->currentText().isEmpty())
        return;
    {
        // The inner block ends the wait cursor before accept is reached below.
        WaitCursor wait;
        const WordFilter f =
            wordFilter(ComboBox1->currentText(), ComboBox2->currentText(), caseOption(), Word_Search->text());
        // Setting new text closes the query, so the grid must have let go of it first.
        m_model->clear();
        Query.setSql(db::replaceWhere(Query.sql(), {f.line}));
        Query.setText(kWordParam, f.value);
        reopen();
    }
    if (!m_kind.autoAcceptSingleRow)
        return;
    // One row is the answer; with more the user goes on choosing (first row current).
    if (Query.recordCount() == 1) {
        // reopen made the row current without selecting it, and the multiple-selection Open reads
        // the selection only; without this line a single hit would give an empty list.
        if (m_kind.multiSelect)
            DBGrid1->selectRow(0);
        accept();
    }
}

// search throws on a database error, and Qt does not support exceptions leaving a slot or event
// handler, so buttons, menus and keys come through here.
void SearchDialog::guardedSearch()
{
    guarded([this] { search(); });
}

// The clicked section number serves directly as field index, since hidden columns keep their
// number. As the query is reopened, the cursor goes back to the first row.
void SearchDialog::sortByColumn(int column)
{
    if (column < 0 || column >= Query.fieldCount())
        return;
    WaitCursor wait;
    // Read the names before the new text closes the query.
    QStringList fields;
    for (int i = 0; i < Query.fieldCount(); ++i)
        fields << Query.fieldName(i);
    const QString name = fields.at(column);
    m_model->clear();
    Query.setSql(sortedBy(Query.sql(), name, fields));
    reopen();
}

int SearchDialog::currentRow() const
{
    const QModelIndex i = DBGrid1->currentIndex();
    // Rows of the model are numbered like the records of the query, so the result can go straight
    // to value. After an empty search the index is invalid, which gives -1.
    return i.isValid() ? i.row() : -1;
}

// Does not ask for a current row: accepting an empty grid makes Open return a null QVariant, or an
// empty list in the multiple-selection dialog.
void SearchDialog::accept()
{
    QDialog::accept();
}

// A reused dialog still carries the result of its last run, and the Localizar1 handler reads
// result() during this one, so it starts from Rejected.
bool SearchDialog::runModal()
{
    setResult(Rejected);
    return exec() == Accepted;
}

void SearchDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_wordSearch) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        // A word left from the last use is selected, so typing replaces it.
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

// Takes Enter and Esc before QDialog would, whose own Enter handling looks for a default button.
// Enter typed in the word field does not get here, as eventFilter consumes it.
void SearchDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        guarded([this] { accept(); });
        return;
    case Qt::Key_F3:
        // prepare disables the action when the dialog runs without word search, and that turns the
        // key off too.
        if (Pesquisar1->isEnabled())
            guardedSearch();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool SearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Word_Search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Localizar1->trigger();
            // Stops the key here; passed on, it would travel from the line edit up to
            // keyPressEvent and accept the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Serves the area outside the grid and the word field, which have custom menu policies and report
// through signals instead.
void SearchDialog::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu1->popup(event->globalPos());
}

// --- TF_PesquisaGlobal5 ------------------------------------------------------

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : SearchDialog(Kind{QStringLiteral("F_PesquisaGlobal5"), QSize(540, 438), operators5()}, parent)
{
}

// Rows and columns differ in base: ResultField_ counts from 1, so 1 reads column 0, while
// currentRow counts from 0.
QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField_, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField, const Bindings &bindings)
{
    // Declared before prepare so that it runs on every way out: cancel, acceptance or an
    // exception. The return value is built before the destructor runs, so the cell is read while
    // the query is still open.
    struct Close {
        SearchDialog *d;
        ~Close()
        {
            d->model()->clear();
            d->Query.close();
        }
    } close{this};
    prepare(SQL, DefaultField, DefaultOperator, Style == pgWordSearch, OrderField, bindings);
    if (!runModal())
        return QVariant();
    const int row = currentRow();
    return row >= 0 ? m_model->value(row, ResultField_ - 1) : QVariant();
}

// --- TF_PesquisaGlobal2 ------------------------------------------------------

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : SearchDialog(Kind{QStringLiteral("F_PesquisaGlobal2"), QSize(705, 440), operators2(),
                        /*autoAcceptSingleRow*/ false, /*hideRowid*/ false, /*multiSelect*/ false,
                        /*searchButtonInPanel*/ true},
                   parent)
{
}

// Works like the Open of TF_PesquisaGlobal5 but takes no order field, so the statement starts
// without one. By its Kind, a single hit waits for the user to accept it and a ROWID column stays
// visible.
QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const Bindings &bindings)
{
    struct Close {
        SearchDialog *d;
        ~Close()
        {
            d->model()->clear();
            d->Query.close();
        }
    } close{this};
    prepare(SQL, DefaultField, DefaultOperator, Style == pgWordSearch, QString(), bindings);
    if (!runModal())
        return QVariant();
    const int row = currentRow();
    return row >= 0 ? m_model->value(row, ResultField - 1) : QVariant();
}

// --- TF_PesquisaMultiplaSelecao5 -------------------------------------------------

TF_PesquisaMultiplaSelecao5::TF_PesquisaMultiplaSelecao5(QWidget *parent)
    : SearchDialog(Kind{QStringLiteral("F_PesquisaMultiplaSelecao5"), QSize(506, 360), operators5(),
                        /*autoAcceptSingleRow*/ true, /*hideRowid*/ true, /*multiSelect*/ true},
                   parent)
{
    B_SelecionarTudo = makeToolButton(ToolBar2, QStringLiteral("B_SelecionarTudo"), 130,
                                      QStringLiteral("Selecionar &Tudo"), QString());
    B_SelecionarTudo->resize(120, 26);
    connect(B_SelecionarTudo, &QToolButton::clicked, this, [this] { B_SelecionarTudoClick(); });
}

void TF_PesquisaMultiplaSelecao5::B_SelecionarTudoClick()
{
    // With no rows there would be no last row to make current.
    if (m_model->totalRows() == 0)
        return;
    // selectAll reaches only the rows announced to the grid: of 1000 rows with a page of 256, it
    // would select 256.
    m_model->fetchAll();
    DBGrid1->selectAll();
    // Moves the cursor to the last row; NoUpdate keeps the selection just made.
    DBGrid1->selectionModel()->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 0),
                                               QItemSelectionModel::NoUpdate);
}

// Reads the selection, not the current row. Cancel gives nullopt, which callers can tell from an
// accepted dialog with no row selected, an empty list.
std::optional<QStringList> TF_PesquisaMultiplaSelecao5::Open(const QString &SQL, int ResultField, int DefaultField,
                                                             int DefaultOperator, pgStyleMultiplaSelecao Style,
                                                             const QString &OrderField, const Bindings &bindings)
{
    struct Close {
        SearchDialog *d;
        ~Close()
        {
            d->model()->clear();
            d->Query.close();
        }
    } close{this};
    prepare(SQL, DefaultField, DefaultOperator, Style == pgWordSearchMultiplaSelecao, OrderField, bindings);
    if (!runModal())
        return std::nullopt;
    QList<int> rows;
    for (const QModelIndex &i : DBGrid1->selectionModel()->selectedRows())
        rows << i.row();
    // The selection model lists rows by selection range, not by position: row 7 picked before row
    // 2 has to come out as 2, 7.
    std::sort(rows.begin(), rows.end());
    QStringList out;
    for (int row : rows)
        out << QueryModel::text(m_model->value(row, ResultField - 1));
    return out;
}

} // namespace ded::lookup
