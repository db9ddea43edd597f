#pragma once
// Finished pages kept in a compact encoded form: what the preview holds to
// page back and forth. Each page is a compressed byte string of its
// primitives (a field equal to the one before it is written once); the fonts
// and pictures live once, in the store's document. A page is decoded only
// when it is asked for.
//
// The first pages stay in memory up to a budget (a report of a few hundred
// pages never touches the disk); the pages after it go to a temporary file of
// the store's own (readable by the user alone, removed when the store is
// cleared or destroyed), so that the memory held stays the same however many
// pages a report has.
#include "Layout.h"

#include <QByteArray>
#include <climits>
#include <memory>
#include <vector>

class QTemporaryFile;

namespace ded::engine {

// What a decoded page may refer to: the fonts and pictures of its document.
struct PageBounds {
    int fontCount = 256;
    int pictureCount = INT_MAX;
};

// One page as bytes and back again; decodePage(encodePage(p)) equals p field
// for field (doubles bit for bit). decodePage throws EngineError for bytes it
// did not write: damaged or truncated bytes, a size the bytes cannot hold
// (checked before anything is allocated), coordinates that are not finite,
// and a text's font or a picture outside `bounds`.
QByteArray encodePage(const Page &page);
Page decodePage(const QByteArray &bytes, const PageBounds &bounds = {});

class PageStore : public PageSink {
public:
    static constexpr qsizetype kDefaultMemoryBudget = 1 << 20; // bytes of encoded pages

    explicit PageStore(qsizetype memoryBudget = kDefaultMemoryBudget);
    ~PageStore() override;
    PageStore(PageStore &&) noexcept;
    PageStore &operator=(PageStore &&) noexcept;

    // Sink side: begin() empties the store; pages are encoded as they come.
    // Throws EngineError when the temporary file cannot be created or
    // written; the message names the temporary folder and the cause.
    void begin(const Document &doc) override;
    void page(const Document &doc, Page &&page) override;
    void end(const Document &doc) override;

    // Replaces the contents with the pages of a laid-out document.
    void assign(const Document &doc);
    void clear();

    int pageCount() const { return int(m_pages.size()); }
    // Page size, fonts, pictures, name and print time; its page list is empty.
    const Document &document() const { return m_doc; }
    // The page at index 0..pageCount()-1, decoded. Throws EngineError for
    // another index or when the page cannot be read back.
    Page pageAt(int index) const;
    // Bytes of the encoded pages, all of them and those held in memory.
    qsizetype encodedBytes() const { return m_encodedBytes; }
    qsizetype bytesInMemory() const { return m_bytesInMemory; }
    // The temporary file holding the pages beyond the budget; empty when none.
    QString spoolFileName() const;

private:
    // Pages in memory are packed one after another into chunks of their
    // own (one allocation for many pages); the others are in the file.
    struct Entry {
        int chunk = -1;    // -1: in the spool file
        qint64 offset = 0; // in the chunk or the file
        qsizetype size = 0;
    };
    void add(const QByteArray &bytes);
    static QString spoolFolder();
    [[noreturn]] void spoolFailed(int error) const;

    qsizetype m_budget;
    Document m_doc;
    std::vector<Entry> m_pages;
    std::vector<QByteArray> m_chunks;
    std::unique_ptr<QTemporaryFile> m_spool;
    qint64 m_spoolEnd = 0;
    qsizetype m_encodedBytes = 0, m_bytesInMemory = 0;
};

} // namespace ded::engine
