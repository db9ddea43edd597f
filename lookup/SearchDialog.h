#pragma once
// Search dialogs over a caller's statement: TF_PesquisaGlobal5 (current),
// TF_PesquisaGlobal2 (older, same build) and the multiple-selection dialog
// TF_PesquisaMultiplaSelecao5. The statement is wrapped between the marker
// lines "/* Clausula WHERE */" and "/* Clausula ORDER BY */"; a search puts
// one filter line after the first, a click on a column title one order line
// after the second. The typed word is always a bound parameter.
//
// Keys: Enter accepts (in the word field it searches and moves to the grid),
// Esc cancels, F3 searches; a double click on the grid accepts.
#include "QueryModel.h"
#include "WordSearch.h"
#include "db/Query.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QVariant>
#include <optional>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;
class QFrame;
class QPushButton;

namespace ded::lookup {

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };
enum pgStyleMultiplaSelecao { pgSingleMultiplaSelecao = 0, pgWordSearchMultiplaSelecao = 1 };

// Values for parameters of the caller's own statement, by name (numbers go as
// floating-point, text as text, a null QVariant as null).
using Bindings = QList<QPair<QString, QVariant>>;
void bindAll(db::Query &query, const Bindings &bindings);

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    ~SearchDialog() override;

    // Components.
    QWidget *Panel_ToolBar = nullptr;
    QWidget *ToolBar2 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QToolButton *B_Localiza = nullptr;
    QToolButton *B_Tabela = nullptr; // hidden, no action
    QWidget *Panel1 = nullptr;       // search panel
    QComboBox *ComboBox1 = nullptr;  // column
    QComboBox *ComboBox2 = nullptr;  // operator
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QPushButton *B_Pesquisa = nullptr; // TF_PesquisaGlobal2 only
    QTableView *DBGrid1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr; // F3
    QAction *OK1 = nullptr;        // Enter
    QAction *Cancela1 = nullptr;   // Esc
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr; // Enter in the word field

    db::Query Query;
    QueryModel *model() const { return m_model; }

    CaseOption caseOption() const;

    // Search with the word, column, operator and case option shown (also what
    // B_Localiza, F3 and Enter in the word field do). Throws on a database
    // error (the query is then closed). In the dialogs that accept a single
    // found row, one row accepts the dialog; with two or more the first row
    // is current and the user goes on choosing; none leaves the grid empty.
    void search();
    // Sorts (ascending) by the clicked column, rows equal on it by the other
    // columns in their order (so every engine gives one order); the filter
    // stays.
    void sortByColumn(int column);
    void accept() override;

    // Row under the grid's cursor (-1 when there is none).
    int currentRow() const;

protected:
    struct Kind {
        QString objectName;
        QSize size;
        QStringList operators;
        bool autoAcceptSingleRow = true;
        bool hideRowid = true;
        bool multiSelect = false;
        bool searchButtonInPanel = false;
    };
    SearchDialog(const Kind &kind, QWidget *parent);

    // Builds and opens the statement, fills the column and operator lists.
    void prepare(const QString &sql, int defaultField, int defaultOperator, bool wordSearch, const QString &orderField,
                 const Bindings &bindings);
    // Shows the dialog modally; true when accepted.
    bool runModal();
    void reopen();

    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    Kind m_kind;
    QueryModel *m_model = nullptr;
    bool m_wordSearch = false;

private:
    void layoutControls();
    void guardedSearch();
};

class TF_PesquisaGlobal5 : public SearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);

    // Lists the statement's rows and returns column `ResultField` (1-based)
    // of the accepted row; a null QVariant on cancel. `bindings` give values
    // to parameters of the statement itself.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField, const Bindings &bindings = {});

    // Declared for callers of the older dialogs; never read here.
    int ResultField = 1;
    bool WordSearch = true;
    QWidget *TableForm = nullptr;
};

class TF_PesquisaGlobal2 : public SearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const Bindings &bindings = {});
};

class TF_PesquisaMultiplaSelecao5 : public SearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaMultiplaSelecao5(QWidget *parent = nullptr);

    QToolButton *B_SelecionarTudo = nullptr;

    // Column `ResultField` of every selected row, in row order (one row
    // selected: that row); an empty list when none is selected; nothing on
    // cancel.
    std::optional<QStringList> Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                    pgStyleMultiplaSelecao Style, const QString &OrderField,
                                    const Bindings &bindings = {});
    void B_SelecionarTudoClick();
};

} // namespace ded::lookup
