#pragma once
// "Exportar": the format (Excel or PDF) and the path of a report window's
// export; "&Salvar" writes the file.
#include "forms/Forms5.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;

namespace ded::db {
class Query;
}
namespace ded::engine {
class Report;
}

namespace ded::exporter {

class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QComboBox *cxComboFormaExportar = nullptr; // "Excel" (0), "PDF" (1)
    QLabel *Label11 = nullptr;
    QLineEdit *caminho = nullptr;
    QToolButton *b_arquivo = nullptr;

    db::Query *Q_Registro = nullptr;
    engine::Report *ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    void FormShow() override;
    void B_LocalizaClick() override;
    void b_arquivoClick();

protected:
    // The save dialog's choice; empty when cancelled.
    virtual QString chooseFile();
};

} // namespace ded::exporter
