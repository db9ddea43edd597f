#pragma once
// A workbook held in memory and written as one .xlsx file, whole or not at
// all (AtomicFile): sheets of cells typed as text, number (with a number
// format) or date, an optional bold header row and column widths in
// characters. The export windows keep one while they add sheets to it.
#include <QDateTime>
#include <QString>
#include <vector>

namespace ded::exporter {

struct WorkbookCell {
    enum Kind { Empty, Text, Number, Date } kind = Empty;
    QString text;
    double number = 0;
    QDateTime date; // a calendar value: the day and time it shows

    static WorkbookCell ofText(const QString &t)
    {
        WorkbookCell c;
        c.kind = Text;
        c.text = t;
        return c;
    }
    static WorkbookCell ofNumber(double v)
    {
        WorkbookCell c;
        c.kind = Number;
        c.number = v;
        return c;
    }
    static WorkbookCell ofDate(const QDateTime &d)
    {
        WorkbookCell c;
        c.kind = d.isValid() ? Date : Empty;
        c.date = d;
        return c;
    }
};

struct WorkbookColumn {
    QString header;
    double width = 0;     // characters; 0: the library's default
    QString numberFormat; // number cells: the display format ("#,0.000;-#,0.000"); empty: general
    QString dateFormat = QStringLiteral("dd/mm/yyyy"); // date cells
};

struct WorkbookSheet {
    QString name;
    bool headerRow = true; // row 1 holds the headers, in bold
    std::vector<WorkbookColumn> columns;
    std::vector<std::vector<WorkbookCell>> rows;
};

// The worksheet name the spreadsheet accepts: none of []:*?/\ (each becomes
// '_'), at most 31 characters, not empty (`fallback`).
QString worksheetName(const QString &name, const QString &fallback = QStringLiteral("Planilha"));

// The spreadsheet's form of a display format: literal text in double quotes;
// in a date format "n" (minutes) becomes "m". Sections and placeholders mean
// the same.
QString spreadsheetFormat(const QString &format, bool date);

// Writes every sheet to `target`. Throws ExportError naming the file; an
// earlier file is then left as it was.
void writeWorkbook(const std::vector<WorkbookSheet> &sheets, const QString &target);

} // namespace ded::exporter
