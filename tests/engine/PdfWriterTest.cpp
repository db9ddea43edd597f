// The PDF device: text a reader can extract, glyphs where Qt's own PDF output
// puts them, fonts embedded once as subsets, files written whole or not at all;
// and the layout handing pages over while it still reads rows.
#include "Fixture.h"

#include "engine/Devices.h"
#include "engine/PdfWriter.h"
#include "support/PdfWords.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace ded::engine;
using namespace enginetest;

namespace {

using Word = ded::test::PdfWord;
using ded::test::pdfWords;

// Looks for the program on the PATH. Tests that need it skip themselves when it is absent, so they
// pass over the text checks instead of failing.
bool havePdftotext()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// in the test.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fonts and texts where a fault shows: sizes that are not whole pixels at
// 600 dpi (7 and 8 pt), kerning pairs, accents, bold and italic.
Document sampleDocument()
{
    Document doc;
    doc.reportName = QStringLiteral("amostra");
    doc.printedAt = QDateTime(QDate(2026, 11, 30), QTime(9, 0));
    // At 600 dpi a size of 6 pt is 50 pixels and 12 pt is 100, while 7 pt is 58.33 and 8 pt is
    // 66.67. The last two would shift glyphs if the size were rounded to whole pixels.
    FontSpec f6;
    f6.size = 6;
    FontSpec f7 = f6;
    f7.size = 7;
    FontSpec f8b = f6;
    f8b.size = 8;
    f8b.bold = true;
    FontSpec f12i = f6;
    f12i.size = 12;
    f12i.italic = true;
    doc.fonts = {f6, f7, f8b, f12i};
    const QStringList texts = {QStringLiteral("AVe To Wâ LTda"), QStringLiteral("Município São João"),
                               QStringLiteral("1.234.567,890"), QStringLiteral("Condenação Fêmea Açougue"),
                               QStringLiteral("Frigorífico Yy Vá")};
    for (int pg = 1; pg <= 2; ++pg) {
        Page page;
        page.number = pg;
        double y = 20;
        // Twenty lines, five texts in each of four fonts, run from y 20 to 134 and so stay clear
        // of the band at 150. Each font starts 3.3 further right, which gives fractional
        // positions.
        for (int f = 0; f < 4; ++f)
            for (const QString &t : texts) {
                page.items.push_back(textAt(10 + f * 3.3, y, t, f));
                y += 6;
            }
        Primitive band;
        band.kind = Primitive::Rect;
        band.x = 10;
        band.y = 150;
        band.w = 100;
        band.h = 5;
        band.fill = qRgb(192, 192, 192);
        // The band goes in before its label because items are drawn in list order; the other way
        // round the fill would cover the text.
        page.items.push_back(band);
        page.items.push_back(textAt(12, 153.5, QStringLiteral("Página %1").arg(pg), 2, qRgb(0, 0, 128)));
        doc.pages.push_back(std::move(page));
    }
    return doc;
}

// The former PDF device: QPainter into QPdfWriter at 600 dpi.
void writeWithQt(const Document &doc, const QString &file)
{
    QPdfWriter writer(file);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Without margins the painter's origin is the corner of the paper, the same origin the page
    // coordinates use.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Declared after the writer and therefore destroyed first, which finishes the painting while
    // the writer still exists.
    QPainter painter(&writer);
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        // The writer starts with a page already open, so a new one is needed only from the second
        // page on.
        if (i)
            writer.newPage();
        // Page coordinates are in millimetres; 600 / 25.4 gives about 23.62 dots for each.
        drawPage(painter, doc, doc.pages[i], 600 / 25.4);
    }
}

TEST(PdfWriter, TextIsExtractableAndPlacedWhereQtPlacesItWithinAHundredthOfAMillimetre)
{
    if (!havePdftotext())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    const Document doc = sampleDocument();
    const QString ours = dir.filePath("ours.pdf"), qt = dir.filePath("qt.pdf");
    writePdf(doc, ours);
    writeWithQt(doc, qt);
    const auto a = pdfWords(ours), b = pdfWords(qt);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    // The hundredth of a millimetre expressed in points, the unit of the word boxes: about 0.028
    // pt.
    constexpr double kTolerancePt = 0.01 * 72 / 25.4;
    for (size_t p = 0; p < a.size(); ++p) {
        // Fatal, because the loop below uses one index for both word lists.
        ASSERT_EQ(a[p].size(), b[p].size()) << "page " << p + 1;
        for (size_t i = 0; i < a[p].size(); ++i) {
            const Word &x = a[p][i], &y = b[p][i];
            EXPECT_EQ(x.text, y.text);
            EXPECT_NEAR(x.xMin, y.xMin, kTolerancePt) << x.text.toStdString();
            EXPECT_NEAR(x.xMax, y.xMax, kTolerancePt) << x.text.toStdString();
            EXPECT_NEAR(x.yMin, y.yMin, kTolerancePt) << x.text.toStdString();
            EXPECT_NEAR(x.yMax, y.yMax, kTolerancePt) << x.text.toStdString();
        }
    }
    // The comparison above only shows that both files agree. This one checks the accented words
    // against their spelling in the source, so a fault common to both would still be noticed.
    QStringList found;
    for (const Word &w : a[0])
        found << w.text;
    for (const char *accented :
         {"Município", "São", "João", "Condenação", "Fêmea", "Açougue", "Frigorífico", "Vá", "Wâ"})
        EXPECT_TRUE(found.contains(QString::fromUtf8(accented))) << accented;
}

// More distinct texts in one font than the writer keeps shaped (most
// figures of a long map occur once), with a repeated accented label between
// them: every word still comes out, line by line, on every page.
TEST(PdfWriter, TextsPastTheShapedTextCacheAreWrittenWhole)
{
    if (!havePdftotext())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    Document doc;
    doc.reportName = QStringLiteral("muitos");
    doc.printedAt = QDateTime(QDate(2026, 11, 30), QTime(9, 0));
    FontSpec f7;
    f7.size = 7;
    doc.fonts = {f7};
    // 30 pages of 90 lines give 2700 different figures, while the label is the same on each line.
    constexpr int kPages = 30, kLines = 90;
    for (int pg = 0; pg < kPages; ++pg) {
        Page page;
        page.number = pg + 1;
        for (int i = 0; i < kLines; ++i) {
            const double y = 10 + i * 3;
            page.items.push_back(textAt(10, y, QStringLiteral("Fêmea")));
            // The number counts on across pages, so no figure repeats: on the second page, line
            // index 13 gives 90 + 13 + 1000 and so the text 1103,3.
            page.items.push_back(textAt(60, y, QStringLiteral("%1,%2").arg(pg * kLines + i + 1000).arg(i % 10)));
        }
        doc.pages.push_back(std::move(page));
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("muitos.pdf");
    writePdf(doc, file);
    const auto pages = pdfWords(file);
    ASSERT_EQ(pages.size(), size_t(kPages));
    for (int pg = 0; pg < kPages; ++pg) {
        std::vector<Word> words = pages[size_t(pg)];
        // Puts the words in reading order. Boxes on one line may differ slightly in height, so up
        // to 1 pt counts as the same line and x decides. Lines are 3 mm apart, about 8.5 pt, so
        // the tolerance cannot join two of them, which keeps the ordering consistent.
        std::sort(words.begin(), words.end(), [](const Word &a, const Word &b) {
            return std::abs(a.yMin - b.yMin) > 1 ? a.yMin < b.yMin : a.xMin < b.xMin;
        });
        QStringList got, want;
        for (const Word &w : words)
            got << w.text;
        for (int i = 0; i < kLines; ++i)
            want << QStringLiteral("Fêmea") << QStringLiteral("%1,%2").arg(pg * kLines + i + 1000).arg(i % 10);
        EXPECT_EQ(got, want) << "page " << pg + 1;
    }
}

TEST(PdfWriter, EmbedsEachFaceOnceAsASubsetAndEachPictureOnce)
{
    QTemporaryDir dir;
    // the logo sits in the header, printed on every page
    auto rows = rowsOf(concat(concat(group("A", 3), group("B", 3)), group("C", 3)));
    auto logoReport = parseTemplate(R"(report logo
paper 100 60
margins 5 5 5 5
fields G N V M
header height=6
  image logo left=0 top=0 width=10 height=5
  label t text="Inspeção" left=20 top=0 width=30 bold
detail height=20
  field n field=N left=0 top=0 width=20
)",
                                    "logo");
    QImage img(8, 4, QImage::Format_ARGB32);
    // The alpha of 128 matters: it makes the writer add a mask, the second image object counted
    // below.
    img.fill(qRgba(10, 200, 30, 128));
    logoReport->image("logo").setPicture(img);
    logoReport->setPipeline(&rows);
    const QString file = dir.filePath("logo.pdf");
    writePdf(*logoReport, file);
    const QByteArray pdf = readAll(file);
    // The space after the name keeps the page tree node, /Type /Pages, out of the count. The paper
    // is 60 high; less margins of 10 and a header of 6 that leaves 44, room for two rows of 20.
    EXPECT_EQ(pdf.count("/Type /Page "), 5);    // 9 rows of 20 mm, 2 a page
    EXPECT_EQ(pdf.count("/Subtype /Image"), 2); // the picture and its alpha mask, once
    EXPECT_EQ(pdf.count("/FontFile2"), 2);      // regular and bold
    EXPECT_EQ(pdf.count("+LiberationSans"), 6); // subset names: font, CID font, descriptor
    EXPECT_TRUE(pdf.startsWith("%PDF-1.4"));
    EXPECT_TRUE(pdf.endsWith("%%EOF\n"));
}

// Rows that fail after a number of them, as a broken connection would.
class FailingRows : public MemoryRowSource {
public:
    FailingRows(MemoryRowSource rows, int failAt) : MemoryRowSource(std::move(rows)), m_failAt(failAt) {}
    void next() override
    {
        // Counts before comparing, so with a limit of 20 the first 19 calls pass through and the
        // twentieth throws without moving the source on.
        if (++m_read == m_failAt)
            throw EngineError(QStringLiteral("connection lost"));
        MemoryRowSource::next();
    }

private:
    int m_failAt;
    int m_read = 0;
};

TEST(PdfWriter, AFailedRunLeavesAnEarlierFileUntouchedAndNoPartialFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("mapa.pdf");
    {
        // The block closes the file before the report runs, so the earlier content is on disk by
        // then.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier map");
    }
    auto report = parseTemplate(QString::fromUtf8(kSmallReport), "small");
    FailingRows rows(rowsOf(concat(concat(group("A", 9), group("B", 9)), group("C", 9))), 20); // pages out already
    report->setPipeline(&rows);
    report->deviceType = DeviceType::PDFFile;
    report->pdfFileName = file;
    EXPECT_THROW(report->print(), EngineError);
    EXPECT_EQ(readAll(file), QByteArray("earlier map"));
    // The listing shows that the failed run left no temporary file beside the target either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"mapa.pdf"});
}

TEST(PdfWriter, TellsAFailedWriteFromAFaultOfTheReport)
{
    auto rows = rowsOf(concat(group("A", 40), group("B", 40)));
    auto report = parseTemplate(QString::fromUtf8(kSmallReport), "small");
    report->setPipeline(&rows);
    FullDevice full;
    PdfWriter toFull(full);
    EXPECT_THROW(generate(*report, toFull), EngineError);
    // Both failures in this test arrive as an EngineError; writeFailed is what tells the caller
    // whether the output or the report was at fault.
    EXPECT_TRUE(toFull.writeFailed());

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    auto broken = parseTemplate("report b\ndetail height=4\n  field f field=NOPE left=0 top=0 width=10\n", "b");
    broken->setPipeline(&rows);
    PdfWriter toBuffer(buffer);
    EXPECT_THROW(generate(*broken, toBuffer), EngineError); // unknown field
    EXPECT_FALSE(toBuffer.writeFailed());

    // Writes to the buffer the broken run was given. The page count matches only if that run left
    // no page in it.
    PdfWriter whole(buffer);
    generate(*report, whole);
    EXPECT_TRUE(buffer.data().startsWith("%PDF-1.4"));
    EXPECT_EQ(buffer.data().count("/Type /Page "), whole.pageCount());
}

// Records when pages arrive, measured in rows read so far.
class RecordingSink : public PageSink {
public:
    // Keeps a reference, not a copy, so page() sees the count as it stands when the page arrives.
    // The counter must outlive the sink.
    explicit RecordingSink(const int &rowsRead) : m_rowsRead(rowsRead) {}
    void begin(const Document &doc) override
    {
        events << QStringLiteral("begin");
        fontsAtBegin = int(doc.fonts.size());
    }
    void page(const Document &doc, Page &&page) override
    {
        events << QStringLiteral("page %1").arg(page.number);
        rowsAtPage.push_back(m_rowsRead);
        // Records the most pages the document held at any hand-over; zero means the layout passes
        // pages on without collecting them.
        pagesHeld = std::max(pagesHeld, doc.pageCount());
    }
    void end(const Document &) override { events << QStringLiteral("end"); }
    QStringList events;
    std::vector<int> rowsAtPage;
    int fontsAtBegin = 0;
    int pagesHeld = 0;

private:
    const int &m_rowsRead;
};

class CountingRows : public MemoryRowSource {
public:
    explicit CountingRows(MemoryRowSource rows) : MemoryRowSource(std::move(rows)) {}
    void next() override
    {
        // Counts calls, including one that runs past the last row.
        ++read;
        MemoryRowSource::next();
    }
    int read = 0;
};

TEST(Streaming, EachPageReachesTheSinkAsSoonAsItIsLaidOut)
{
    auto report = parseTemplate(QString::fromUtf8(kSmallReport), "small");
    CountingRows rows(rowsOf(concat(concat(concat(group("A", 3), group("B", 3)), group("C", 3)), group("D", 3))));
    report->setPipeline(&rows);
    RecordingSink sink(rows.read);
    generate(*report, sink);
    // The extra parentheses keep the macro from taking the commas inside the braces as argument
    // separators.
    EXPECT_EQ(sink.events, (QStringList{"begin", "page 1", "page 2", "page 3", "page 4", "end"}));
    // One group a page (22 mm of a 39 mm body): a page goes out as soon as the
    // next group, complete, turns out not to fit, long before the last row.
    EXPECT_EQ(sink.rowsAtPage, (std::vector<int>{6, 9, 12, 12}));
    EXPECT_EQ(sink.fontsAtBegin, 1);
    EXPECT_EQ(sink.pagesHeld, 0);
}

} // namespace
