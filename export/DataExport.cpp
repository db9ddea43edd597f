/*
 * Turns a report's rows into CSV text or an xlsx workbook and puts the result under the target
 * name only once it is complete. reportColumns() or printedColumns() chooses the columns; the
 * writers resolve them to field indexes once, then walk the row source from its first row. Shared
 * helpers sort each value into null, number, date, bytes or text, so both outputs agree on what a
 * value is, though CSV gets finished text and the workbook gets typed cells. The export functions
 * wrap the writers in an AtomicFile, opened first and committed last, and failures travel as
 * ExportError.
 */
#include "DataExport.h"

#include "AtomicFile.h"
#include "ExportError.h"
#include "Workbook.h"

#include "engine/DisplayFormat.h"
#include "engine/Model.h"

#include <QIODevice>
#include <QMetaType>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <fcntl.h>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ded::exporter {

namespace {

// What a display format says about numbers: whether it is a number format
// and how many decimals its first (positive) section shows.
struct NumberSpec {
    bool numeric = false;
    int minDec = 0; // '0' after the decimal point
    int maxDec = 0; // '0' and '#' after the decimal point
};

// Scans the format once, skipping quoted literals and stopping at the first ';', so the negative
// and zero sections do not count. "#,##0.00" gives numeric with 2 and 2 decimals, "0.0#" gives 1
// and 2. A format without an unquoted '0' or '#', such as "dd/mm/yyyy", is not numeric.
NumberSpec numberSpec(const QString &format)
{
    NumberSpec spec;
    QChar quote;
    bool afterPoint = false, decimalsDone = false;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c == ';')
            break;
        if (c == '0' || c == '#') {
            spec.numeric = true;
            if (afterPoint && !decimalsDone) {
                ++spec.maxDec;
                if (c == '0')
                    ++spec.minDec;
            }
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else if (afterPoint) {
            // The first other character after the decimals closes them, so digits further on are
            // not counted: "0.00E+00" has two decimals, not four.
            decimalsDone = true;
        }
    }
    return spec;
}

// A calendar date and time of day, never passed through a local time (a
// local midnight does not exist on some daylight-saving days).
struct Calendar {
    QDate date;
    QTime time;
    // A value without a time is stored as 00:00, so a plain date and a date-time at exactly
    // midnight look the same and both print as a date.
    bool midnight() const { return time == QTime(0, 0); }
};

// Dates arrive as dates, or as ISO text "YYYY-MM-DD[ HH:MM:SS[.fff]]" (the
// way SQLite keeps them; the report prints such text as a date too).
bool asCalendar(const QVariant &v, Calendar *out)
{
    // *out may be filled even when the result is false (an impossible date, for example), so
    // callers read it only after true.
    switch (v.typeId()) {
    case QMetaType::QDate:
        *out = {v.toDate(), QTime(0, 0)};
        return out->date.isValid();
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        *out = {dt.date(), dt.time()};
        return dt.isValid();
    }
    case QMetaType::QString: {
        static const QRegularExpression iso(
            QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?$"));
        const QString s = v.toString();
        // Cheap test before the regular expression, since ordinary text cells pass through here
        // too. 10 is the length of "YYYY-MM-DD"; 29 is a full date and time with nine fraction
        // digits (10 + 1 + 8 + 1 + 9).
        if (s.size() < 10 || s.size() > 29 || s[4] != QLatin1Char('-'))
            return false;
        const QRegularExpressionMatch m = iso.match(s);
        if (!m.hasMatch())
            return false;
        // Pads or cuts the fraction to three digits: ".5" becomes "500", so 500 ms, and ".123456"
        // becomes "123". Groups that did not match are empty and read as 0, which makes a bare
        // date midnight.
        const int ms = m.capturedLength(7) ? (m.captured(7) + QStringLiteral("00")).left(3).toInt() : 0;
        *out = {QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms)};
        // The pattern checks only the digits; this refuses text such as "2024-02-30", which then
        // stays ordinary text.
        return out->date.isValid() && out->time.isValid();
    }
    default:
        return false;
    }
}

// The value rounded as the column shows it (a format's decimals, else kept).
double shownNumber(double v, const NumberSpec &spec)
{
    if (!spec.numeric || !std::isfinite(v))
        return v;
    // With two decimals 1234.567 becomes 123456.7, rounds to 123457 and returns as 1234.57. -0.004
    // rounds to a negative zero, which the return turns into a plain 0.
    const double scale = std::pow(10.0, spec.maxDec);
    const double r = std::round(v * scale) / scale;
    // Rounding through the scale can itself leave a residue; the text form
    // below rounds again, so only the sign of zero matters here.
    return r == 0 ? 0.0 : r;
}

// The CSV form of a number, always with a decimal point and no thousands separator. NaN and
// infinity give an empty field.
QString numberText(double v, const NumberSpec &spec)
{
    if (!std::isfinite(v))
        return QString();
    QString s;
    if (spec.numeric) {
        s = QString::number(v, 'f', spec.maxDec);
        // Drops optional zeros only, down to the '0' places of the format. With "0.0##", 1.5 is
        // first "1.500" and ends as "1.5"; with "0.##", 3 goes from "3.00" to "3." and then loses
        // the point.
        if (spec.maxDec > spec.minDec && s.contains(QLatin1Char('.'))) {
            qsizetype keep = s.size();
            const qsizetype point = s.indexOf(QLatin1Char('.'));
            while (keep > point + 1 + spec.minDec && s[keep - 1] == QLatin1Char('0'))
                --keep;
            if (keep == point + 1)
                --keep; // no decimals left: drop the point
            s.truncate(keep);
        }
    } else if (v == std::trunc(v) && std::fabs(v) < 9.0e15) {
        // Whole values go through an integer because 'g' would write 1e15 with an exponent. The
        // limit lies just under 2^53 (about 9.007e15), where a double still holds every whole
        // number exactly.
        s = QString::number(qint64(v));
    } else {
        // Fifteen significant digits: what a double holds exactly, without
        // the binary residue of sums.
        s = QString::number(v, 'g', 15);
        // Very small or very large values come out of 'g' with an exponent; they are written again
        // in plain digits. 0.00001 goes from "1e-05" to "0.000010000000000" and is trimmed to
        // "0.00001". The trimming stops at the point, so the zeros of a large whole number
        // survive.
        if (s.contains(QLatin1Char('e'))) {
            s = QString::number(v, 'f', 15);
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
    }
    // Never "-0" or "-0.000".
    if (s.startsWith(QLatin1Char('-')) &&
        std::all_of(s.begin() + 1, s.end(), [](QChar c) { return c == '0' || c == '.'; }))
        s.remove(0, 1);
    return s;
}

double toDouble(const QVariant &v)
{
    if (v.typeId() == QMetaType::LongLong)
        return double(v.toLongLong());
    if (v.typeId() == QMetaType::ULongLong)
        return double(v.toULongLong());
    return v.toDouble();
}

// A numeric column's text value that reads as a number, treated as one (as
// the report's display format does).
bool numericText(const QVariant &v, const NumberSpec &spec, double *out)
{
    // Only a number format lets text count as a number; in other columns a code such as "007"
    // keeps its zeros. The conversion uses the C locale, so "12.50" is a number here and "12,50"
    // stays text.
    if (!spec.numeric || v.typeId() != QMetaType::QString)
        return false;
    bool ok = false;
    *out = v.toString().trimmed().toDouble(&ok);
    return ok;
}

} // namespace

// One column for each field of the pipeline, in the pipeline's order, shown on the page or not.
// The format is the first non-empty one among the data components bound to that field; without one
// it stays empty and values are written unformatted.
std::vector<Column> reportColumns(const engine::Report &report)
{
    const engine::RowSource *rows = report.pipeline();
    if (!rows)
        throw ExportError(QStringLiteral("relatório %1 sem dados").arg(report.name()));
    std::vector<Column> out;
    for (const QString &field : rows->fieldNames()) {
        Column col{field, {}};
        for (const engine::Component *c : report.allComponents()) {
            if (c->kind() != engine::ComponentKind::DBText && c->kind() != engine::ComponentKind::Memo)
                continue;
            // Both kinds are read through DBText, so the check of the kind has to stay ahead of
            // this cast.
            const auto *text = static_cast<const engine::DBText *>(c);
            if (text->field.compare(field, Qt::CaseInsensitive) == 0 && !text->displayFormat.isEmpty()) {
                col.format = text->displayFormat;
                break;
            }
        }
        out.push_back(col);
    }
    return out;
}

// The columns as the report prints them, in the order of its printedColumns list; a report without
// that list gets reportColumns() instead. A name that matches no component of a suitable kind is
// an error, not a skipped column.
std::vector<Column> printedColumns(const engine::Report &report)
{
    if (report.printedColumns.empty())
        return reportColumns(report);
    if (!report.pipeline())
        throw ExportError(QStringLiteral("relatório %1 sem dados").arg(report.name()));
    const std::vector<engine::Component *> all = report.allComponents();
    auto find = [&all](const QString &name) -> const engine::Component * {
        for (const engine::Component *c : all)
            if (c->name().compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return nullptr;
    };
    std::vector<Column> out;
    for (const engine::Report::PrintedColumn &pc : report.printedColumns) {
        const engine::Component *c = find(pc.component);
        if (!c || (c->kind() != engine::ComponentKind::DBText && c->kind() != engine::ComponentKind::Memo &&
                   c->kind() != engine::ComponentKind::Label))
            throw ExportError(
                QStringLiteral("relatório %1: %2 não é um campo de dados").arg(report.name(), pc.component));
        // Tested after the kind, so a wrong entry is reported even if its component is hidden.
        if (!c->isVisible())
            continue;
        QStringList words;
        for (const QString &name : pc.titleLabels) {
            const engine::Component *l = find(name);
            if (!l || l->kind() != engine::ComponentKind::Label)
                throw ExportError(QStringLiteral("relatório %1: %2 não é um rótulo").arg(report.name(), name));
            QString t = static_cast<const engine::Label *>(l)->text().trimmed();
            // A column heading may be spread over several labels: "Data" and "Emissão:" give the
            // title "Data Emissão".
            if (t.endsWith(QLatin1Char(':')))
                t = t.chopped(1).trimmed();
            words << t;
        }
        // A label has no field: its fixed text is repeated on every row. The empty field name is
        // what tells fieldIndexes() to return -1 for it.
        if (c->kind() == engine::ComponentKind::Label) {
            out.push_back(
                {QString(), QString(), words.join(QLatin1Char(' ')), static_cast<const engine::Label *>(c)->text()});
            continue;
        }
        const auto *text = static_cast<const engine::DBText *>(c);
        out.push_back({text->field, text->displayFormat, words.join(QLatin1Char(' '))});
    }
    return out;
}

// The order of the tests matters. Numbers are taken first, so -5 is written as it is, while the
// text "-5" in a column without a number format reaches the last step and becomes "'-5".
QString csvText(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const NumberSpec spec = numberSpec(format);
    double number = 0;
    if (engine::isNumber(value))
        return numberText(toDouble(value), spec);
    if (numericText(value, spec, &number))
        return numberText(number, spec);
    Calendar day;
    // Dates are written in ISO form whatever the column's format says: "2024-03-05T14:30" becomes
    // "2024-03-05 14:30:00", and midnight leaves the date alone.
    if (asCalendar(value, &day)) {
        if (day.midnight())
            return day.date.toString(Qt::ISODate);
        return day.date.toString(Qt::ISODate) + QLatin1Char(' ') +
               day.time.toString(day.time.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toHex());
    // A spreadsheet takes a text cell that begins with one of these as a
    // formula: a leading apostrophe keeps it text. Numbers never get here.
    QString text = value.toString();
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStart.contains(text.front()))
        text.prepend(QLatin1Char('\''));
    return text;
}

// Quotes a field only if it holds the separator, a quote or a line break. Inner quotes are doubled
// before the outer pair is added: 5" tubo becomes "5"" tubo".
QString csvField(const QString &text)
{
    static const QString special = QStringLiteral(";\"\r\n");
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return special.contains(c); }))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

void writeLine(QIODevice &out, const QStringList &fields)
{
    const QByteArray line = (fields.join(QLatin1Char(';')) + QLatin1String("\r\n")).toUtf8();
    // The device may gather lines before writing them, so a full disk can show up some rows later,
    // or only at the commit.
    if (out.write(line) != line.size())
        throw ExportError(out.errorString());
}

// Looks each field up once, before anything is written, so an unknown field fails ahead of the
// first line. The result runs parallel to `columns`; -1 marks a column to be filled from
// fixedText.
std::vector<int> fieldIndexes(const engine::RowSource &rows, const std::vector<Column> &columns)
{
    std::vector<int> idx;
    for (const Column &c : columns) {
        if (c.field.isEmpty()) {
            idx.push_back(-1); // fixed text, no field
            continue;
        }
        const int i = rows.fieldIndex(c.field);
        if (i < 0)
            throw ExportError(QStringLiteral("campo %1 não existe nos dados").arg(c.field));
        idx.push_back(i);
    }
    return idx;
}

} // namespace

// The first line carries the field names, not the titles, so a fixed-text column has an empty
// heading there. Returns the number of data rows, without that line.
int writeCsv(engine::RowSource &rows, const std::vector<Column> &columns, QIODevice &out)
{
    const std::vector<int> idx = fieldIndexes(rows, columns);
    QStringList fields;
    for (const Column &c : columns)
        fields << csvField(c.field);
    writeLine(out, fields);

    int count = 0;
    for (rows.first(); !rows.eof(); rows.next(), ++count) {
        fields.clear();
        for (size_t c = 0; c < columns.size(); ++c)
            fields << csvField(
                csvText(idx[c] < 0 ? QVariant(columns[c].fixedText) : rows.value(idx[c]), columns[c].format));
        writeLine(out, fields);
    }
    return count;
}

namespace {

// A pattern with only a time, such as "hh:mm", has no day or year letter and is not a date format;
// cell() then falls back to its own patterns.
bool isDateFormat(const QString &format)
{
    if (format.isEmpty() || numberSpec(format).numeric)
        return false;
    return std::any_of(format.begin(), format.end(), [](QChar c) { return QStringLiteral("dDyY").contains(c); });
}

// The spreadsheet library prints its own error lines to stderr; the error
// code it returns says the same, and the caller reports it in its words.
// Silences stderr (the file descriptor) while the library runs.
class QuietStderr {
public:
    QuietStderr()
    {
        // Text already buffered belongs to the real stderr and must leave before the descriptor is
        // switched. The destructor flushes for the opposite reason: what the library left in the
        // buffer goes to the null device.
        std::fflush(stderr);
#ifdef Q_OS_WIN
        m_saved = _dup(2);
        const int null = _open("NUL", _O_WRONLY);
        if (m_saved >= 0 && null >= 0)
            _dup2(null, 2);
        if (null >= 0)
            _close(null);
#else
        m_saved = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Descriptor 2 belongs to the whole process, so output from other threads is dropped as
        // well while this object lives. If it could not be saved, it is not redirected, since it
        // could not be put back.
        if (m_saved >= 0 && null >= 0)
            ::dup2(null, 2);
        if (null >= 0)
            ::close(null);
#endif
    }
    ~QuietStderr()
    {
        std::fflush(stderr);
        if (m_saved < 0)
            return;
#ifdef Q_OS_WIN
        _dup2(m_saved, 2);
        _close(m_saved);
#else
        ::dup2(m_saved, 2);
        ::close(m_saved);
#endif
    }
    QuietStderr(const QuietStderr &) = delete;
    QuietStderr &operator=(const QuietStderr &) = delete;

private:
    int m_saved = -1;
};

// Owns the workbook until it is closed; a workbook not closed is freed.
class Workbook {
public:
    explicit Workbook(const QString &path)
    {
        const QByteArray native = path.toUtf8();
        m_wb = workbook_new(native.constData());
        if (!m_wb)
            throw ExportError(QStringLiteral("a planilha não pôde ser criada"));
    }
    ~Workbook()
    {
        if (m_wb)
            workbook_close(m_wb); // only after a failure: the caller discards the file
    }
    lxw_workbook *get() const { return m_wb; }
    void close()
    {
        lxw_workbook *wb = m_wb;
        // Cleared before check() can throw, so that the destructor does not close the same
        // workbook a second time.
        m_wb = nullptr;
        check(workbook_close(wb));
    }
    static void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR)
            throw ExportError(QString::fromUtf8(lxw_strerror(e)));
    }

private:
    lxw_workbook *m_wb = nullptr;
};

// Writes the single sheet: header() first, then cell() for each value, and widths() last, because
// it uses the longest text seen so far. Row 0 is the header, so data starts at row 1.
class SheetWriter {
public:
    SheetWriter(lxw_workbook *wb, lxw_worksheet *ws, const std::vector<Column> &columns)
        : m_wb(wb), m_ws(ws), m_columns(columns), m_width(columns.size(), 0)
    {
        for (const Column &c : columns) {
            m_specs.push_back(numberSpec(c.format));
            m_dateFormat.push_back(isDateFormat(c.format));
        }
    }

    void header()
    {
        lxw_format *bold = workbook_add_format(m_wb);
        format_set_bold(bold);
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const QString &title = m_columns[c].title.isEmpty() ? m_columns[c].field : m_columns[c].title;
            Workbook::check(worksheet_write_string(m_ws, 0, lxw_col_t(c), title.toUtf8().constData(), bold));
            fit(c, title);
        }
        worksheet_freeze_panes(m_ws, 1, 0);
    }

    void cell(lxw_row_t row, size_t c, const QVariant &v)
    {
        if (!v.isValid() || v.isNull())
            return;
        const auto col = lxw_col_t(c);
        const Column &column = m_columns[c];
        double number = 0;
        if (engine::isNumber(v) || numericText(v, m_specs[c], &number)) {
            // The test above fills `number` only for text; a real number short-circuits it and is
            // converted here.
            if (engine::isNumber(v))
                number = toDouble(v);
            if (!std::isfinite(number))
                return;
            // The cell stores the rounded value, not just a rounded view, so sums in the
            // spreadsheet add up what is shown: with two decimals 0.125 is stored as 0.13.
            number = shownNumber(number, m_specs[c]);
            Workbook::check(worksheet_write_number(m_ws, row, col, number, numberFormat(c)));
            fit(c, engine::formatValue(number, column.format));
        } else if (Calendar day; asCalendar(v, &day)) {
            lxw_datetime x{day.date.year(), day.date.month(),  day.date.day(),
                           day.time.hour(), day.time.minute(), day.time.second() + day.time.msec() / 1000.0};
            // A date format of the column wins even if the value has a time: "dd/mm/yyyy" hides
            // 14:30, but the cell still holds it.
            const QString fmt = m_dateFormat[c]  ? column.format
                                : day.midnight() ? QStringLiteral("dd/mm/yyyy")
                                                 : QStringLiteral("dd/mm/yyyy hh:mm:ss");
            Workbook::check(worksheet_write_datetime(m_ws, row, col, &x, format(fmt, true)));
            // Numeric date patterns ("dd/mm/yyyy hh:mm:ss") are as long as
            // what they show.
            fit(c, fmt);
        } else {
            // No apostrophe is added as in csvText(): the cell is written as a string, so text
            // beginning with '=' is not taken as a formula.
            const QString text =
                v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex()) : v.toString();
            Workbook::check(worksheet_write_string(m_ws, row, col, text.toUtf8().constData(), nullptr));
            fit(c, text);
        }
    }

    void widths()
    {
        // Two characters of margin, then limits: a longest text of 3 gives 5 and is raised to 8,
        // 20 gives 22, and 200 is cut to 80.
        for (size_t c = 0; c < m_width.size(); ++c)
            Workbook::check(
                worksheet_set_column(m_ws, lxw_col_t(c), lxw_col_t(c), std::clamp(m_width[c] + 2, 8, 80), nullptr));
    }

private:
    lxw_workbook *m_wb;
    lxw_worksheet *m_ws;
    // Held by reference: the caller's columns must outlive the writer.
    const std::vector<Column> &m_columns;
    std::vector<int> m_width;
    std::vector<NumberSpec> m_specs;
    std::vector<bool> m_dateFormat;
    std::map<QString, lxw_format *> m_formats;

    void fit(size_t c, const QString &text)
    {
        // A text with line breaks needs only the width of its longest line.
        int longest = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            longest = std::max(longest, int(line.size()));
        m_width[c] = std::max(m_width[c], longest);
    }

    lxw_format *numberFormat(size_t c) { return m_specs[c].numeric ? format(m_columns[c].format, false) : nullptr; }

    lxw_format *format(const QString &displayFormat, bool date)
    {
        // Cached by the converted pattern, so cells share one format object instead of adding one
        // per cell. The workbook owns these objects; the pointers are of no use after it is
        // closed.
        const QString key = spreadsheetFormat(displayFormat, date);
        auto it = m_formats.find(key);
        if (it != m_formats.end())
            return it->second;
        lxw_format *f = workbook_add_format(m_wb);
        format_set_num_format(f, key.toUtf8().constData());
        m_formats.emplace(key, f);
        return f;
    }
};

} // namespace

int writeXlsx(engine::RowSource &rows, const std::vector<Column> &columns, const QString &sheetName,
              const QString &path)
{
    const std::vector<int> idx = fieldIndexes(rows, columns);
    // Declared before the workbook so that it is destroyed after it: on a failure the workbook's
    // destructor still closes with stderr silenced.
    const QuietStderr quiet;
    Workbook wb(path);
    lxw_worksheet *ws =
        workbook_add_worksheet(wb.get(), worksheetName(sheetName, QStringLiteral("Dados")).toUtf8().constData());
    if (!ws)
        throw ExportError(QStringLiteral("nome de planilha inválido: %1").arg(sheetName));
    SheetWriter sheet(wb.get(), ws, columns);
    sheet.header();
    int count = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        // Raised before the cells are written, so `count` is also the sheet row, the first record
        // landing just below the header. A value beyond the sheet's 1,048,576 rows is refused by
        // the library and ends the export with an error.
        ++count;
        for (size_t c = 0; c < columns.size(); ++c)
            sheet.cell(lxw_row_t(count), c, idx[c] < 0 ? QVariant(columns[c].fixedText) : rows.value(idx[c]));
    }
    sheet.widths();
    // The library writes the file at this point, so a full disk usually appears here and not while
    // cells are added.
    wb.close();
    return count;
}

namespace {

// Runs a writer; its failures name the target file.
template <class Fn> int naming(const QString &target, Fn &&write)
{
    try {
        return write();
    } catch (const ExportError &e) {
        // A message that already names the target is passed on unchanged, so the path is not given
        // twice.
        if (e.message().contains(target))
            throw;
        throw ExportError(QStringLiteral("não foi possível gravar %1: %2").arg(target, e.message()));
    }
}

} // namespace

int exportCsv(engine::RowSource &rows, const std::vector<Column> &columns, const QString &target)
{
    // If anything below throws, the destructor discards the new file and an earlier target stays
    // as it was. open() and commit() name the target in their own errors, so only the writer needs
    // naming().
    AtomicFile file(target);
    file.open();
    const int count = naming(target, [&] { return writeCsv(rows, columns, file.device()); });
    file.commit();
    return count;
}

int exportXlsx(engine::RowSource &rows, const std::vector<Column> &columns, const QString &sheetName,
               const QString &target)
{
    AtomicFile file(target);
    file.open();
    // Nothing goes through device() here; the library opens the new file itself by tempPath().
    file.releaseToPathWriter();
    int count = 0;
    // The cause is looked up while `file` still exists: discarding it first would give back its
    // disk space, and a full disk would no longer look full.
    try {
        count = writeXlsx(rows, columns, sheetName, file.tempPath());
    } catch (const ExportError &e) {
        // The spreadsheet library's own text does not say why a write failed.
        const QString cause = file.pathWriterFailure(e.message());
        throw ExportError(QStringLiteral("não foi possível gravar %1: %2").arg(target, cause));
    }
    file.commit();
    return count;
}

} // namespace ded::exporter
