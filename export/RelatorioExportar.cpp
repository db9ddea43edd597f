/*
 * Builds the small export window on top of TF_Consult_Form5 and starts the export the user picks.
 * The path comes from typing or from chooseFile(), and either way ends in the caminho field, the
 * one place B_LocalizaClick() reads it from. That handler then calls exportar_pdf or
 * exportar_excel2 with the report or query set by the caller before the window is shown.
 */
#include "RelatorioExportar.h"

#include "PrintFormExport.h"
#include "forms/Guard.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace ded::exporter {

TF_RelatorioExportar::TF_RelatorioExportar(QWidget *parent) : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    resize(489, 168);
    // The base form's search button serves as the save button here, so its click arrives in
    // B_LocalizaClick().
    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    b_detalhe->hide();
    b_imprime->hide();

    Label1 = new QLabel(QStringLiteral("Formato"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 56, 80, 16);
    cxComboFormaExportar = new QComboBox(this);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    // The order matters: B_LocalizaClick() takes index 1 as PDF and anything else as Excel.
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(16, 74, 145, 22);
    Label11 = new QLabel(QStringLiteral("Caminho"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setGeometry(16, 104, 80, 16);
    caminho = new QLineEdit(this);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(16, 122, 331, 22);
    b_arquivo = new QToolButton(this);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setGeometry(349, 122, 20, 22);
    b_arquivo->setText(QStringLiteral("…"));
    b_arquivo->setAutoRaise(true);
    b_arquivo->setToolTip(QStringLiteral("Escolher o arquivo"));
    setTabOrder(cxComboFormaExportar, caminho);
    // Wrapped in guarded(), since an exception must not leave a slot and enter Qt's event loop.
    connect(b_arquivo, &QToolButton::clicked, this, [this] { guarded([this] { b_arquivoClick(); }); });
}

void TF_RelatorioExportar::FormShow()
{
    TF_Consult_Form5::FormShow();
    // Each showing starts at Excel again, while the path is left as it was.
    cxComboFormaExportar->setCurrentIndex(0);
}

QString TF_RelatorioExportar::chooseFile()
{
    QFileDialog dialog(this, windowTitle());
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added only to a name without a suffix: "abate" comes back as "abate.xlsx". Qt's own
    // overwrite question stays on in this dialog, and exportar_excel2 asks none of its own.
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void TF_RelatorioExportar::b_arquivoClick()
{
    const QString chosen = chooseFile();
    // Cancelling keeps the path already in the field.
    if (!chosen.isEmpty())
        caminho->setText(chosen);
}

void TF_RelatorioExportar::B_LocalizaClick()
{
    TF_Consult_Form5::B_LocalizaClick();
    const QString path = caminho->text();
    if (path.isEmpty()) {
        exportPrompts().tell(this, QMessageBox::Information, windowTitle(), msg::kSemCaminho);
        caminho->setFocus();
        return;
    }
    if (cxComboFormaExportar->currentIndex() == 1) {
        // Without a report nothing is written; the same holds for the query below. Failures of the
        // PDF export pass out of this method.
        if (ppRelatorio)
            exportar_pdf(this, *ppRelatorio, path + QStringLiteral(".pdf"));
    } else if (Q_Registro) {
        exportar_excel2(this, *Q_Registro, path);
    }
}

} // namespace ded::exporter
