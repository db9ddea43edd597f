// Pages written on a thread of their own while the layout goes on: order,
// the document each page sees, a short queue, and failures on either side.
#include "Fixture.h"

#include "engine/BackgroundSink.h"
#include "engine/EngineError.h"
#include "engine/PdfWriter.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace ded::engine;
using namespace enginetest;

namespace {

// Records what arrives and on which thread; fails at page `failAt`, and
// may take its time over each page.
class InnerSink : public PageSink {
public:
    void begin(const Document &) override { beginThread = std::this_thread::get_id(); }
    void page(const Document &doc, Page &&page) override
    {
        pageThreads.push_back(std::this_thread::get_id());
        if (page.number == failAt)
            throw EngineError(QStringLiteral("disk full at page %1").arg(page.number));
        numbers.push_back(page.number);
        picturesSeen.push_back(int(doc.pictures.size()));
        itemsSeen.push_back(int(page.items.size()));
        if (handed)
            maxAhead = std::max(maxAhead, handed->load() - int(numbers.size()));
        if (slow)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void end(const Document &) override
    {
        ended = true;
        endThread = std::this_thread::get_id();
    }

    int failAt = -1;
    bool slow = false;
    const std::atomic<int> *handed = nullptr;
    std::thread::id beginThread, endThread;
    std::vector<std::thread::id> pageThreads;
    std::vector<int> numbers, picturesSeen, itemsSeen;
    int maxAhead = 0;
    bool ended = false;
};

Page pageNumbered(int n)
{
    Page p;
    p.number = n;
    p.items.resize(size_t(n));
    return p;
}

// Each page sees the pictures drawn up to it, even though the layout's
// document goes on changing; pages keep their order and content; begin and
// end run on the caller's thread, the pages on another one; the caller is
// never more than the queue ahead of the writer.
TEST(BackgroundSink, WritesThePagesInOrderOnItsOwnThreadWithTheDocumentAsItWas)
{
    InnerSink inner;
    std::atomic<int> handed{0};
    inner.handed = &handed;
    inner.slow = true;
    Document doc;
    {
        BackgroundSink sink(inner, 3);
        sink.begin(doc);
        for (int n = 1; n <= 40; ++n) {
            if (n == 10 || n == 25)
                doc.pictures.push_back(QImage(2, 2, QImage::Format_RGB32));
            ++handed;
            sink.page(doc, pageNumbered(n));
        }
        sink.end(doc);
    }
    std::vector<int> expected(40), pictures(40);
    for (int n = 1; n <= 40; ++n) {
        expected[size_t(n - 1)] = n;
        pictures[size_t(n - 1)] = n < 10 ? 0 : n < 25 ? 1 : 2;
    }
    EXPECT_EQ(inner.numbers, expected);
    EXPECT_EQ(inner.itemsSeen, expected);
    EXPECT_EQ(inner.picturesSeen, pictures);
    EXPECT_EQ(inner.beginThread, std::this_thread::get_id());
    EXPECT_EQ(inner.endThread, std::this_thread::get_id());
    for (const std::thread::id &t : inner.pageThreads)
        EXPECT_NE(t, std::this_thread::get_id());
    EXPECT_LE(inner.maxAhead, 3 + 1); // the queue and the page being handed over
}

// A failure of the writer reaches the caller, from a later page() or from
// end(), however far the layout has got; nothing is written after it and the
// document is not finished.
TEST(BackgroundSink, AFailureOfTheWriterReachesTheCallerAndEndsTheWriting)
{
    for (const int pages : {5, 30}) {
        SCOPED_TRACE(pages);
        InnerSink inner;
        inner.failAt = 4;
        Document doc;
        BackgroundSink sink(inner, 2);
        QString message;
        try {
            sink.begin(doc);
            for (int n = 1; n <= pages; ++n)
                sink.page(doc, pageNumbered(n));
            sink.end(doc);
        } catch (const EngineError &e) {
            message = e.message();
        }
        EXPECT_EQ(message, "disk full at page 4");
        EXPECT_EQ(inner.numbers, (std::vector<int>{1, 2, 3}));
        EXPECT_FALSE(inner.ended);
    }
}

// As the tool writes a map: a device that refuses writes is reported as a
// failed write of the PDF writer, which the caller tells from a fault of the
// report.
TEST(BackgroundSink, AFailedWriteOfThePdfWriterIsToldApart)
{
    auto rows = rowsOf(concat(group("A", 200), group("B", 200)));
    auto report = parseTemplate(QString::fromUtf8(kSmallReport), "small");
    report->setPipeline(&rows);
    FullDevice full;
    PdfWriter writer(full);
    {
        BackgroundSink sink(writer);
        EXPECT_THROW(generate(*report, sink), EngineError);
    }
    EXPECT_TRUE(writer.writeFailed());
}

// The layout fails midway, with pages out already and a slow writer: the
// layout's own error is what the caller gets, and the writer stops without
// finishing the document.
TEST(BackgroundSink, ALayoutThatFailsStopsTheWriter)
{
    class FailingRows : public MemoryRowSource {
    public:
        explicit FailingRows(MemoryRowSource rows) : MemoryRowSource(std::move(rows)) {}
        void next() override
        {
            if (++m_read == 200)
                throw EngineError(QStringLiteral("connection lost"));
            MemoryRowSource::next();
        }

    private:
        int m_read = 0;
    };
    std::vector<Row> groups;
    for (int g = 0; g < 100; ++g)
        groups = concat(std::move(groups), group(QString::number(1000 + g), 3));
    FailingRows rows(rowsOf(groups));
    auto report = parseTemplate(QString::fromUtf8(kSmallReport), "small");
    report->setPipeline(&rows);
    InnerSink inner;
    inner.slow = true;
    QString message;
    try {
        BackgroundSink sink(inner, 50);
        generate(*report, sink);
    } catch (const EngineError &e) {
        message = e.message();
    }
    EXPECT_EQ(message, "connection lost");
    EXPECT_FALSE(inner.ended);
    EXPECT_FALSE(inner.numbers.empty());
}

} // namespace
