#pragma once
// TF_PesquisaGlobal5Report: the search dialog for tables whose rows carry an
// active flag (1 active, 0 inactive). The caller fills parametrosPesquisa
// before every Open(); the record is reset after each use. "Ativos" and
// "Inativos" filter by the flag, inactive rows are drawn in red, and with
// utilizaMultiplasSelecao a tick column (the statement's first column, SEL)
// lets several rows be returned. Sorting by a column title is done in memory
// (rows equal on the column by the other columns).
#include "QueryModel.h"
#include "SearchDialog.h"
#include "db/Query.h"

#include <QDialog>
#include <QVariant>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSortFilterProxyModel;
class QTableView;
class QToolButton;

namespace ded::lookup {

struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3;
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
    Bindings bindings; // values for parameters of Sql
};

class TF_PesquisaGlobal5Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;
    void resetParametros() { parametrosPesquisa = TParametrosPesquisa(); }

    // OK: the chosen values as text; cancel: nothing. A failure while the
    // dialog is being prepared also gives nothing, without a message.
    std::optional<QStringList> Open();

    // Word and status search (also B_Localiza, F3, the two check boxes and
    // the first showing). One row found accepts the dialog.
    void search();
    void tickAll(int mode); // 1 tick, 0 untick, -1 invert

    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QWidget *pnlAtivo = nullptr;
    QCheckBox *chkAtivos = nullptr;
    QCheckBox *chkInativos = nullptr;
    QWidget *pnlMultiplasSelecao = nullptr;
    QToolButton *b_SelecionarTodos = nullptr;
    QToolButton *b_DesmarcarTodos = nullptr;
    QToolButton *b_InverterSelecao = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QToolButton *B_Localiza = nullptr;
    QTableView *cxGrid1 = nullptr;
    db::Query Query;
    QueryModel *model() const { return m_model; }
    // Query row under the grid's cursor (-1: none).
    int currentRow() const;
    QString statusColumn() const { return m_status; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList baseStatement() const;
    void reopen();
    void arrangeColumns();
    void layoutControls();
    CaseOption caseOption() const;
    QueryModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QString m_status; // status column name as the query reports it ("" none)
    bool m_multi = false;
    bool m_inOpen = false;
    int m_statusPos = -1;
    bool m_fewColumns = true;
};

} // namespace ded::lookup
