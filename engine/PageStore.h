#pragma once
// Finished pages kept in a compact encoded form: what the preview holds to
// page back and forth. Each page is a compressed byte string of its
// primitives (a field equal to the one before it is written once); the fonts
// and pictures live once, in the store's document. A page is decoded only
// when it is asked for, so the memory held is a few kilobytes per page
// instead of full primitive objects.
#include "Layout.h"

#include <QByteArray>
#include <vector>

namespace ded::engine {

// One page as bytes and back again; decodePage(encodePage(p)) equals p field
// for field (doubles bit for bit). decodePage throws EngineError for bytes it
// did not write.
QByteArray encodePage(const Page &page);
Page decodePage(const QByteArray &bytes);

class PageStore : public PageSink {
public:
    // Sink side: begin() empties the store; pages are encoded as they come.
    void begin(const Document &doc) override;
    void page(const Document &doc, Page &&page) override;
    void end(const Document &doc) override;

    // Replaces the contents with the pages of a laid-out document.
    void assign(const Document &doc);
    void clear();

    int pageCount() const { return int(m_pages.size()); }
    // Page size, fonts, pictures, name and print time; its page list is empty.
    const Document &document() const { return m_doc; }
    // The page at index 0..pageCount()-1, decoded.
    Page pageAt(int index) const;
    // Bytes held by the encoded pages.
    qsizetype encodedBytes() const;

private:
    Document m_doc;
    std::vector<QByteArray> m_pages;
};

} // namespace ded::engine
