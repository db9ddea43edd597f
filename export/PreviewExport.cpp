/*
 * Takes the report shown in the preview to a file: proposes a name, runs the save dialog, settles
 * format and path, then hands the work to writeReportFile(). The file name's suffix decides the
 * format first and the dialog's filter second; the filter handler and the final choice both use
 * formatForFile() for this. The last folder is kept in one static string, so the next export
 * starts there unless the caller passes a folder.
 */
#include "PreviewExport.h"

#include "PrintFormExport.h"
#include "forms/Guard.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace ded::exporter {

namespace {
const char *const kPdfFilter = "PDF (*.pdf)";
const char *const kXlsxFilter = "Planilha XLSX (*.xlsx)";
const char *const kCsvFilter = "CSV (*.csv)";

QString &lastFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString proposedFileName(const PreviewExportInfo &info)
{
    const QString fmt = QStringLiteral("dd-MM-yyyy");
    QString name = info.caption.trimmed().isEmpty() ? info.mapName : info.caption.trimmed();
    if (info.from.isValid() && info.to.isValid())
        name += QLatin1Char(' ') + info.from.toString(fmt) + QStringLiteral(" a ") + info.to.toString(fmt);
    // Runs on the joined name, so mapName is cleaned as well: "Abate: A/B" for March 2024 gives
    // "Abate- A-B 01-03-2024 a 31-03-2024.pdf".
    for (QChar &c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32)
            c = QLatin1Char('-');
    return name + QStringLiteral(".pdf");
}

QString exportFilters()
{
    return QStringList{QString::fromUtf8(kPdfFilter), QString::fromUtf8(kXlsxFilter), QString::fromUtf8(kCsvFilter)}
        .join(QStringLiteral(";;"));
}

ReportFormat formatForFile(const QString &path, const QString &selectedFilter)
{
    ReportFormat f = ReportFormat::Pdf;
    // A known suffix wins over the filter: "rel.csv" under the PDF filter is written as CSV.
    if (reportFormatFromSuffix(QFileInfo(path).suffix(), f))
        return f;
    if (selectedFilter == QString::fromUtf8(kXlsxFilter))
        return ReportFormat::Xlsx;
    if (selectedFilter == QString::fromUtf8(kCsvFilter))
        return ReportFormat::Csv;
    return ReportFormat::Pdf;
}

QString exportFromPreview(QWidget *parent, engine::Report &report, const PreviewExportInfo &info,
                          const QDateTime &printedAt, const QString &folder)
{
    QString dir = !folder.isEmpty() ? folder : lastFolder();
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog dialog(parent, QStringLiteral("Exportar"), dir, exportFilters());
    dialog.setObjectName(QStringLiteral("SaveDialogExportar"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The replacement question is the module's own, in its words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(proposedFileName(info));
    // The proposed name follows the chosen type.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        // The empty path has no suffix, so the new filter alone decides; the old suffix in the
        // name would otherwise win.
        const QString suffix = reportFormatSuffix(formatForFile(QString(), filter));
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty())
            return;
        QFileInfo fi(chosen.first());
        // completeBaseName() drops only the last suffix: "abate.v2.pdf" becomes "abate.v2.xlsx".
        dialog.selectFile(fi.completeBaseName() + QLatin1Char('.') + suffix);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    QString path = dialog.selectedFiles().first();
    const ReportFormat format = formatForFile(path, dialog.selectedNameFilter());
    ReportFormat given;
    // Only the return value counts here. "mapa.2024" has no known suffix, so under the CSV filter
    // it becomes "mapa.2024.csv".
    if (!reportFormatFromSuffix(QFileInfo(path).suffix(), given))
        path += QLatin1Char('.') + reportFormatSuffix(format);
    // Remembered before the question below, so a "No" there still keeps the folder.
    lastFolder() = QFileInfo(path).absolutePath();
    // Asked once the suffix is in place, so the question concerns the very file that will be
    // written.
    if (QFileInfo::exists(path) &&
        !exportPrompts().ask(parent, QMessageBox::Warning, QStringLiteral("Exportar"), msg::kSobrescrever))
        return QString();
    {
        // The block ends the wait cursor before the message box opens.
        WaitCursor wait;
        writeReportFile(report, format, path, info.mapName, {}, printedAt);
    }
    exportPrompts().tell(parent, QMessageBox::Information, QStringLiteral("Exportar"), msg::kExportado);
    return path;
}

} // namespace ded::exporter
