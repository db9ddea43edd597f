/*
 * Lays out small reports and checks which page, and at what height, the texts land on. Most tests
 * use the Pagination fixture: run() turns rows into a row source, attaches it to the parsed
 * template and returns the generated document, which find() and pagesOf() then search by exact
 * text. Row counts are picked so that the bands just fit or just miss the 39 mm body. The last
 * tests use short templates of their own for system variables, primitives and paper orientation.
 */
#include "Fixture.h"

#include "engine/DisplayFormat.h"

#include <gtest/gtest.h>

using namespace ded::engine;
using namespace enginetest;

namespace {

class Pagination : public ::testing::Test {
protected:
    std::unique_ptr<Report> report = parseTemplate(QString::fromUtf8(kSmallReport), "small");
    // A member rather than a local of run(), because the report is handed its address and the rows
    // must outlive the call that attaches them.
    MemoryRowSource rows;

    Document run(const std::vector<Row> &data)
    {
        rows = rowsOf(data);
        report->setPipeline(&rows);
        // A fixed generation time keeps the result independent of the clock.
        return generate(*report, QDateTime(QDate(2025, 3, 31), QTime(10, 0)));
    }
};

using V = std::vector<int>;

TEST_F(Pagination, GroupThatDoesNotFitTheRestOfAPageStartsTheNextOne)
{
    // Each group of 3 rows takes 22 mm; the body holds 39 mm.
    const Document doc = run(concat(group("A", 3), group("B", 3)));
    // Two groups need 44 mm, so B moves whole although 17 mm are still free on page 1.
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(pagesOf(doc, "A"), V{1});
    EXPECT_EQ(pagesOf(doc, "A3"), (V{1, 1})); // detail and the footer's last-row field
    EXPECT_EQ(pagesOf(doc, "B"), V{2});
    EXPECT_EQ(pagesOf(doc, "B1"), V{2});
    EXPECT_EQ(find(doc, "B")[0].y, find(doc, "A")[0].y); // at the top of the body
}

TEST_F(Pagination, GroupsThatFitShareAPage)
{
    // Together the groups take 28 mm and the 5 mm summary still fits, 33 mm in all.
    const Document doc = run(concat(group("A", 1), group("B", 1))); // 14 mm each
    EXPECT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(pagesOf(doc, "B"), V{1});
}

TEST_F(Pagination, GroupLargerThanAPageStartsOnANewPageAndFlowsWithItsHeaderRepeated)
{
    // A (1 row) leaves 25 mm; C needs 10 + 12*4 = 58 mm, more than a page.
    const Document doc = run(concat(group("A", 1), group("C", 12)));
    ASSERT_EQ(doc.pageCount(), 3);
    // Page 2 has room for the 5 mm header and 8 rows (37 mm); the remaining rows follow under the
    // repeated header.
    EXPECT_EQ(pagesOf(doc, "C"), (V{2, 3})); // header, then reprinted on the continuation page
    // Only the last row appears twice, since the group footer prints its N field again.
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(find(doc, "C" + QString::number(i)).size(), i == 12 ? 2u : 1u) << i; // no row lost or doubled
    // rows keep their order across the break
    EXPECT_LT(find(doc, "C7")[0].page * 1000 + find(doc, "C7")[0].y,
              find(doc, "C8")[0].page * 1000 + find(doc, "C8")[0].y);
    // The report total is 13,00 because of A's single row, so this text can only come from group
    // C's sum. A sum restarted at the page break would not reach 12.
    EXPECT_EQ(find(doc, "12,00").size(), 1u); // one group sum
}

TEST_F(Pagination, NoKeepTogetherLetsAGroupBreakWhereThePageEnds)
{
    // The flag is set on this test's own report; the fixture parses a new one for each test.
    report->groups[0]->keepTogether = false;
    const Document doc = run(concat(group("A", 3), group("B", 4)));
    EXPECT_EQ(pagesOf(doc, "B"), (V{1, 2})); // starts at the bottom of page 1, header repeated
    // A takes 22 mm, B's header 5 mm and three rows 12 mm: exactly 39 mm, so B3 is the last row on
    // page 1.
    EXPECT_EQ(pagesOf(doc, "B3"), V{1});
    // Twice on page 2: once as the detail row and once in the group footer.
    EXPECT_EQ(pagesOf(doc, "B4"), (V{2, 2}));
}

TEST_F(Pagination, StretchedDetailThatNoLongerFitsMovesWholeToTheNextPage)
{
    report->groups[0]->keepTogether = false;
    // 5 + 6*4 = 29 mm used; a 4-line memo (about 13 mm) does not fit the 10 mm left.
    auto data = group("A", 6);
    data.push_back({"A", "A7", 1.0, "l1\nl2\nl3\nl4"});
    const Document doc = run(data);
    ASSERT_GE(doc.pageCount(), 2);
    // front() is the detail row; the group footer prints A7 a second time.
    EXPECT_EQ(pagesOf(doc, "A7").front(), 2);
    for (const char *l : {"l1", "l2", "l3", "l4"})
        EXPECT_EQ(pagesOf(doc, l), V{2}) << l;
    // Field and memo both have top=0 in the band, so the first memo line must stay level with its
    // row after the move.
    EXPECT_DOUBLE_EQ(find(doc, "l1")[0].y, find(doc, "A7")[0].y);
}

TEST_F(Pagination, MemoTallerThanAPageContinuesOnTheNextPagesWithoutLosingLines)
{
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines << "m" + QString::number(i);
    const Document doc = run({{"A", "A1", 1.0, lines.join('\n')}});
    // At a little over 3 mm a line, 30 lines need more than 90 mm, which two bodies of 39 mm
    // cannot hold.
    EXPECT_GE(doc.pageCount(), 3);
    EXPECT_EQ(pagesOf(doc, "m1"), V{1}); // too tall for any page: no point leaving page 1 empty
    double lastKey = -1;
    for (int i = 1; i <= 30; ++i) {
        const auto hits = find(doc, "m" + QString::number(i));
        ASSERT_EQ(hits.size(), 1u) << i;
        EXPECT_LE(hits[0].y, 50.0) << "line " << i << " printed over the footer";
        // Page and height are joined into one number that grows in reading order. The page is only
        // 60 mm high, so the height never outweighs the 1000 added per page.
        const double key = hits[0].page * 1000 + hits[0].y;
        EXPECT_GT(key, lastKey) << i;
        lastKey = key;
    }
}

TEST_F(Pagination, MemoKeepsEmptyLinesAndWrapsLongText)
{
    const Document doc = run({{"A", "A1", 1.0, "first\n\nthird"}});
    const TextMeasure m(report->memo("dm").font);
    // The empty line takes a full line height, which puts "third" two lines below "first".
    EXPECT_NEAR(find(doc, "third")[0].y - find(doc, "first")[0].y, 2 * m.lineHeight(), 1e-9);

    const QString longText = "palavra comprida que precisa quebrar em varias linhas na coluna";
    const QStringList wrapped = m.wrap(longText, 25);
    EXPECT_GT(wrapped.size(), 1);
    // Breaks replace single spaces, so joining the pieces with a space must give back the whole
    // text.
    EXPECT_EQ(wrapped.join(' '), longText);
    for (const QString &l : wrapped)
        EXPECT_LE(m.width(l), 25.0) << l.toStdString();
}

TEST_F(Pagination, SummaryFollowsTheLastDetailOnceOrMovesToANewPage)
{
    Document doc = run(group("A", 2)); // 18 mm: summary fits below
    EXPECT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(pagesOf(doc, "TOTAL"), V{1});
    // Index 1 is the copy of A2 in the group footer; index 0 is the detail row.
    EXPECT_GT(find(doc, "TOTAL")[0].y, find(doc, "A2")[1].y); // after the group footer

    // 5 + 6*4 + 5 = 34 mm plus the 5 mm summary fills the body exactly, which must still count as
    // fitting. One more row leaves 1 mm.
    doc = run(group("A", 6)); // 34 mm: 5 mm left, summary needs 5 mm
    EXPECT_EQ(pagesOf(doc, "TOTAL"), V{1});
    doc = run(group("A", 7)); // 38 mm: summary moves on
    EXPECT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(pagesOf(doc, "TOTAL"), V{2});
}

TEST_F(Pagination, SumsResetPerGroupAndRunOverTheReport)
{
    // B2 is 0, so group B's sum equals B1's own value and the text is expected twice. If A's 4,00
    // were carried over, the group sum would print 1.004,00 instead.
    std::vector<Row> data = {{"A", "A1", 1.5, {}}, {"A", "A2", 2.5, {}}, {"B", "B1", 1000, {}}, {"B", "B2", 0.0, {}}};
    const Document doc = run(data);
    EXPECT_EQ(find(doc, "4,00").size(), 1u);     // group A
    EXPECT_EQ(find(doc, "1.000,00").size(), 2u); // B1's detail and group B's sum
    EXPECT_EQ(find(doc, "1.004,00").size(), 1u); // report
    // The group footer's data field prints the group's last row, not the next group's first.
    EXPECT_EQ(find(doc, "A2").size(), 2u);
}

TEST_F(Pagination, NullValuesCountAsZeroInSums)
{
    MemoryRowSource src;
    src.setFields({"G", "N", "V", "M"});
    src.addRow({"A", "A1", 2.0, QVariant()});
    src.addRow({"A", "A2", QVariant(), QVariant()});
    // src must stay alive until generate() has read it, as the report only gets a pointer.
    report->setPipeline(&src);
    const Document doc = generate(*report);
    // The null row adds nothing to either sum and does not stop them.
    EXPECT_EQ(find(doc, "2,00").size(), 3u); // A1, group sum, report sum
}

TEST_F(Pagination, HeaderFooterAndPageNumberOnEveryPage)
{
    const Document doc = run(concat(concat(group("A", 3), group("B", 3)), group("C", 3)));
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(pagesOf(doc, "HDR"), (V{1, 2, 3}));
    for (int p = 1; p <= 3; ++p) {
        // The search is for the bare number, so texts such as "A1" or "1,00" do not match; the
        // height range then limits it to the 5 mm footer band.
        const auto hits = find(doc, QString::number(p));
        const bool inFooter =
            std::any_of(hits.begin(), hits.end(), [&](const Hit &h) { return h.page == p && h.y > 50 && h.y < 55; });
        EXPECT_TRUE(inFooter) << "page " << p;
    }
}

TEST_F(Pagination, RightAlignedTextEndsAtTheRightEdgeOfItsFrame)
{
    const Document doc = run(group("A", 1));
    // The detail value, group sum and report sum all read "1,00" and share left=60 and width=20,
    // so the expected edge of 85 mm holds for whichever comes first.
    const Hit h = find(doc, "1,00")[0];
    const TextMeasure m(report->dbText("dv").font);
    EXPECT_NEAR(h.x + m.width("1,00"), 5 + 60 + 20, 1e-6); // margin + left + width
}

TEST_F(Pagination, EmptyPipelinePrintsOnePageWithHeaderSummaryAndFooter)
{
    const Document doc = run({});
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(pagesOf(doc, "HDR"), V{1});
    EXPECT_EQ(pagesOf(doc, "TOTAL"), V{1});
    // Only the report sum prints. With no rows no group opens, so there is no group footer with a
    // second 0,00.
    EXPECT_EQ(pagesOf(doc, "0,00"), V{1});
}

TEST_F(Pagination, BeforePrintRunsOnEveryGenerationAndSetsRunTimeTexts)
{
    int calls = 0;
    // The callback takes calls by reference and so numbers the generations. Finding "Usuário: 2"
    // in the second document shows that the text is set before that document is laid out.
    report->setBeforePrint([&](Report &r) { r.label("rt").setText(QStringLiteral("Usuário: %1").arg(++calls)); });
    run(group("A", 1));
    const Document doc = run(group("A", 1));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(report->generationCount(), 2);
    EXPECT_EQ(pagesOf(doc, "Usuário: 2"), V{1});
}

TEST_F(Pagination, HiddenComponentsAndBandsDoNotPrint)
{
    report->label("hdr").setVisible(false);
    // Hiding the band also hides the components in it, here the TOTAL label.
    report->summary->visible = false;
    const Document doc = run(group("A", 1));
    EXPECT_TRUE(find(doc, "HDR").empty());
    EXPECT_TRUE(find(doc, "TOTAL").empty());
}

TEST_F(Pagination, PipelineWithoutATemplateFieldIsAnErrorNamingTheComponent)
{
    MemoryRowSource src;
    // Only the memo dm reads M, so the message can name one component; it must also give the
    // report and the field.
    src.setFields({"G", "N", "V"}); // no M
    report->setPipeline(&src);
    try {
        generate(*report);
        FAIL() << "no error";
    } catch (const EngineError &e) {
        // Tests run without the quotes around "small" because only the report name is checked
        // here, unlike the quoted names below.
        EXPECT_TRUE(e.message().contains("small")) << e.what();
        EXPECT_TRUE(e.message().contains("'dm'")) << e.what();
        EXPECT_TRUE(e.message().contains("'M'")) << e.what();
    }
}

TEST(PrintDate, SystemVariablesPrintTheGenerationTime)
{
    auto r = parseTemplate(R"(report d
detail height=5
  sysvar a var=printdate left=0 width=30
  sysvar b var=printdatetime left=40 width=40
)",
                           "d");
    const Document doc = generate(*r, QDateTime(QDate(2025, 3, 1), QTime(8, 9, 10)));
    // find() compares whole texts, so the longer date and time of b is not counted here.
    EXPECT_EQ(find(doc, "01/03/2025").size(), 1u);
    EXPECT_EQ(find(doc, "01/03/2025 08:09:10").size(), 1u);
}

TEST(Components, CheckBoxImageShapeAndLineBecomePrimitives)
{
    auto r = parseTemplate(R"(report k
detail height=20
  checkbox ck left=1 top=1 width=3 height=3
  image im left=10 top=1 width=20 height=10
  shape sh left=40 top=0 width=10 height=5 fill=silver no-outline
  line ln left=0 top=15 width=50 weight=1.5
)",
                           "k");
    // Components are filled in from code after parsing; the template only gives their place and
    // look.
    r->checkBox("ck").setChecked(true);
    QImage pic(4, 4, QImage::Format_RGB32);
    pic.fill(Qt::red);
    r->image("im").setPicture(pic);
    const Document doc = generate(*r);
    ASSERT_EQ(doc.pageCount(), 1);
    int checks = 0, pictures = 0, rects = 0, lines = 0;
    for (const Primitive &p : doc.pages[0].items) {
        if (p.kind == Primitive::Check) {
            ++checks;
            EXPECT_TRUE(p.checked);
        }
        if (p.kind == Primitive::Picture) {
            ++pictures;
            // The picture takes the 20 x 10 mm frame of the component, not the 4 x 4 size of the
            // image.
            EXPECT_DOUBLE_EQ(p.w, 20);
            EXPECT_DOUBLE_EQ(p.h, 10);
        }
        if (p.kind == Primitive::Rect) {
            ++rects;
            EXPECT_FALSE(p.outline);
            EXPECT_EQ(p.fill, QColor("silver").rgba());
        }
        if (p.kind == Primitive::Line) {
            ++lines;
            EXPECT_DOUBLE_EQ(p.pen, 1.5);
        }
    }
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(pictures, 1);
    // Exactly one rectangle: the check box has to arrive as a Check primitive, without a Rect of
    // its own.
    EXPECT_EQ(rects, 1);
    EXPECT_EQ(lines, 1);

    r->image("im").clear(); // an emptied logo prints nothing
    // The same report is generated a second time, so nothing of the earlier picture may remain in
    // it.
    const Document again = generate(*r);
    EXPECT_TRUE(std::none_of(again.pages[0].items.begin(), again.pages[0].items.end(),
                             [](const Primitive &p) { return p.kind == Primitive::Picture; }));
}

TEST(Landscape, PageSizeSwaps)
{
    // The paper is given in portrait order, width 210 and height 297; the orientation swaps them
    // in the document.
    auto r = parseTemplate("report l\npaper 210 297\norientation landscape\ndetail height=4\n", "l");
    const Document doc = generate(*r);
    EXPECT_DOUBLE_EQ(doc.pageWidth, 297);
    EXPECT_DOUBLE_EQ(doc.pageHeight, 210);
}

} // namespace
