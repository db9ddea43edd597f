#pragma once
// The report windows' export of their main query and their report: the rows
// to a spreadsheet file (exportar_excel, exportar_excel2), the report to PDF
// (exportar_pdf), or either through the small "Exportar" window
// (exportar_relatorio); and the opening of a finished file in the desktop's
// program. Every file is written whole or not at all: a "No" to the
// overwrite question, or a failed write, leaves an earlier file untouched.
#include <QMessageBox>
#include <QString>

class QWidget;

namespace ded::db {
class Query;
}
namespace ded::engine {
class Report;
}

namespace ded::exporter {

// The questions and messages of the export, and the opening of a file; the
// default shows message boxes and opens files with the desktop's program.
class ExportPrompts {
public:
    virtual ~ExportPrompts() = default;
    // Yes / No.
    virtual bool ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text);
    virtual void tell(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text);
    // False when no program opened the file.
    virtual bool open(const QString &path);
};
// The prompts in use (the default ones unless replaced; tests record them).
ExportPrompts &exportPrompts();
void setExportPrompts(ExportPrompts *prompts); // null: the default

namespace msg {
inline const QString kSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
inline const QString kExportado = QStringLiteral("Relatório exportado com sucesso");
inline const QString kConcluida = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");
inline const QString kConcluidaTitulo = QStringLiteral(".:: Processo Concluído ::.");
inline const QString kErroArquivo =
    QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.");
inline const QString kSemOffice = QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o "
                                                 "OpenOffice.\r\nVerifique se algum destes softwares estão instalado!");
inline const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");
inline const QString kSemCaminho =
    QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
} // namespace msg

// Opens a file in the desktop's program for its kind; when none opens it,
// the warning kSemOffice.
void abrirNoOffice(QWidget *parent, const QString &caminho);

// The query's rows (its first NumeroTotalColunas fields, 0 = all) to a
// workbook of one sheet: header row, widths from the names and values,
// numbers and dates recognised from the text. Asks before replacing a file;
// failures propagate.
void exportar_excel(QWidget *parent, db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas);

// The query's rows to a workbook of two sheets, "Relatório" with the data
// and an empty one; cells by the field's type. The file is replaced without
// asking; every failure ends in the message kErroArquivo. Then offers to
// open it.
void exportar_excel2(QWidget *parent, db::Query &Q_Registro, const QString &caminho);

// The report as PDF at `caminho`. Asks before replacing a file; failures
// propagate. The report keeps the PDF device and file name afterwards.
void exportar_pdf(QWidget *parent, engine::Report &ppRelatorio, const QString &caminho);

// The "Exportar" window over the query and the report, shown modally.
void exportar_relatorio(QWidget *parent, db::Query *Q_Registro, engine::Report *ppRelatorio, int NumeroTotalColunas);

} // namespace ded::exporter
