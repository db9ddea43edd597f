#pragma once
// "Exportação de dados": the rows of a data set copied into a worksheet,
// after the user chose the columns and their order. The sheets of one
// workbook are written to an .xlsx file, which the desktop's spreadsheet
// program opens; with "Nova pasta" unticked the next export adds a sheet to
// the same workbook (file).
#include "export/Workbook.h"

#include <QDialog>
#include <QPair>
#include <QString>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QToolButton;

namespace ded::engine {
class RowSource;
}

namespace ded::exporter {

// What the export needs of a field of the data set.
struct ExportField {
    QString name;          // in the row source
    QString displayName;   // header and list text
    int displayWidth = 10; // characters
    int tag = 0;           // 2 number, 3 date, 1 masked text, other text
    QString displayFormat; // numbers
};

// Every field of `rows` by its name, with the default width and tag.
std::vector<ExportField> fieldsOf(const engine::RowSource &rows);

class TF_Export_Excel : public QDialog {
    Q_OBJECT
public:
    explicit TF_Export_Excel(QWidget *parent = nullptr);
    ~TF_Export_Excel() override;

    // The data to export; set before showing. `fields` empty: every field of
    // the rows by its name.
    void setDataSet(engine::RowSource *rows, std::vector<ExportField> fields = {});
    engine::RowSource *DataSet1 = nullptr;
    std::vector<ExportField> Fields;

    // Text hook: a value's text and whether the field is masked (tag 1);
    // returns the text to write. Unchanged by default.
    std::function<QString(const QString &text, bool mascarar)> onMascarar;
    // Opens a written workbook; false when no program opened it. The
    // desktop's program for .xlsx by default.
    std::function<bool(const QString &path)> abrirArquivo;
    // Folder of the workbooks; the user's documents by default.
    QString Pasta;

    int ContPlan = 0;
    // The workbook this dialog created last (its sheets) and its file.
    const std::vector<WorkbookSheet> &Workbook() const { return m_workbook; }
    QString WorkbookPath() const { return m_workbookPath; }

    // Components, by their names.
    QWidget *Panel1 = nullptr;
    QLabel *lblNomDst = nullptr;
    QLineEdit *edNomDst = nullptr;
    QCheckBox *ckNovoDst = nullptr;
    QWidget *Panel2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QListWidget *lbOrigem = nullptr;
    QListWidget *lbDestino = nullptr;
    QToolButton *SpeedButton1 = nullptr; // >
    QToolButton *SpeedButton2 = nullptr; // >>
    QToolButton *SpeedButton3 = nullptr; // <
    QToolButton *SpeedButton4 = nullptr; // <<
    QProgressBar *Gauge1 = nullptr;
    QWidget *ToolBar1 = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Sair = nullptr;

    void FormShow();
    void VerBotoes();
    static int GetFirstSelection(QListWidget *List);
    static void MoveSelected(QListWidget *List, QListWidget *Items);
    void SetItem(QListWidget *List, int Index);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void B_OKClick();

    using Campos = std::vector<QPair<QString, int>>; // display name, field index
    void ParaExcel(engine::RowSource &DataSet, const Campos &campos, QString NomPlan, bool NovaPasta);

protected:
    void showEvent(QShowEvent *event) override;
    // Information for the user (a message box; tests record it).
    virtual void informar(const QString &text);

private:
    std::vector<WorkbookSheet> m_workbook;
    QString m_workbookPath;
    Campos chosen() const;
    QString newWorkbookPath() const;
};

} // namespace ded::exporter
