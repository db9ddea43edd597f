// CSV and XLSX output of a report's rows: values written the same whatever
// engine produced them, quoting, the header, and the workbook read back.
#include "export/DataExport.h"
#include "export/AtomicFile.h"
#include "export/ExportError.h"

#include "engine/Model.h"
#include "engine/Pipeline.h"
#include "engine/Template.h"
#include "support/XlsxReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ded::exporter;
using ded::engine::MemoryRowSource;

namespace {

// Two sections split by the semicolon, the first for positive and the second for negative numbers,
// each with three fixed decimals. The comma asks for digit grouping, which CSV text leaves out:
// 1234.5 gives "1234.500", not "1,234.500".
const QString kWeight = QStringLiteral("#,0.000;-#,0.000");

// Without a time the result is midnight, which the exporters treat as a plain date: at(2026, 11,
// 3) is written "2026-11-03", while 14:05:09 on that day adds the time.
QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

} // namespace

TEST(CsvText, ValuesAreWrittenTheSameWhateverEngineProducedThem)
{
    struct Case {
        const char *what;
        QVariant value;
        QString format;
        QString expected;
    };
    const Case cases[] = {
        {"binary residue of a SQLite sum", 10.299999999999999, kWeight, "10.300"},
        {"weight kept at its scale", 1234.5, kWeight, "1234.500"},
        {"integer weight (SQLite) as a numeric one (PostgreSQL)", QVariant(qlonglong(250)), kWeight, "250.000"},
        {"weight that rounds to zero has no sign", -0.0004, kWeight, "0.000"},
        {"negative weight", -2.5, kWeight, "-2.500"},
        {"optional decimals trimmed", 2.5, QStringLiteral("#,0.##"), "2.5"},
        {"optional decimals rounded", 2.126, QStringLiteral("#,0.##"), "2.13"},
        {"optional decimals all zero", 2.0, QStringLiteral("#,0.##"), "2"},
        {"integer format rounds", 7.6, QStringLiteral("#,0"), "8"},
        {"whole double without format (PostgreSQL sum)", 38.0, QString(), "38"},
        {"integer without format (SQLite sum)", QVariant(qlonglong(38)), QString(), "38"},
        {"fraction without format has no residue", 0.1 + 0.2, QString(), "0.3"},
        {"numeric text of a numeric column", QStringLiteral("12.5"), kWeight, "12.500"},
        {"date at midnight", at(2026, 11, 3), QString(), "2026-11-03"},
        {"date with its time", at(2026, 11, 3, 14, 5, 9), QString(), "2026-11-03 14:05:09"},
        {"date printed as dd/mm/yyyy in the report", at(2026, 11, 3), QStringLiteral("dd/mm/yyyy"), "2026-11-03"},
        {"calendar date", QDate(2018, 11, 4), QString(), "2018-11-04"},
        {"null", QVariant(), kWeight, ""},
        {"text as it stands", QStringLiteral("SUINO FÊMEA"), QString(), "SUINO FÊMEA"},
        {"text that looks numeric in a text column", QStringLiteral("0012"), QString(), "0012"},
        // Text a spreadsheet would run as a formula keeps a leading apostrophe.
        {"formula", QStringLiteral("=HYPERLINK(\"http://x\")"), QString(), "'=HYPERLINK(\"http://x\")"},
        {"plus", QStringLiteral("+1+2"), QString(), "'+1+2"},
        {"minus in a text column", QStringLiteral("-5"), QString(), "'-5"},
        {"at sign", QStringLiteral("@SUM(A1)"), QString(), "'@SUM(A1)"},
        {"tab", QStringLiteral("\t=1"), QString(), "'\t=1"},
        {"carriage return", QStringLiteral("\r=1"), QString(), "'\r=1"},
        {"sign later in the text", QStringLiteral("A=B"), QString(), "A=B"},
        {"negative number stays a number", -3.0, QString(), "-3"},
        {"negative numeric text of a numeric column", QStringLiteral("-12.5"), kWeight, "-12.500"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(csvText(c.value, c.format), c.expected);
    }
}

// The separator is the semicolon, so a field is quoted for a semicolon, a quote, a line feed or a
// carriage return, but not for a comma. Quotes inside are doubled: the 8 characters of say "hi"
// become 12, two from doubling and two from the enclosing pair.
TEST(CsvField, QuotesOnlyWhatNeedsItAndDoublesQuotes)
{
    const std::pair<QString, QString> cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a;b", "\"a;b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"comma, no quote", "comma, no quote"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(csvField(in), out) << in.toStdString();
}

TEST(WriteCsv, HeaderThenEveryRowInTheSourceOrder)
{
    MemoryRowSource rows({"data", "cidade", "peso_total", "quantidade"},
                         {{at(2026, 11, 3), QStringLiteral("São João; \"Centro\" - SC"), 10.299999999999999, 38.0},
                          {at(2026, 11, 1), QVariant(), QVariant(qlonglong(5)), QVariant(qlonglong(2))}});
    // Not in the source's field order: the columns given decide.
    const std::vector<Column> columns = {{"data", {}}, {"CIDADE", {}}, {"peso_total", kWeight}, {"quantidade", {}}};
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    rows.next(); // the writer starts from the first row whatever the cursor
    EXPECT_EQ(writeCsv(rows, columns, out), 2);
    EXPECT_EQ(QString::fromUtf8(bytes), QStringLiteral("data;CIDADE;peso_total;quantidade\r\n"
                                                       "2026-11-03;\"São João; \"\"Centro\"\" - SC\";10.300;38\r\n"
                                                       "2026-11-01;;5.000;2\r\n"));
}

TEST(WriteCsv, EmptyResultIsTheHeaderLineAlone)
{
    MemoryRowSource rows({"data", "peso_total"}, {});
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    // The header depends on the columns alone, so it is written although the count is 0.
    EXPECT_EQ(writeCsv(rows, {{"data", {}}, {"peso_total", kWeight}}, out), 0);
    EXPECT_EQ(bytes, QByteArray("data;peso_total\r\n"));
}

TEST(ExportCsv, AFailureHalfWayKeepsTheEarlierFileAndLeavesNoTemporary)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("mapa.csv"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    // One valid row and one valid column come before the unknown column, and the earlier content
    // must survive the failure.
    MemoryRowSource rows({"data"}, {{at(2026, 11, 3)}});
    try {
        exportCsv(rows, {{"data", {}}, {"missing", {}}}, target);
        ADD_FAILURE() << "a column the rows do not have was accepted";
    } catch (const ExportError &e) {
        // The message has to name both the file and the column, since a caller shows it without
        // further context.
        EXPECT_TRUE(e.message().contains(target)) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("missing"))) << e.what();
    }
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("earlier"));
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"mapa.csv"});
}

TEST(ReportColumns, PipelineFieldsWithTheFormatOfTheFieldThatPrintsThem)
{
    auto report = ded::engine::parseTemplate(QStringLiteral(R"(
report t
fields DATA PESO QTD
group DATA
  groupheader height=5
    field gd field=DATA left=0 top=0 width=20
detail height=4
  field dq field=QTD left=0 top=0 width=20
  memo dp field=peso format="#,0.000;-#,0.000" left=30 top=0 width=20
summary height=4
  calc tp sum=PESO reset=report format="#,0.0" left=30 top=0 width=20
)"),
                                             QStringLiteral("t"));
    EXPECT_THROW(reportColumns(*report), ExportError); // no rows yet

    MemoryRowSource rows({"data", "qtd", "peso", "extra"}, {});
    report->setPipeline(&rows);
    const std::vector<Column> columns = reportColumns(*report);
    ASSERT_EQ(columns.size(), 4u);
    const std::vector<std::pair<QString, QString>> expected = {
        {"data", ""}, {"qtd", ""}, {"peso", kWeight}, {"extra", ""}};
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].field, expected[i].first);
        EXPECT_EQ(columns[i].format, expected[i].second) << columns[i].field.toStdString();
    }
}

TEST(WriteXlsx, OneSheetBoldFrozenHeaderNumbersAndDatesWithTheirFormats)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("mapa.xlsx"));
    MemoryRowSource rows({"data", "cidade", "peso_total", "quantidade"},
                         {{at(2026, 11, 3), QStringLiteral("São João do Oeste - SC"), 10.299999999999999, 38.0},
                          {at(2026, 11, 4, 6, 30), QStringLiteral("X"), QVariant(), QVariant(qlonglong(2))}});
    const std::vector<Column> columns = {{"data", {}}, {"cidade", {}}, {"peso_total", kWeight}, {"quantidade", {}}};
    EXPECT_EQ(exportXlsx(rows, columns, QStringLiteral("abate"), target), 2);

    const ded::test::Sheet s = ded::test::readXlsx(target);
    EXPECT_EQ(s.sheetNames, QStringList{"abate"});
    EXPECT_EQ(s.pane, QStringLiteral("1"));
    for (const QString ref : {"A1", "B1", "C1", "D1"}) {
        ASSERT_TRUE(s.cells.count(ref)) << ref.toStdString();
        EXPECT_TRUE(s.cells.at(ref).bold) << ref.toStdString();
    }
    EXPECT_EQ(s.cells.at("A1").value, QStringLiteral("data"));
    EXPECT_EQ(s.cells.at("C1").value, QStringLiteral("peso_total"));

    struct Expect {
        const char *ref;
        QString value;
        QString format;
    };
    const double day = QDate(1899, 12, 30).daysTo(QDate(2026, 11, 3)); // spreadsheet day number
    const Expect expected[] = {
        {"A2", QString::number(day), "dd/mm/yyyy"},
        {"B2", "São João do Oeste - SC", ""},
        {"C2", "10.3", kWeight},
        {"D2", "38", ""},
        {"A3", QString::number(day + 1.0 + 6.5 / 24, 'g', 15), "dd/mm/yyyy hh:mm:ss"},
        {"D3", "2", ""},
    };
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.ref);
        ASSERT_TRUE(s.cells.count(e.ref));
        EXPECT_EQ(s.cells.at(e.ref).format, e.format);
        EXPECT_FALSE(s.cells.at(e.ref).bold);
        if (QString(e.ref) == QLatin1String("A3"))
            EXPECT_NEAR(s.cells.at(e.ref).value.toDouble(), e.value.toDouble(), 1e-9);
        else
            EXPECT_EQ(s.cells.at(e.ref).value, e.value);
    }
    EXPECT_EQ(s.cells.count("C3"), 0u) << "a null stays an empty cell";

    // Widths follow the longest shown value: the municipality column is the
    // widest, the short numeric column the narrowest.
    ASSERT_EQ(s.widths.size(), 4u);
    EXPECT_GT(s.widths[1], s.widths[0]);
    EXPECT_GT(s.widths[0], s.widths[3]);
    EXPECT_GE(s.widths[1], 22.0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"mapa.xlsx"});
}

TEST(WriteXlsx, SheetNameIsMadeAcceptableAndEmptyResultKeepsTheHeader)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("vazio.xlsx"));
    MemoryRowSource rows({"data"}, {});
    EXPECT_EQ(exportXlsx(rows, {{"data", {}}}, QStringLiteral("a/b:c*d?e[f]g\\h-a-very-long-map-name-indeed"), target),
              0);
    const ded::test::Sheet s = ded::test::readXlsx(target);
    EXPECT_EQ(s.sheetNames, QStringList{"a_b_c_d_e_f_g_h-a-very-long-map"});
    EXPECT_EQ(s.cells.at("A1").value, QStringLiteral("data"));
    EXPECT_EQ(s.cells.size(), 1u);
}
