/*
 * Writes a query's rows to a workbook or a report to PDF, with the questions and messages going
 * through one replaceable ExportPrompts object. For a workbook, sheetOf() walks the query and
 * turns each value into a cell, by its text (recognised) or by its type (typed), and
 * writeWorkbook() stores the result. exportar_excel and exportar_pdf ask before replacing a file
 * and let failures pass to the caller, while exportar_excel2 replaces without asking and turns
 * exceptions into a message. exportar_relatorio leaves the choice of format and path to a modal
 * window.
 */
#include "PrintFormExport.h"

#include "RelatorioExportar.h"
#include "ReportFile.h"
#include "Workbook.h"
#include "db/Query.h"
#include "engine/Model.h"
#include "forms/Guard.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace ded::exporter {

bool ExportPrompts::ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Closing the box without an answer counts as "No", since only Yes gives true.
    return box.exec() == QMessageBox::Yes;
}

void ExportPrompts::tell(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool ExportPrompts::open(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

namespace {
ExportPrompts &defaultPrompts()
{
    static ExportPrompts defaults;
    return defaults;
}

ExportPrompts *&currentPrompts()
{
    // Returned by reference to the pointer, so setExportPrompts() can assign through it. It starts
    // at the defaults and is never set to null, which lets exportPrompts() dereference it
    // unchecked. The pointer does not own its object: a replacement must outlive its use here.
    static ExportPrompts *current = &defaultPrompts();
    return current;
}

QString caption(QWidget *parent)
{
    return parent ? parent->window()->windowTitle() : QString();
}

// The file exists: the user says whether to replace it.
bool mayReplace(QWidget *parent, const QString &caminho)
{
    // The question comes up only when the file exists; a new path passes straight through.
    return !QFileInfo::exists(caminho) ||
           exportPrompts().ask(parent, QMessageBox::Warning, caption(parent), msg::kSobrescrever);
}

// What a value's text converts to under the regional settings.
WorkbookCell recognised(const QVariant &v)
{
    if (v.isNull())
        return WorkbookCell();
    const QString text = db::displayText(v);
    bool ok = false;
    // The number is tried before the date, whatever the value's type. The default locale sets the
    // separators: under Brazilian settings "1.234,5" becomes 1234.5.
    const double n = QLocale().toDouble(text, &ok);
    if (ok)
        return WorkbookCell::ofNumber(n);
    // A real date-time is passed on as it is, without a detour through its text.
    if (v.typeId() == QMetaType::QDateTime)
        return WorkbookCell::ofDate(v.toDateTime());
    // The whole text must fit a pattern and be a real date: "31/12/2024" becomes a date at
    // midnight, while "31/02/2024" fails all three and stays text.
    for (const char *f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        const QDateTime d = QDateTime::fromString(text, QString::fromLatin1(f));
        if (d.isValid())
            return WorkbookCell::ofDate(d);
    }
    return WorkbookCell::ofText(text);
}

// By the value's own type: numbers, dates, and the shown text of anything else.
WorkbookCell typed(const QVariant &v)
{
    if (v.isNull())
        return WorkbookCell();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return WorkbookCell::ofNumber(v.toDouble());
    case QMetaType::QDateTime:
        return WorkbookCell::ofDate(v.toDateTime());
    case QMetaType::QDate:
        // Date cells hold a date-time, so a plain date gets midnight.
        return WorkbookCell::ofDate(QDateTime(v.toDate(), QTime(0, 0)));
    default:
        // Text that looks like a number or a date stays text here, unlike in recognised().
        return WorkbookCell::ofText(db::displayText(v));
    }
}

WorkbookSheet sheetOf(db::Query &q, int columns, bool recognise)
{
    WorkbookSheet sheet;
    for (int i = 0; i < columns; ++i) {
        WorkbookColumn c;
        c.header = q.fieldName(i);
        // Only the recognising export sets widths; otherwise the width stays 0 and the library's
        // default applies.
        if (recognise)
            c.width = c.header.size() + 3;
        sheet.columns.push_back(c);
    }
    // Starts from the first row wherever the query stood, and leaves it at its end.
    for (q.first(); !q.eof(); q.next()) {
        std::vector<WorkbookCell> row;
        for (int i = 0; i < columns; ++i) {
            const QVariant v = q.value(i);
            row.push_back(recognise ? recognised(v) : typed(v));
            if (recognise && !v.isNull()) {
                const int len = int(db::displayText(v).size());
                // The spare 5 is added only when the column grows: header "Peso" gives 4 + 3 = 7,
                // a value of 9 characters raises it to 14, and one of 12 then changes nothing.
                if (sheet.columns[size_t(i)].width < len)
                    sheet.columns[size_t(i)].width = len + 5;
            }
        }
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

} // namespace

ExportPrompts &exportPrompts()
{
    return *currentPrompts();
}

void setExportPrompts(ExportPrompts *prompts)
{
    currentPrompts() = prompts ? prompts : &defaultPrompts();
}

void abrirNoOffice(QWidget *parent, const QString &caminho)
{
    if (!exportPrompts().open(caminho))
        exportPrompts().tell(parent, QMessageBox::Warning, msg::kAdvertencia, msg::kSemOffice);
}

void exportar_excel(QWidget *parent, db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas)
{
    if (!mayReplace(parent, caminho))
        return;
    const int columns = NumeroTotalColunas == 0 ? Q_Registro.fieldCount() : NumeroTotalColunas;
    std::vector<WorkbookSheet> book;
    {
        // The cursor covers both the reading of the rows and the writing, and is gone before the
        // message.
        WaitCursor wait;
        book.push_back(sheetOf(Q_Registro, columns, true));
        book.back().name = QStringLiteral("Planilha1");
        writeWorkbook(book, caminho);
    }
    exportPrompts().tell(parent, QMessageBox::Information, caption(parent), msg::kExportado);
}

void exportar_excel2(QWidget *parent, db::Query &Q_Registro, const QString &caminho)
{
    // Reading the query is inside the try too, so its exceptions end in the same message as a
    // failed write, and the offer to open the file is skipped.
    try {
        std::vector<WorkbookSheet> book(2);
        book[0] = sheetOf(Q_Registro, Q_Registro.fieldCount(), false);
        // Named after the assignment above, which replaces the whole sheet, name included.
        book[0].name = QStringLiteral("Relatório");
        book[1].name = QStringLiteral("Planilha2");
        book[1].headerRow = false;
        writeWorkbook(book, caminho);
    } catch (const std::exception &) {
        exportPrompts().tell(parent, QMessageBox::Information, caption(parent), msg::kErroArquivo);
        return;
    }
    if (exportPrompts().ask(parent, QMessageBox::Question, msg::kConcluidaTitulo, msg::kConcluida))
        abrirNoOffice(parent, caminho);
}

void exportar_pdf(QWidget *parent, engine::Report &ppRelatorio, const QString &caminho)
{
    if (!mayReplace(parent, caminho))
        return;
    ppRelatorio.deviceType = engine::DeviceType::PDFFile;
    ppRelatorio.pdfFileName = caminho;
    ppRelatorio.showPrintDialog = false;
    {
        WaitCursor wait;
        // The report's name fills the sheet name parameter, which the PDF branch does not read.
        writeReportFile(ppRelatorio, ReportFormat::Pdf, caminho, ppRelatorio.name());
    }
    exportPrompts().tell(parent, QMessageBox::Information, caption(parent), msg::kExportado);
}

void exportar_relatorio(QWidget *parent, db::Query *Q_Registro, engine::Report *ppRelatorio, int NumeroTotalColunas)
{
    TF_RelatorioExportar window(parent);
    // Set before exec(), because the window's save handler reads these pointers; they are borrowed
    // and must stay valid until the window closes.
    window.Q_Registro = Q_Registro;
    window.ppRelatorio = ppRelatorio;
    window.NumeroTotalColunas = NumeroTotalColunas;
    window.exec();
}

} // namespace ded::exporter
