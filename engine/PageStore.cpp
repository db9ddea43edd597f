#include "PageStore.h"

#include "EngineError.h"

#include <cstring>

namespace ded::engine {

namespace {

// Layout of an encoded page, before compression:
//   version byte, page number (zigzag varint), item count (varint), items.
// An item: one byte of kind and flags, a varint mask of the fields that
// differ from the item before it (the first item is compared with a default
// primitive), then those fields in mask order. Doubles are their 8 bytes,
// colours 4 bytes, indexes varints, text a varint length and UTF-8.
constexpr char kVersion = 1;
constexpr int kCompressLevel = 1;   // pages are short; speed matters more than the last bytes

enum Field : unsigned {
    FX = 1u << 0, FY = 1u << 1, FW = 1u << 2, FH = 1u << 3, FPen = 1u << 4,
    FColor = 1u << 5, FFill = 1u << 6, FPicture = 1u << 7, FFont = 1u << 8, FText = 1u << 9,
};
constexpr unsigned kFlagChecked = 0x08, kFlagOutline = 0x10, kKindMask = 0x07;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class Writer {
public:
    explicit Writer(QByteArray &out) : m_out(out) {}
    void byte(unsigned char b) { m_out.append(char(b)); }
    void varint(quint64 v)
    {
        while (v >= 0x80) {
            byte(static_cast<unsigned char>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<unsigned char>(v));
    }
    void signedVarint(qint64 v) { varint((quint64(v) << 1) ^ quint64(v >> 63)); }
    void real(double d)
    {
        char b[sizeof d];
        std::memcpy(b, &d, sizeof d);
        m_out.append(b, sizeof d);
    }
    void rgb(QRgb c)
    {
        for (int i = 0; i < 4; ++i) byte(static_cast<unsigned char>(c >> (8 * i)));
    }
    void text(const QString &s)
    {
        const QByteArray utf8 = s.toUtf8();
        varint(quint64(utf8.size()));
        m_out.append(utf8);
    }

private:
    QByteArray &m_out;
};

class Reader {
public:
    explicit Reader(const QByteArray &in) : m_in(in) {}
    bool atEnd() const { return m_at == m_in.size(); }
    unsigned char byte()
    {
        need(1);
        return static_cast<unsigned char>(m_in[m_at++]);
    }
    quint64 varint()
    {
        quint64 v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const unsigned char b = byte();
            v |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        bad();
    }
    qint64 signedVarint()
    {
        const quint64 v = varint();
        return qint64(v >> 1) ^ -qint64(v & 1);
    }
    double real()
    {
        need(sizeof(double));
        double d;
        std::memcpy(&d, m_in.constData() + m_at, sizeof d);
        m_at += sizeof d;
        return d;
    }
    QRgb rgb()
    {
        QRgb c = 0;
        for (int i = 0; i < 4; ++i) c |= QRgb(byte()) << (8 * i);
        return c;
    }
    QString text()
    {
        const quint64 n = varint();
        need(n);
        const QString s = QString::fromUtf8(m_in.constData() + m_at, qsizetype(n));
        m_at += qsizetype(n);
        return s;
    }
    [[noreturn]] static void bad() { throw EngineError(QStringLiteral("a stored page cannot be read back")); }

private:
    void need(quint64 n) const
    {
        if (n > quint64(m_in.size() - m_at)) bad();
    }
    const QByteArray &m_in;
    qsizetype m_at = 0;
};

} // namespace

QByteArray encodePage(const Page &page)
{
    QByteArray raw;
    raw.reserve(qsizetype(64 + page.items.size() * 24));
    Writer w(raw);
    w.byte(kVersion);
    w.signedVarint(page.number);
    w.varint(page.items.size());
    Primitive prev;
    for (const Primitive &p : page.items) {
        unsigned mask = 0;
        if (!sameBits(p.x, prev.x)) mask |= FX;
        if (!sameBits(p.y, prev.y)) mask |= FY;
        if (!sameBits(p.w, prev.w)) mask |= FW;
        if (!sameBits(p.h, prev.h)) mask |= FH;
        if (!sameBits(p.pen, prev.pen)) mask |= FPen;
        if (p.color != prev.color) mask |= FColor;
        if (p.fill != prev.fill) mask |= FFill;
        if (p.picture != prev.picture) mask |= FPicture;
        if (p.font != prev.font) mask |= FFont;
        if (!p.text.isEmpty()) mask |= FText;
        w.byte(static_cast<unsigned char>((p.kind & kKindMask) | (p.checked ? kFlagChecked : 0)
                                          | (p.outline ? kFlagOutline : 0)));
        w.varint(mask);
        if (mask & FX) w.real(p.x);
        if (mask & FY) w.real(p.y);
        if (mask & FW) w.real(p.w);
        if (mask & FH) w.real(p.h);
        if (mask & FPen) w.real(p.pen);
        if (mask & FColor) w.rgb(p.color);
        if (mask & FFill) w.rgb(p.fill);
        if (mask & FPicture) w.signedVarint(p.picture);
        if (mask & FFont) w.varint(p.font);
        if (mask & FText) w.text(p.text);
        prev = p;
        prev.text.clear();
    }
    return qCompress(raw, kCompressLevel);
}

Page decodePage(const QByteArray &bytes)
{
    const QByteArray raw = qUncompress(bytes);
    Reader r(raw);
    if (raw.isEmpty() || r.byte() != kVersion) Reader::bad();
    Page page;
    page.number = int(r.signedVarint());
    const quint64 count = r.varint();
    if (count > quint64(raw.size())) Reader::bad();   // every item takes at least two bytes
    page.items.reserve(size_t(count));
    Primitive prev;
    for (quint64 i = 0; i < count; ++i) {
        Primitive p = prev;
        const unsigned char head = r.byte();
        if ((head & kKindMask) > Primitive::Check) Reader::bad();
        p.kind = Primitive::Kind(head & kKindMask);
        p.checked = head & kFlagChecked;
        p.outline = head & kFlagOutline;
        const quint64 mask = r.varint();
        if (mask & FX) p.x = r.real();
        if (mask & FY) p.y = r.real();
        if (mask & FW) p.w = r.real();
        if (mask & FH) p.h = r.real();
        if (mask & FPen) p.pen = r.real();
        if (mask & FColor) p.color = r.rgb();
        if (mask & FFill) p.fill = r.rgb();
        if (mask & FPicture) p.picture = int(r.signedVarint());
        if (mask & FFont) {
            const quint64 f = r.varint();
            if (f > 0xff) Reader::bad();
            p.font = static_cast<unsigned char>(f);
        }
        p.text = (mask & FText) ? r.text() : QString();
        prev = p;
        prev.text.clear();
        page.items.push_back(std::move(p));
    }
    if (!r.atEnd()) Reader::bad();
    return page;
}

namespace {
// Everything of a document but its pages.
Document headerOf(const Document &doc)
{
    Document h;
    h.reportName = doc.reportName;
    h.pageWidth = doc.pageWidth;
    h.pageHeight = doc.pageHeight;
    h.orientation = doc.orientation;
    h.fonts = doc.fonts;
    h.pictures = doc.pictures;
    h.printedAt = doc.printedAt;
    return h;
}
} // namespace

void PageStore::begin(const Document &doc)
{
    clear();
    m_doc = headerOf(doc);
}

void PageStore::page(const Document &doc, Page &&page)
{
    // Pictures arrive with the pages that first draw them.
    if (doc.pictures.size() != m_doc.pictures.size()) m_doc.pictures = doc.pictures;
    m_pages.push_back(encodePage(page));
}

void PageStore::end(const Document &doc)
{
    m_doc = headerOf(doc);
}

void PageStore::assign(const Document &doc)
{
    begin(doc);
    for (const Page &p : doc.pages) m_pages.push_back(encodePage(p));
}

void PageStore::clear()
{
    m_doc = Document();
    m_pages.clear();
    m_pages.shrink_to_fit();
}

Page PageStore::pageAt(int index) const
{
    if (index < 0 || index >= pageCount())
        throw EngineError(QStringLiteral("page %1 of %2 does not exist").arg(index + 1).arg(pageCount()));
    return decodePage(m_pages[size_t(index)]);
}

qsizetype PageStore::encodedBytes() const
{
    qsizetype n = 0;
    for (const QByteArray &b : m_pages) n += b.size();
    return n;
}

} // namespace ded::engine
