/*
 * Runs the caller's statement, shows its rows in a grid and hands back the row the user accepts.
 * Open() runs the dialog modally, but the first fetch happens in showEvent(); search() and
 * sortByColumn() run the statement again after changing the bound word or the ORDER BY. These
 * paths meet in reopen(), because m_model reads from Query and both must be emptied and refilled
 * in step. Open() copies the accepted row into Results before it closes Query, so GetResults()
 * still works afterwards.
 */
#include "PesquisaGlobal.h"

#include "Messages.h"
#include "WordSearch.h"
#include "db/SqlMarkers.h"
#include "forms/Forms5.h"
#include "forms/Guard.h"
#include "forms/PrintForm5.h"

#include <QAction>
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

namespace ded::lookup {

namespace {
// Room for the search controls: the lowest, the button, ends at 22 + 24 = 46.
constexpr int kPanelHeight = 48;
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(426, 336);

    const ToolBarStrip strip = makeToolBarStrip(this);
    layoutToolBarStrip(strip, width());
    B_OK = makeToolButton(strip.bar, QStringLiteral("B_OK"), 0, QStringLiteral("&OK"), QString());
    B_Cancela = makeToolButton(strip.bar, QStringLiteral("B_Cancela"), 65, QStringLiteral("&Cancela"), QString());

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *mode = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    mode->setGeometry(8, 4, 110, 16);
    RadioConteudo = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioConteudo->setObjectName(QStringLiteral("RadioConteudo"));
    RadioConteudo->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    // The starting mode matches the last branch of bindWord(), taken when neither of the other two
    // buttons is checked.
    RadioConteudo->setChecked(true);
    RadioIniciado = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioIniciado->setObjectName(QStringLiteral("RadioIniciado"));
    RadioIniciado->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioFinalizado = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioFinalizado->setObjectName(QStringLiteral("RadioFinalizado"));
    RadioFinalizado->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    RadioConteudo->setGeometry(120, 2, 90, 18);
    RadioIniciado->setGeometry(212, 2, 95, 18);
    RadioFinalizado->setGeometry(310, 2, 110, 18);
    Word_Search = new QLineEdit(QStringLiteral("%"), Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(8, 24, 300, 21);
    Word_Search->installEventFilter(this);
    B_Pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setAutoDefault(false);
    B_Pesquisa->setGeometry(314, 22, 100, 24);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model = new QueryModel(this);
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(18);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Pesquisar"));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(Qt::Key_F3);
    QAction *ok = PopupMenu1->addAction(QStringLiteral("OK"));
    ok->setShortcut(Qt::Key_Return);
    QAction *cancel = PopupMenu1->addAction(QStringLiteral("Cancela"));
    cancel->setShortcut(Qt::Key_Escape);
    PopupMenu2 = new QMenu(this);
    QAction *find = PopupMenu2->addAction(QStringLiteral("&Localizar"));
    find->setShortcut(Qt::Key_Return);

    connect(B_OK, &QToolButton::clicked, this, &QDialog::accept);
    connect(B_Cancela, &QToolButton::clicked, this, &QDialog::reject);
    connect(ok, &QAction::triggered, this, &QDialog::accept);
    connect(cancel, &QAction::triggered, this, &QDialog::reject);
    connect(B_Pesquisa, &QPushButton::clicked, this, [this] { guarded([this] { search(); }); });
    connect(Pesquisar1, &QAction::triggered, this, [this] { guarded([this] { search(); }); });
    connect(find, &QAction::triggered, this, [this] {
        guarded([this] { search(); });
        DBGrid1->setFocus(Qt::OtherFocusReason);
    });
    connect(DBGrid1, &QTableView::doubleClicked, this, &QDialog::accept);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { guarded([&] { sortByColumn(column); }); });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    layoutControls();
}

// The model is a child object, deleted by the QObject base after the Query member has gone, so it
// is emptied here while Query still exists.
TF_PesquisaGlobal::~TF_PesquisaGlobal()
{
    m_model->clear();
}

void TF_PesquisaGlobal::layoutControls()
{
    int y = TF_Global_Form5::kToolBarHeight;
    // isHidden() reports an explicit hide; isVisible() would also be false in the constructor,
    // before the dialog is first shown, and the panel would get no place.
    if (!Panel1->isHidden()) {
        Panel1->setGeometry(0, y, width(), kPanelHeight);
        y += kPanelHeight;
    }
    // The grid takes the rest of the height, or zero instead of a negative value in a very low
    // window.
    DBGrid1->setGeometry(0, y, width(), std::max(0, height() - y));
}

void TF_PesquisaGlobal::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutControls();
}

int TF_PesquisaGlobal::currentRow() const
{
    const QModelIndex i = DBGrid1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Typing " ab " gives AB, bound as %AB%, AB% or %AB by mode. The word is escaped before the outer
// % signs are added, so just those act as wildcards. An empty word leaves nothing but wildcards,
// which match any text that is not null.
void TF_PesquisaGlobal::bindWord()
{
    const QString word = escapeLike(Word_Search->text().trimmed().toUpper());
    QString value;
    if (RadioIniciado->isChecked())
        value = word + QLatin1Char('%');
    else if (RadioFinalizado->isChecked())
        value = QLatin1Char('%') + word;
    else
        value = QLatin1Char('%') + word + QLatin1Char('%');
    // A statement without this parameter is left alone, and the typed word then has no effect on
    // it.
    if (Query.hasParam(QStringLiteral("WordSearch")))
        Query.setText(QStringLiteral("WordSearch"), value);
}

// The model lets go of the old rows before Query closes and is attached again once the new result
// is open. If open() throws, the grid stays empty and the exception goes on to the caller, which
// sortByColumn() relies on.
void TF_PesquisaGlobal::reopen()
{
    m_model->clear();
    Query.close();
    {
        WaitCursor wait;
        Query.open();
    }
    m_model->setQuery(&Query);
    DBGrid1->resizeColumnsToContents();
    // Makes the first row current so that OK has something to return; with no rows currentRow()
    // gives -1 and Open() a null value.
    if (m_model->rowCount() > 0)
        DBGrid1->selectionModel()->setCurrentIndex(m_model->index(0, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TF_PesquisaGlobal::search()
{
    bindWord();
    reopen();
}

// Rewrites the statement text instead of sorting in memory: it is cut into head, condition and old
// order, then joined again with a new ORDER BY. The cuts are made at the first "where" and the
// first "order by" in the text, in any letter case.
void TF_PesquisaGlobal::sortByColumn(int column)
{
    if (column < 0 || column >= Query.fieldCount())
        return;
    WaitCursor wait;
    const QString field = Query.fieldName(column);
    QStringList fields;
    for (int i = 0; i < Query.fieldCount(); ++i)
        fields << Query.fieldName(i);
    // Kept so that the text can be put back if the database refuses the new order.
    const QStringList previous = Query.sql();
    QString sql = Query.sqlText();
    if (sql.endsWith(QLatin1Char('\n')))
        sql.chop(1);
    const QString lower = sql.toLower();
    const int w = int(lower.indexOf(QLatin1String("where")));
    const int o = int(lower.indexOf(QLatin1String("order by")));
    QString head, condition, oldOrder;
    if (w >= 0)
        head = sql.left(w);
    else if (o >= 0)
        head = sql.left(o);
    else
        head = sql;
    // The offsets skip the keyword and the one character after it. In "select A from T where A > 1
    // order by A", w is 16 and o is 28, so the condition is the 6 characters from 22 and the old
    // order starts at 37.
    if (w >= 0) {
        const int from = w + 6;
        condition = (o > w) ? sql.mid(from, o - from) : sql.mid(from);
    }
    if (o >= 0)
        oldOrder = sql.mid(o + 9);
    const QString quoted = quoteIdentifier(field);
    QString statement = head;
    if (!condition.trimmed().isEmpty())
        statement += QStringLiteral(" where ") + condition.trimmed();
    // Empty values last going up and first going down, on every engine.
    const QString asc = QStringLiteral(" ASC NULLS LAST /* ORDER ASC */");
    const QString ascRun = QStringLiteral(" order by ") + quoted + asc;
    // The text itself remembers the last direction. The first click on a column writes this
    // ascending run, the second finds it and turns to descending, the third no longer finds it and
    // goes up again. The run contains the column name, so another column starts ascending.
    const bool descending = Query.sqlText().contains(ascRun);
    const QString direction = descending ? QStringLiteral(" DESC NULLS FIRST /* ORDER DESC */") : asc;
    // Rows equal on the clicked column follow the other columns, in the same
    // direction, so that every engine gives one order.
    if (oldOrder != quoted)
        statement +=
            QStringLiteral(" order by ") + quoted + direction +
            db::orderTieBreakers(fields, field,
                                 descending ? QStringLiteral(" DESC NULLS FIRST") : QStringLiteral(" ASC NULLS LAST"));
    // Bound values stay with their names across the new text.
    Query.setSql(QStringList{statement});
    try {
        reopen();
    } catch (const std::exception &) {
        // The former statement is restored and run again, so the grid has rows and the next click
        // starts from the old order.
        showMessage(this, QMessageBox::Critical, QStringLiteral("Erro no filtro!"));
        Query.setSql(previous);
        reopen();
        abortSilently();
    }
}

void TF_PesquisaGlobal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The panel must be shown or hidden before layoutControls(), which tests it, and the word
    // bound before reopen(), which runs the statement. Clearing the box makes each showing start
    // with an empty word.
    guarded([this] {
        Pesquisar1->setEnabled(WordSearch);
        Word_Search->clear();
        Panel1->setVisible(WordSearch);
        layoutControls();
        if (WordSearch) {
            Word_Search->setFocus(Qt::OtherFocusReason);
            bindWord();
        } else {
            DBGrid1->setFocus(Qt::OtherFocusReason);
        }
        reopen();
    });
}

QVariant TF_PesquisaGlobal::Open()
{
    // Empties the model and closes Query on every way out, after the return value has been built.
    struct Close {
        TF_PesquisaGlobal *d;
        ~Close()
        {
            d->m_model->clear();
            d->Query.close();
        }
    } close{this};
    Results.clear();
    setResult(Rejected);
    if (exec() != Accepted)
        return QVariant();
    const int row = currentRow();
    if (row < 0)
        return QVariant();
    for (int c = 0; c < Query.fieldCount(); ++c)
        Results << m_model->value(row, c);
    // ResultField counts from 1: with 2, this is value(row, 1), the same value as GetResults(2).
    return m_model->value(row, ResultField - 1);
}

// An index outside 1 to the number of columns gives a null value, as does any index after a
// cancel, since Open() clears Results first.
QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    return index >= 1 && index <= Results.size() ? Results.at(index - 1) : QVariant();
}

void TF_PesquisaGlobal::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return;
    // Pesquisar1 is enabled along with WordSearch, so without the search panel F3 does nothing.
    case Qt::Key_F3:
        if (Pesquisar1->isEnabled())
            guarded([this] { search(); });
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Return in the word box searches and moves to the grid. Returning true keeps the key from
// keyPressEvent(), which would accept the dialog; a second Return, now from the grid, does that.
bool TF_PesquisaGlobal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Word_Search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { search(); });
            DBGrid1->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace ded::lookup
