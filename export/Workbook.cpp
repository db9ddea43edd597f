/*
 * Writes in-memory sheets to an .xlsx file through libxlsxwriter. The library writes to the
 * temporary path of an AtomicFile, and only the commit after a successful close puts the result at
 * the target. Names and display formats are first converted by worksheetName() and
 * spreadsheetFormat(). Library error codes become ExportError through check(), and the workbook is
 * closed on failure as well, as that is what frees it.
 */
#include "Workbook.h"

#include "AtomicFile.h"
#include "ExportError.h"

#include <xlsxwriter.h>

#include <memory>

namespace ded::exporter {

namespace {

void check(lxw_error e, const QString &target)
{
    // The message names the user's target, not the temporary file being written.
    if (e != LXW_NO_ERROR)
        throw ExportError(
            QStringLiteral("não foi possível gravar %1: %2").arg(target, QString::fromUtf8(lxw_strerror(e))));
}

} // namespace

QString worksheetName(const QString &name, const QString &fallback)
{
    QString s = name;
    for (QChar &c : s)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    // Each replacement is one character for one, so the cut may come last. The fallback is
    // returned unchanged and must itself be a valid name.
    s = s.left(31);
    return s.isEmpty() ? fallback : s;
}

QString spreadsheetFormat(const QString &format, bool date)
{
    QString out;
    // Null outside a literal; inside one it holds the mark that opened it, and only that mark
    // closes it. As a date format, "hh:nn 'n'" becomes hh:mm "n": the quoted n is copied
    // untouched.
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
                out += QLatin1Char('"');
            } else
                out += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            out += QLatin1Char('"');
        } else if (date && (c == 'n' || c == 'N')) {
            out += QLatin1Char('m');
        } else {
            out += c;
        }
    }
    return out;
}

void writeWorkbook(const std::vector<WorkbookSheet> &sheets, const QString &target)
{
    AtomicFile file(target);
    file.open();
    // The library opens the file itself by path, so the handle is given up before workbook_new().
    file.releaseToPathWriter();
    const QByteArray path = file.tempPath().toUtf8();
    lxw_workbook *wb = workbook_new(path.constData());
    if (!wb)
        throw ExportError(QStringLiteral("não foi possível gravar %1: a planilha não pôde ser criada").arg(target));
    bool closed = false;
    try {
        lxw_format *bold = workbook_add_format(wb);
        format_set_bold(bold);
        for (const WorkbookSheet &sheet : sheets) {
            const QByteArray name = worksheetName(sheet.name).toUtf8();
            lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
            // Null also for a repeated name, and cleaning can cause one: "A/B" and "A:B" both
            // become "A_B".
            if (!ws)
                throw ExportError(
                    QStringLiteral("não foi possível gravar %1: nome de planilha inválido ou repetido: %2")
                        .arg(target, QString::fromUtf8(name)));
            // Indexed by column, so each column adds one entry to both lists, even a null number
            // format. The formats belong to the workbook, which frees them on closing.
            std::vector<lxw_format *> numberFormats, dateFormats;
            for (size_t c = 0; c < sheet.columns.size(); ++c) {
                const WorkbookColumn &col = sheet.columns[c];
                lxw_format *nf = nullptr;
                if (!col.numberFormat.isEmpty()) {
                    nf = workbook_add_format(wb);
                    format_set_num_format(nf, spreadsheetFormat(col.numberFormat, false).toUtf8().constData());
                }
                // Made for every column, because a spreadsheet stores a date as a number and would
                // show that number without a date format.
                lxw_format *df = workbook_add_format(wb);
                format_set_num_format(df, spreadsheetFormat(col.dateFormat, true).toUtf8().constData());
                numberFormats.push_back(nf);
                dateFormats.push_back(df);
                if (col.width > 0)
                    check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), col.width, nullptr), target);
                if (sheet.headerRow)
                    check(worksheet_write_string(ws, 0, lxw_col_t(c), col.header.toUtf8().constData(), bold), target);
            }
            // Rows count from 0 here: with a header the data starts at index 1, the sheet's row 2.
            lxw_row_t r = sheet.headerRow ? 1 : 0;
            for (const auto &row : sheet.rows) {
                for (size_t c = 0; c < row.size(); ++c) {
                    const WorkbookCell &cell = row[c];
                    const auto col = lxw_col_t(c);
                    // A row may hold more cells than there are columns; the extra ones get no
                    // format.
                    lxw_format *nf = c < numberFormats.size() ? numberFormats[c] : nullptr;
                    switch (cell.kind) {
                    case WorkbookCell::Empty:
                        break;
                    case WorkbookCell::Text:
                        if (!cell.text.isEmpty())
                            check(worksheet_write_string(ws, r, col, cell.text.toUtf8().constData(), nullptr), target);
                        break;
                    case WorkbookCell::Number:
                        check(worksheet_write_number(ws, r, col, cell.number, nf), target);
                        break;
                    case WorkbookCell::Date: {
                        // Day and time are taken as the value shows them, with no time zone shift.
                        // Milliseconds go into the seconds: 5 s and 250 ms give 5.25.
                        lxw_datetime dt{
                            cell.date.date().year(),   cell.date.date().month(),
                            cell.date.date().day(),    cell.date.time().hour(),
                            cell.date.time().minute(), cell.date.time().second() + cell.date.time().msec() / 1000.0};
                        check(worksheet_write_datetime(ws, r, col, &dt,
                                                       c < dateFormats.size() ? dateFormats[c] : nullptr),
                              target);
                        break;
                    }
                    }
                }
                // Advances for a row of empty cells too, so it stays as a blank line.
                ++r;
            }
        }
        // Set before the call, because workbook_close() frees the workbook even when it returns an
        // error; a second close in the catch would touch freed memory.
        closed = true;
        check(workbook_close(wb), target);
    } catch (...) {
        // Closes only to free the memory; its result is ignored so that the first error is the one
        // reported.
        if (!closed)
            workbook_close(wb);
        throw;
    }
    // Reached only after a close without error, so a failed write never replaces an earlier file.
    file.commit();
}

} // namespace ded::exporter
