/*
 * Checks that a page survives encoding and storage unchanged, and that damaged bytes are refused.
 * Single pages go through encodePage and decodePage and are compared with the original by
 * expectSamePage. Whole documents go into a PageStore, either by assign or straight from generate,
 * and are read back with pageAt, under memory budgets that decide whether pages stay in memory or
 * go to a spool file. Damage is made on purpose, in the compressed bytes, in the raw bytes or in
 * the spool file, and must surface as an EngineError or leave a page within its bounds. One test
 * changes TMPDIR for the whole process and has to put it back.
 */
#include "Fixture.h"

#include "engine/Devices.h"
#include "engine/PageStore.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryFile>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace ded::engine;
using namespace enginetest;

namespace {

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every field, doubles bit for bit.
::testing::AssertionResult samePrimitive(const Primitive &a, const Primitive &b)
{
    // The checks below stop at the first field that differs, so a failure names one field even
    // when several are wrong.
    const auto fail = [](const char *field) { return ::testing::AssertionFailure() << "differs in " << field; };
    if (a.kind != b.kind)
        return fail("kind");
    if (a.font != b.font)
        return fail("font");
    if (a.checked != b.checked)
        return fail("checked");
    if (a.outline != b.outline)
        return fail("outline");
    if (!sameBits(a.x, b.x))
        return fail("x");
    if (!sameBits(a.y, b.y))
        return fail("y");
    if (!sameBits(a.w, b.w))
        return fail("w");
    if (!sameBits(a.h, b.h))
        return fail("h");
    if (!sameBits(a.pen, b.pen))
        return fail("pen");
    if (a.color != b.color)
        return fail("color");
    if (a.fill != b.fill)
        return fail("fill");
    if (a.picture != b.picture)
        return fail("picture");
    if (a.text != b.text)
        return fail("text");
    return ::testing::AssertionSuccess();
}

// The size check is fatal because the loop indexes both lists by the length of want. A fatal
// failure only leaves this helper, not the calling test, so a caller that must stop has to ask
// HasFailure itself.
void expectSamePage(const Page &got, const Page &want)
{
    EXPECT_EQ(got.number, want.number);
    ASSERT_EQ(got.items.size(), want.items.size());
    for (size_t i = 0; i < want.items.size(); ++i)
        EXPECT_TRUE(samePrimitive(got.items[i], want.items[i])) << "item " << i;
}

// Fields not passed here keep the defaults of Primitive. Cases then set only the attribute they
// are about, and the encoder sees the rest at their defaults.
Primitive shape(Primitive::Kind kind, double x, double y, double w, double h)
{
    Primitive p;
    p.kind = kind;
    p.x = x;
    p.y = y;
    p.w = w;
    p.h = h;
    return p;
}

// One primitive of each kind and attribute that a layout produces, and a few
// values that only a careless encoding would bend.
std::vector<std::pair<const char *, Primitive>> primitiveCases()
{
    std::vector<std::pair<const char *, Primitive>> cases;
    cases.push_back({"plain text", textAt(10.5, 20.25, QStringLiteral("Mapa de Abate"))});
    cases.push_back(
        {"accented text, bold font, navy",
         textAt(1.0 / 3, 37.306, QStringLiteral("Relatório Mapa SIGSIF – Frigorífico Ação ÇÃÕÉ"), 3, 0xff000080)});
    // The code point above U+FFFF takes two UTF-16 units, so this text has 9 characters but a
    // QString size of 10. A length counted in the wrong unit would cut the text or run past it.
    cases.push_back({"text outside the basic plane", textAt(5, 5, QStringLiteral("peso \U0001F404 ok"), 1)});
    cases.push_back({"empty text", textAt(0, 0, QString())});
    // 255 is the largest index that fits in one unsigned byte.
    cases.push_back({"text with font 255", textAt(2, 2, QStringLiteral("x"), 255)});
    // Both coordinates are computed values with no short decimal form, so an encoding that rounds
    // them would fail the bitwise comparison.
    cases.push_back(
        {"right-aligned number", textAt(162.476 - 11.123456789012345, 3.704 * 17, QStringLiteral("1.234.567,890"), 2)});
    Primitive hline = shape(Primitive::Line, 0, 11.5, 197, 0);
    hline.pen = 0.75;
    cases.push_back({"horizontal line", hline});
    Primitive vline = shape(Primitive::Line, 130, 0.5, 0, 64);
    vline.pen = 2.25;
    vline.color = 0xff808080;
    cases.push_back({"vertical grey line", vline});
    Primitive filled = shape(Primitive::Rect, 0, 0, 196.773, 5.014);
    filled.fill = 0xffc0c0c0;
    cases.push_back({"filled rectangle, no outline", filled});
    Primitive framed = shape(Primitive::Rect, 1, 2, 3, 4);
    framed.outline = true;
    framed.pen = 0.5;
    framed.fill = 0;
    cases.push_back({"outlined rectangle, not filled", framed});
    Primitive both = shape(Primitive::Rect, 1, 2, 3, 4);
    both.outline = true;
    both.pen = 1;
    both.fill = 0x80ff0000;
    both.color = 0xff0000ff;
    cases.push_back({"half-transparent fill with a blue outline", both});
    Primitive picture = shape(Primitive::Picture, 3.175, 0.794, 37.571, 23.548);
    picture.picture = 0;
    cases.push_back({"picture", picture});
    // Differs from the picture case in its index alone. 300 does not fit in one byte: cut to eight
    // bits it would come back as 44.
    Primitive secondPicture = picture;
    secondPicture.picture = 300;
    cases.push_back({"picture with a large index", secondPicture});
    Primitive ticked = shape(Primitive::Check, 150, 40, 3, 3);
    ticked.checked = true;
    cases.push_back({"ticked check box", ticked});
    cases.push_back({"empty check box", shape(Primitive::Check, 150, 45, 3, 3)});
    // -0.0 compares equal to zero, so an encoder that used == to detect an unchanged or default
    // value would lose the sign. The smallest denormal would become zero if it passed through a
    // float.
    cases.push_back({"negative zero and tiny values", textAt(-0.0, std::numeric_limits<double>::denorm_min(), "z")});
    // 1e300 is beyond the range of a float, and 0.1 + 0.2 differs from 0.3 only in its last bits,
    // so both need the full eight bytes of a double.
    cases.push_back({"large and negative values", shape(Primitive::Rect, -1e300, 1e300, -7.5, 0.1 + 0.2)});
    return cases;
}

TEST(PageEncoding, EachPrimitiveComesBackFieldForField)
{
    for (const auto &[name, prim] : primitiveCases()) {
        Page page;
        page.number = 7;
        page.items = {prim};
        expectSamePage(decodePage(encodePage(page)), page);
        // Stops at the first bad case and adds its name, which expectSamePage does not know.
        if (::testing::Test::HasFailure())
            FAIL() << name;
    }
}

TEST(PageEncoding, ASequenceComesBackWhateverFieldsRepeatOrReturnToTheirDefault)
{
    // Fields equal to the item before are written once: a field that changes
    // and then returns to its default value must come back as written.
    Page page;
    page.number = 2161;
    for (const auto &c : primitiveCases())
        page.items.push_back(c.second);
    // The second round also puts the first case directly after the last one, a transition that a
    // single pass lacks.
    for (const auto &c : primitiveCases())
        page.items.push_back(c.second); // each item after its own twin
    expectSamePage(decodePage(encodePage(page)), page);

    // Reversing the list makes every change between neighbours happen the other way round, so a
    // field that went from default to set now goes from set to default.
    std::reverse(page.items.begin(), page.items.end());
    expectSamePage(decodePage(encodePage(page)), page);

    expectSamePage(decodePage(encodePage(Page{})), Page{});
}

TEST(PageEncoding, BytesItDidNotWriteAreRefused)
{
    Page page;
    page.items = {textAt(1, 2, QStringLiteral("Peso")), shape(Primitive::Rect, 0, 0, 1, 1)};
    // Undoing the compression gives access to the page's own bytes. Most cases below edit these
    // and compress them again, so that decompression succeeds and the refusal has to come from the
    // page parser.
    const QByteArray raw = qUncompress(encodePage(page));
    ASSERT_FALSE(raw.isEmpty());
    QByteArray badKind = raw;
    badKind[3] = char(0x07); // the first item's kind byte: no such kind
    QByteArray trailing = raw + QByteArray(1, '\0');
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"not compressed", QByteArray("garbage")},
        {"empty", QByteArray()},
        {"truncated in the text", qCompress(raw.left(raw.size() / 2))},
        {"truncated in the last double", qCompress(raw.left(raw.size() - 1))},
        {"unknown kind", qCompress(badKind)},
        {"bytes after the last item", qCompress(trailing)},
        {"another version", qCompress(QByteArray(1, char(2)) + raw.mid(1))},
    };
    for (const auto &c : cases)
        EXPECT_THROW(decodePage(c.bytes), EngineError) << c.name;
}

// The size header of an encoded page.
QByteArray withSizeHeader(QByteArray bytes, quint32 size)
{
    // Writes the size with its highest byte first, as qCompress does ahead of the zlib stream:
    // 0x00000102 becomes 00 00 01 02. The bytes must hold at least four. They are taken by value,
    // so the caller's array keeps its own header.
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(size >> (24 - 8 * i));
    return bytes;
}

TEST(PageEncoding, DamagedPagesAreErrorsNeverOutOfTheirBounds)
{
    Page page;
    page.number = 3;
    page.items = {textAt(1, 2, QStringLiteral("Peso líquido"), 1), shape(Primitive::Rect, 0, 0, 10, 5),
                  textAt(3, 4, QStringLiteral("Total"), 0)};
    Primitive logo = shape(Primitive::Picture, 1, 1, 20, 10);
    logo.picture = 0;
    page.items.push_back(logo);
    // Two fonts and one picture: the page below uses fonts 0 and 1 and picture 0, so it just fits.
    const PageBounds bounds{2, 1};
    const QByteArray good = encodePage(page);
    const QByteArray raw = qUncompress(good);
    ASSERT_FALSE(raw.isEmpty());

    // These three pages are encoded without complaint; the refusal is expected from decodePage,
    // which is given the bounds. Picture 1 is the first index past a count of one, so it also
    // catches a comparison that is off by one.
    Page badFont = page;
    badFont.items[0].font = 9;
    Page badPicture = page;
    badPicture.items[3].picture = 1;
    Page notFinite = page;
    notFinite.items[1].w = std::numeric_limits<double>::infinity();
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"a text in a font the document does not have", encodePage(badFont)},
        {"a picture the document does not have", encodePage(badPicture)},
        {"a size that is not finite", encodePage(notFinite)},
        {"a size header of 4 GiB", withSizeHeader(good, 0xFFFFFFFFu)},
        {"a size header larger than the stream", withSizeHeader(good, quint32(raw.size() + 1))},
        {"a size header smaller than the stream", withSizeHeader(good, quint32(raw.size() - 1))},
        {"a size header of zero", withSizeHeader(good, 0)},
        {"only the size header", good.left(4)},
        {"bytes after the stream", good + QByteArray("xx")},
    };
    for (const auto &c : cases)
        EXPECT_THROW(decodePage(c.bytes, bounds), EngineError) << c.name;
    // The undamaged page must pass under the same bounds, which shows that the refusals above come
    // from the damage and not from bounds that are too tight.
    expectSamePage(decodePage(good, bounds), page);

    // Every truncation and every single flipped bit: an error, or a page
    // whose fonts and pictures are all in the document.
    const auto decodesWithinBounds = [&](const QByteArray &bytes) {
        // An EngineError is as good an outcome as a valid page, so the handler is empty and falls
        // through to true. A different exception would escape and fail the test.
        try {
            const Page p = decodePage(bytes, bounds);
            for (const Primitive &item : p.items) {
                // An empty text may carry a font index out of range, since it has no glyphs to
                // draw with that font.
                if (item.kind == Primitive::Text && !item.text.isEmpty() && item.font >= bounds.fontCount)
                    return false;
                if (item.kind == Primitive::Picture && item.picture >= bounds.pictureCount)
                    return false;
            }
        } catch (const EngineError &) {
        }
        return true;
    };
    // Starts at zero bytes and stops one short of the full length, so each proper prefix is tried
    // and the intact page is not.
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_THROW(decodePage(good.left(n), bounds), EngineError) << "cut at " << n;
    // Runs over the encoder's own output and over the same raw bytes packed by qCompress with its
    // default level, which may give a different stream. Flips fall on the size header as well as
    // on the zlib data.
    for (const QByteArray &source : {good, qCompress(raw)}) {
        for (qsizetype i = 0; i < source.size(); ++i)
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray flipped = source;
                flipped[i] = char(flipped[i] ^ (1 << bit));
                EXPECT_TRUE(decodesWithinBounds(flipped)) << "byte " << i << " bit " << bit;
            }
    }
    // Flips in the page's own bytes, compressed again as the store would.
    for (qsizetype i = 0; i < raw.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            // Compressing after the flip gives a matching checksum, so the damage reaches the
            // parser. A flipped bit in a coordinate or a letter can still be a valid page with
            // other content, which is why only the bounds are checked and not equality.
            QByteArray flipped = raw;
            flipped[i] = char(flipped[i] ^ (1 << bit));
            EXPECT_TRUE(decodesWithinBounds(qCompress(flipped))) << "raw byte " << i << " bit " << bit;
        }
}

// The store reads its pages back from its own file: damage there is an error
// of the page asked for.
TEST(PageStoreSink, DamagedSpoolFileIsAnErrorOfThePage)
{
    Document doc;
    doc.fonts.resize(1);
    for (int n = 1; n <= 3; ++n) {
        Page page;
        page.number = n;
        page.items = {textAt(1, 2, QStringLiteral("página %1").arg(n), 0)};
        doc.pages.push_back(page);
    }
    // A budget of zero sends the pages to the spool file, which the test needs in order to damage
    // them.
    PageStore store(0);
    store.assign(doc);
    ASSERT_FALSE(store.spoolFileName().isEmpty());
    {
        QFile spool(store.spoolFileName());
        ASSERT_TRUE(spool.open(QIODevice::ReadWrite));
        const QByteArray bytes = spool.readAll();
        // readAll left the position at the end, so the seek is needed to overwrite instead of
        // append. The three pages are nearly equal in size, so the middle of the file falls inside
        // the second one. Closing the file at the end of this block flushes the write before the
        // store reads again.
        ASSERT_TRUE(spool.seek(bytes.size() / 2));
        spool.write(QByteArray(4, char(0xff)));
    }
    int refused = 0;
    for (int i = 0; i < 3; ++i) {
        try {
            const Page p = store.pageAt(i);
            EXPECT_EQ(p.items.size(), 1u);
        } catch (const EngineError &) {
            ++refused;
        }
    }
    // Exactly one: the damaged page must be refused, and the pages on either side must still be
    // readable.
    EXPECT_EQ(refused, 1);
}

// A page drawn with a font index the document lacks draws nothing for it.
TEST(PageDrawing, TextInAFontTheDocumentLacksIsSkipped)
{
    Document doc;
    doc.pageWidth = 50;
    doc.pageHeight = 50;
    doc.fonts.resize(1);
    Page page;
    page.items = {textAt(5, 5, QStringLiteral("x"), 200)};
    // The image covers the whole page: 50 units at a scale of 2 make 100 pixels each way. A glyph
    // drawn anywhere on the page would leave a pixel that is not white.
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawPage(painter, doc, page, 2.0, QPointF(0, 0));
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST(PageStoreSink, KeepsWhatTheLayoutMadePageForPageInMemoryOrInItsFile)
{
    auto report = parseTemplate(QString::fromUtf8(kSmallReport) + "\n", "small");
    auto rows = rowsOf(concat(concat(group("Ação", 3), group("B", 12, "linha um\n\nlinha três")), group("C", 2)));
    report->setPipeline(&rows);
    const QDateTime at(QDate(2025, 3, 31), QTime(10, 0));
    const Document doc = generate(*report, at);
    // At least three pages are needed, so that a budget for the first page leaves others to spool
    // and the reading order below really jumps.
    ASSERT_GT(doc.pageCount(), 2);

    // Budgets: every page in memory, the first page only, none.
    const qsizetype onePage = qsizetype(encodePage(doc.pages[0]).size());
    // The middle budget is the encoded size of page one, so that page just fits and the next one
    // has to go to the file.
    const struct {
        qsizetype budget;
        bool spooled;
    } cases[] = {{PageStore::kDefaultMemoryBudget, false}, {onePage, true}, {0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.budget);
        QString spool;
        {
            PageStore store(c.budget);
            // Takes the same time as the reference document, otherwise printedAt would differ
            // between the two runs.
            generate(*report, store, at);
            ASSERT_EQ(store.pageCount(), doc.pageCount());
            EXPECT_LE(store.bytesInMemory(), c.budget);
            spool = store.spoolFileName();
            EXPECT_EQ(!spool.isEmpty(), c.spooled);
            if (c.spooled) {
                ASSERT_TRUE(QFileInfo::exists(spool));
                // The spool holds the contents of the report, so neither the group nor other users
                // may read it.
                EXPECT_EQ(QFileInfo(spool).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
            }
            // Out of order, as a user pages.
            for (int i : {doc.pageCount() - 1, 0, 1, doc.pageCount() - 1})
                expectSamePage(store.pageAt(i), doc.pages[size_t(i)]);
            // The store's document carries fonts, sizes and print time but no pages; those are
            // reached through pageAt.
            EXPECT_EQ(store.document().pages.size(), 0u);
            EXPECT_EQ(store.document().fonts, doc.fonts);
            EXPECT_EQ(store.document().pageWidth, doc.pageWidth);
            EXPECT_EQ(store.document().pageHeight, doc.pageHeight);
            EXPECT_EQ(store.document().printedAt, at);
            EXPECT_THROW(store.pageAt(-1), EngineError);
            EXPECT_THROW(store.pageAt(doc.pageCount()), EngineError);

            // Moved, as the viewer takes a finished store.
            PageStore moved = std::move(store);
            expectSamePage(moved.pageAt(doc.pageCount() - 1), doc.pages.back());

            // A second layout into the same store replaces the first, file included.
            auto one = rowsOf(group("A", 1));
            // The report keeps a pointer to its row source. It is set back to rows below, before
            // the local source goes out of scope and the next round lays out again.
            report->setPipeline(&one);
            generate(*report, moved, at);
            report->setPipeline(&rows);
            EXPECT_EQ(moved.pageCount(), 1);
            EXPECT_EQ(moved.pageAt(0).number, 1);
            // With the middle budget the single small page fits in memory, so the old file must be
            // gone. With a budget of zero the new layout spools again, so this check is left out.
            if (c.spooled && c.budget > 0)
                EXPECT_FALSE(QFileInfo::exists(spool));
            spool = moved.spoolFileName();
        }
        // By now the store has been destroyed, and its last spool file must have gone with it.
        if (!spool.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(spool)) << "left behind";
    }
}

TEST(PageStoreSink, AFileThatCannotBeWrittenIsAnError)
{
    auto report = parseTemplate("report r\nfields N\ndetail height=5\n  field n field=N left=0 width=20\n", "r");
    MemoryRowSource rows({"N"}, {{1}});
    report->setPipeline(&rows);
    // Opened before TMPDIR is changed, because it needs a working temporary folder itself. Its
    // path then serves as a folder that is really a file.
    QTemporaryFile notAFolder;
    ASSERT_TRUE(notAFolder.open());
    const QByteArray saved = qgetenv("TMPDIR");
    const std::pair<QString, QString> cases[] = {
        {notAFolder.fileName(), QStringLiteral("não é uma pasta")},
        {QStringLiteral("/nonexistent-ded063-dir"), QStringLiteral("a pasta não existe")},
    };
    for (const auto &[tmp, cause] : cases) {
        qputenv("TMPDIR", QFile::encodeName(tmp));
        PageStore store(0);
        try {
            generate(*report, store);
            // Non-fatal on purpose: a fatal failure would return from the test and leave TMPDIR
            // broken for the tests that follow.
            ADD_FAILURE() << "no error for " << tmp.toStdString();
        } catch (const EngineError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Não foi possível guardar as páginas da visualização na pasta "
                                                  "temporária %1: %2")
                                       .arg(tmp, cause));
        }
        EXPECT_EQ(store.spoolFileName(), QString());
    }
    // A null value means the variable was not set, which differs from set but empty, so it is
    // removed again instead of being set to an empty string.
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
}

TEST(PageStoreSink, KeepsThePicturesThePagesDraw)
{
    auto report = parseTemplate("report r\nfields N\nheader height=10\n  image logo left=0 top=0 width=10 height=5\n"
                                "detail height=5\n  field n field=N left=0 width=20\n",
                                "r");
    QImage logo(4, 2, QImage::Format_RGB32);
    logo.fill(Qt::red);
    report->image("logo").setPicture(logo);
    MemoryRowSource rows({"N"}, {{1}, {2}});
    report->setPipeline(&rows);
    PageStore store;
    generate(*report, store);
    ASSERT_EQ(store.document().pictures.size(), 1u);
    EXPECT_EQ(store.document().pictures[0], logo);
    const Page first = store.pageAt(0);
    const auto pic = std::find_if(first.items.begin(), first.items.end(),
                                  [](const Primitive &p) { return p.kind == Primitive::Picture; });
    ASSERT_NE(pic, first.items.end());
    // The page holds an index into the document's pictures, not the image itself, so both sides
    // have to agree on entry 0.
    EXPECT_EQ(pic->picture, 0);
}

} // namespace
