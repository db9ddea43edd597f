#pragma once
// "Exportar" in the preview window: the report on screen written to a PDF,
// XLSX or CSV file that the user names in a save dialog, through the same
// writer as the command-line tool (ReportFile.h).
#include "export/ReportFile.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class QWidget;

namespace ded::engine {
class Report;
}

namespace ded::exporter {

struct PreviewExportInfo {
    QString mapName; // the tool's map name ("abate"): the XLSX sheet's name
    QString caption; // the printed title ("Mapa de Abate")
    QDate from, to;  // the period
};

// "<caption> <from> a <to>.pdf", dates as dd-MM-yyyy (a file name holds no
// '/'); characters a file name cannot hold become '-'.
QString proposedFileName(const PreviewExportInfo &info);

// The format of a chosen file: its suffix, else the save dialog's filter.
ReportFormat formatForFile(const QString &path, const QString &selectedFilter);
// The dialog's filters, PDF first.
QString exportFilters();

// The save dialog (proposing proposedFileName() in `folder`, or the last
// folder used), the question before replacing a file, the file, and the
// message that it was written. Returns the path written; empty when the user
// cancelled or kept the earlier file. Failures propagate (the guard shows them in the error dialog);
// an earlier file of that name is then left as it was.
QString exportFromPreview(QWidget *parent, engine::Report &report, const PreviewExportInfo &info,
                          const QDateTime &printedAt, const QString &folder = QString());

} // namespace ded::exporter
