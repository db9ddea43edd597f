#pragma once
// TF_PesquisaGlobal, the oldest search dialog: the caller writes the whole
// statement into Query, with a text parameter :WordSearch in its own WHERE
// condition, sets ResultField and WordSearch, and calls Open(). The typed word
// (upper-cased, trimmed, LIKE wildcards made literal) is wrapped according to
// the search mode and bound to that parameter; the caller's condition should
// carry ESCAPE '\' after it. A click on a column title sorts by that column,
// alternating ascending and descending.
#include "QueryModel.h"
#include "db/Query.h"

#include <QDialog>
#include <QVariant>
#include <QVariantList>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace ded::lookup {

class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;

    db::Query Query;
    int ResultField = 1;          // 1-based column returned
    bool WordSearch = false;      // show the search panel
    QWidget *TableForm = nullptr; // declared for callers; never read here
    QVariantList Results;         // every column of the accepted row

    // Column ResultField of the accepted row; null on cancel.
    QVariant Open();
    QVariant GetResults(int index) const; // 1-based

    void search();                 // B_Pesquisa
    void sortByColumn(int column); // title click

    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QWidget *Panel1 = nullptr;
    QRadioButton *RadioConteudo = nullptr;
    QRadioButton *RadioIniciado = nullptr;
    QRadioButton *RadioFinalizado = nullptr;
    QLineEdit *Word_Search = nullptr;
    QPushButton *B_Pesquisa = nullptr;
    QTableView *DBGrid1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QueryModel *model() const { return m_model; }
    int currentRow() const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindWord();
    void reopen();
    void layoutControls();
    QueryModel *m_model = nullptr;
};

} // namespace ded::lookup
