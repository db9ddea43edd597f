#pragma once
// The accounting inconsistencies the ERP recorded, in a grid over
// Q_Inconsistencia, with a printed listing (the report Relatorio). Created
// by the error dialog for one accounting error and released afterwards.
#include "forms/Forms5.h"

#include <QAbstractTableModel>
#include <QString>
#include <memory>

class QLabel;
class QTableView;
class QToolButton;

namespace ded::db {
class Query;
}
namespace ded::engine {
class Report;
}
namespace ded::maps {
class QueryRowSource;
}

namespace ded::errors {

// The grid's columns over Q_Inconsistencia.
class InconsistenciaModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        const char *field;
        QString caption;
        int width; // 0: the rest of the grid
    };
    static const std::vector<Column> &columns();

    explicit InconsistenciaModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void setQuery(db::Query *q);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    db::Query *m_query = nullptr;
    int m_rows = 0;
};

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QFrame *ToolButton1 = nullptr;
    QToolButton *B_Imprime = nullptr;
    QTableView *cxGrid1 = nullptr;
    QLabel *footerTotal = nullptr; // "Total:" count under the company column
    std::unique_ptr<db::Query> Q_Inconsistencia;
    InconsistenciaModel *DS_Inconsistencia = nullptr;
    std::unique_ptr<engine::Report> Relatorio;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    // Takes the query's rows into the grid after it was (re)opened.
    void refreshGrid();
    // Prints the report on the printer.
    void B_ImprimeClick();
    void RelatorioBeforePrint(engine::Report &report);

    // The query's statement.
    static QStringList inconsistenciaSql();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<maps::QueryRowSource> m_pipeline;
    void layoutGrid();
};

} // namespace ded::errors
