#include "PageStore.h"

#include "EngineError.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <zlib.h>

namespace ded::engine {

namespace {

// Layout of an encoded page, before compression:
//   version byte, page number (zigzag varint), item count (varint), items.
// An item: one byte of kind and flags, a varint mask of the fields that
// differ from the item before it (the first item is compared with a default
// primitive), then those fields in mask order. Doubles are their 8 bytes,
// colours 4 bytes, indexes varints, text a varint length and UTF-8.
constexpr char kVersion = 1;
constexpr int kCompressLevel = 1; // pages are short; speed matters more than the last bytes

enum Field : unsigned {
    FX = 1u << 0,
    FY = 1u << 1,
    FW = 1u << 2,
    FH = 1u << 3,
    FPen = 1u << 4,
    FColor = 1u << 5,
    FFill = 1u << 6,
    FPicture = 1u << 7,
    FFont = 1u << 8,
    FText = 1u << 9,
};
constexpr unsigned kFlagChecked = 0x08, kFlagOutline = 0x10, kKindMask = 0x07;

// One compressor for every page: setting one up allocates a few hundred
// kilobytes, and doing that for each page makes the allocator hand memory
// back to the system and take it again, page after page.
class Deflater {
public:
    ~Deflater()
    {
        if (m_ready)
            deflateEnd(&m_z);
    }
    // A zlib stream of the input into out (room for compressBound bytes);
    // outSize becomes its length.
    bool pack(const Bytef *in, uLong inSize, Bytef *out, uLongf &outSize)
    {
        if (!m_ready) {
            if (deflateInit(&m_z, kCompressLevel) != Z_OK)
                return false;
            m_ready = true;
        } else if (deflateReset(&m_z) != Z_OK) {
            return false;
        }
        m_z.next_in = const_cast<Bytef *>(in);
        m_z.avail_in = uInt(inSize);
        m_z.next_out = out;
        m_z.avail_out = uInt(outSize);
        if (deflate(&m_z, Z_FINISH) != Z_STREAM_END)
            return false;
        outSize = m_z.total_out;
        return true;
    }

private:
    z_stream m_z{};
    bool m_ready = false;
};

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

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
        for (int i = 0; i < 4; ++i)
            byte(static_cast<unsigned char>(c >> (8 * i)));
    }
    void text(const QString &s)
    {
        // Short runs, mostly ASCII: written straight into the buffer.
        bool ascii = true;
        for (QChar c : s)
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii) {
            varint(quint64(s.size()));
            const qsizetype at = m_out.size();
            m_out.resize(at + s.size());
            char *out = m_out.data() + at;
            for (QChar c : s)
                *out++ = char(c.unicode());
            return;
        }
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
            if (!(b & 0x80))
                return v;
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
        for (int i = 0; i < 4; ++i)
            c |= QRgb(byte()) << (8 * i);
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
        if (n > quint64(m_in.size() - m_at))
            bad();
    }
    const QByteArray &m_in;
    qsizetype m_at = 0;
};

} // namespace

QByteArray encodePage(const Page &page)
{
    // Both buffers are kept from page to page: allocating and freeing them for
    // every page costs more than the encoding itself.
    thread_local QByteArray raw, packed;
    raw.resize(0);
    raw.reserve(qsizetype(64 + page.items.size() * 40));
    Writer w(raw);
    w.byte(kVersion);
    w.signedVarint(page.number);
    w.varint(page.items.size());
    Primitive prev;
    for (const Primitive &p : page.items) {
        unsigned mask = 0;
        if (!sameBits(p.x, prev.x))
            mask |= FX;
        if (!sameBits(p.y, prev.y))
            mask |= FY;
        if (!sameBits(p.w, prev.w))
            mask |= FW;
        if (!sameBits(p.h, prev.h))
            mask |= FH;
        if (!sameBits(p.pen, prev.pen))
            mask |= FPen;
        if (p.color != prev.color)
            mask |= FColor;
        if (p.fill != prev.fill)
            mask |= FFill;
        if (p.picture != prev.picture)
            mask |= FPicture;
        if (p.font != prev.font)
            mask |= FFont;
        if (!p.text.isEmpty())
            mask |= FText;
        w.byte(static_cast<unsigned char>((p.kind & kKindMask) | (p.checked ? kFlagChecked : 0) |
                                          (p.outline ? kFlagOutline : 0)));
        w.varint(mask);
        if (mask & FX)
            w.real(p.x);
        if (mask & FY)
            w.real(p.y);
        if (mask & FW)
            w.real(p.w);
        if (mask & FH)
            w.real(p.h);
        if (mask & FPen)
            w.real(p.pen);
        if (mask & FColor)
            w.rgb(p.color);
        if (mask & FFill)
            w.rgb(p.fill);
        if (mask & FPicture)
            w.signedVarint(p.picture);
        if (mask & FFont)
            w.varint(p.font);
        if (mask & FText)
            w.text(p.text);
        prev = p;
        prev.text.clear();
    }
    // qCompress's layout (the raw size, 4 bytes big-endian, then a zlib
    // stream), so that qUncompress reads it back.
    uLongf packedSize = compressBound(uLong(raw.size()));
    packed.resize(qsizetype(4 + packedSize));
    uchar *out = reinterpret_cast<uchar *>(packed.data());
    const quint32 rawSize = quint32(raw.size());
    for (int i = 0; i < 4; ++i)
        out[i] = uchar(rawSize >> (24 - 8 * i));
    thread_local Deflater deflater;
    if (!deflater.pack(reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()), out + 4, packedSize))
        throw EngineError(QStringLiteral("a page cannot be compressed"));
    return QByteArray(packed.constData(), qsizetype(4 + packedSize));
}

namespace {

// The raw bytes of an encoded page: the 4-byte size (big-endian) and the
// zlib stream of encodePage(). The size is checked against what the stream
// could hold before anything is allocated, and the stream must fill exactly
// that size: damaged bytes never make a large allocation.
QByteArray inflatePage(const QByteArray &bytes)
{
    // Deflate expands at most 1032 to 1; no page of a report comes near the cap.
    constexpr quint64 kMaxRatio = 1032;
    constexpr quint64 kMaxRawPage = quint64(64) << 20;
    if (bytes.size() < 4 + 2)
        Reader::bad();
    const auto *in = reinterpret_cast<const uchar *>(bytes.constData());
    const quint64 size = (quint64(in[0]) << 24) | (quint64(in[1]) << 16) | (quint64(in[2]) << 8) | quint64(in[3]);
    const quint64 packed = quint64(bytes.size()) - 4;
    if (size == 0 || size > packed * kMaxRatio + 64 || size > kMaxRawPage || packed > UINT_MAX)
        Reader::bad();
    QByteArray raw(qsizetype(size), Qt::Uninitialized);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw EngineError(QStringLiteral("a stored page cannot be read back"));
    z.next_in = const_cast<Bytef *>(in + 4);
    z.avail_in = uInt(packed);
    z.next_out = reinterpret_cast<Bytef *>(raw.data());
    z.avail_out = uInt(size);
    const int rc = inflate(&z, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && z.total_out == size && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole)
        Reader::bad();
    return raw;
}

bool finite(double d)
{
    return std::isfinite(d);
}

} // namespace

Page decodePage(const QByteArray &bytes, const PageBounds &bounds)
{
    const QByteArray raw = inflatePage(bytes);
    Reader r(raw);
    if (raw.isEmpty() || r.byte() != kVersion)
        Reader::bad();
    Page page;
    page.number = int(r.signedVarint());
    const quint64 count = r.varint();
    if (count > quint64(raw.size()))
        Reader::bad(); // every item takes at least two bytes
    page.items.reserve(size_t(count));
    Primitive prev;
    for (quint64 i = 0; i < count; ++i) {
        Primitive p = prev;
        const unsigned char head = r.byte();
        if ((head & kKindMask) > Primitive::Check)
            Reader::bad();
        p.kind = Primitive::Kind(head & kKindMask);
        p.checked = head & kFlagChecked;
        p.outline = head & kFlagOutline;
        const quint64 mask = r.varint();
        if (mask >= (FText << 1))
            Reader::bad();
        if (mask & FX)
            p.x = r.real();
        if (mask & FY)
            p.y = r.real();
        if (mask & FW)
            p.w = r.real();
        if (mask & FH)
            p.h = r.real();
        if (mask & FPen)
            p.pen = r.real();
        if (mask & FColor)
            p.color = r.rgb();
        if (mask & FFill)
            p.fill = r.rgb();
        if (mask & FPicture) {
            const qint64 picture = r.signedVarint();
            if (picture < INT_MIN || picture > INT_MAX)
                Reader::bad();
            p.picture = int(picture);
        }
        if (mask & FFont) {
            const quint64 f = r.varint();
            if (f > 0xff)
                Reader::bad();
            p.font = static_cast<unsigned char>(f);
        }
        p.text = (mask & FText) ? r.text() : QString();
        // Indexes into the document, and coordinates a painter can take.
        if (p.kind == Primitive::Text && !p.text.isEmpty() && p.font >= bounds.fontCount)
            Reader::bad();
        if (p.kind == Primitive::Picture && (p.picture < -1 || p.picture >= bounds.pictureCount))
            Reader::bad();
        if (!finite(p.x) || !finite(p.y) || !finite(p.w) || !finite(p.h) || !finite(p.pen))
            Reader::bad();
        prev = p;
        prev.text.clear();
        page.items.push_back(std::move(p));
    }
    if (!r.atEnd())
        Reader::bad();
    return page;
}

QString PageStore::spoolFolder()
{
    return QDir::tempPath();
}

void PageStore::spoolFailed(int error) const
{
    // Qt gives no folder for one that does not exist: name the one set.
    QString named = spoolFolder();
    for (const char *variable : {"TMPDIR", "TMP", "TEMP"}) {
        if (!named.isEmpty())
            break;
        named = qEnvironmentVariable(variable);
    }
    const QString folder = QDir::toNativeSeparators(named);
    const QFileInfo info(folder);
    QString cause;
    if (folder.isEmpty() || !info.exists())
        cause = QStringLiteral("a pasta não existe");
    else if (!info.isDir())
        cause = QStringLiteral("não é uma pasta");
    else if (error == ENOSPC)
        cause = QStringLiteral("disco cheio");
#ifdef EDQUOT
    else if (error == EDQUOT)
        cause = QStringLiteral("disco cheio (cota do usuário esgotada)");
#endif
    else if (error == EACCES || error == EPERM || !info.isWritable())
        cause = QStringLiteral("sem permissão de gravação");
    else if (error == EROFS)
        cause = QStringLiteral("sistema de arquivos somente leitura");
    else if (error == EIO)
        cause = QStringLiteral("erro de leitura ou gravação no disco");
    else if (m_spool)
        cause = m_spool->errorString();
    else
        cause = error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("erro desconhecido");
    throw EngineError(QStringLiteral("Não foi possível guardar as páginas da visualização na pasta temporária %1: %2")
                          .arg(folder.isEmpty() ? QStringLiteral("(nenhuma)") : folder, cause));
}

PageStore::PageStore(qsizetype memoryBudget) : m_budget(memoryBudget) {}
PageStore::~PageStore() = default;
PageStore::PageStore(PageStore &&) noexcept = default;
PageStore &PageStore::operator=(PageStore &&) noexcept = default;

void PageStore::begin(const Document &doc)
{
    clear();
    m_doc = doc.withoutPages();
}

void PageStore::page(const Document &doc, Page &&page)
{
    // Pictures arrive with the pages that first draw them.
    if (doc.pictures.size() != m_doc.pictures.size())
        m_doc.pictures = doc.pictures;
    add(encodePage(page));
}

void PageStore::end(const Document &doc)
{
    if (!m_chunks.empty())
        m_chunks.back().squeeze();
    if (m_spool && !m_spool->flush())
        spoolFailed(errno);
    m_doc = doc.withoutPages();
}

void PageStore::assign(const Document &doc)
{
    begin(doc);
    for (const Page &p : doc.pages)
        add(encodePage(p));
    end(doc);
}

void PageStore::clear()
{
    m_doc = Document();
    m_pages.clear();
    m_pages.shrink_to_fit();
    m_chunks.clear();
    m_spool.reset(); // removes the file
    m_spoolEnd = 0;
    m_encodedBytes = m_bytesInMemory = 0;
}

void PageStore::add(const QByteArray &bytes)
{
    constexpr qsizetype kChunk = 256 * 1024;
    Entry e;
    e.size = bytes.size();
    m_encodedBytes += e.size;
    if (!m_spool && m_bytesInMemory + e.size <= m_budget) {
        if (m_chunks.empty() || m_chunks.back().size() + e.size > m_chunks.back().capacity()) {
            if (!m_chunks.empty())
                m_chunks.back().squeeze();
            m_chunks.emplace_back();
            m_chunks.back().reserve(std::max(kChunk, e.size));
        }
        QByteArray &chunk = m_chunks.back();
        e.chunk = int(m_chunks.size() - 1);
        e.offset = chunk.size();
        chunk.append(bytes);
        m_bytesInMemory += e.size;
        m_pages.push_back(e);
        return;
    }
    if (!m_spool) {
        if (!m_chunks.empty())
            m_chunks.back().squeeze();
        // QTemporaryFile creates the file for its owner alone. An unusable
        // temporary folder comes back as an empty path: never the current folder.
        const QString folder = spoolFolder();
        if (folder.isEmpty())
            spoolFailed(ENOENT);
        auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("ded063-pages-XXXXXX")));
        errno = 0;
        if (!file->open())
            spoolFailed(errno);
        m_spool = std::move(file);
    }
    // Pages are appended; a short write is an error, not a page lost.
    errno = 0;
    if (!m_spool->seek(m_spoolEnd) || m_spool->write(bytes) != e.size)
        spoolFailed(errno);
    e.offset = m_spoolEnd;
    m_spoolEnd += e.size;
    m_pages.push_back(e);
}

Page PageStore::pageAt(int index) const
{
    if (index < 0 || index >= pageCount())
        throw EngineError(QStringLiteral("page %1 of %2 does not exist").arg(index + 1).arg(pageCount()));
    const Entry &e = m_pages[size_t(index)];
    const PageBounds bounds{int(m_doc.fonts.size()), int(m_doc.pictures.size())};
    if (e.chunk >= 0)
        return decodePage(QByteArray::fromRawData(m_chunks[size_t(e.chunk)].constData() + e.offset, e.size), bounds);
    QByteArray bytes;
    if (m_spool->seek(e.offset))
        bytes = m_spool->read(e.size);
    if (bytes.size() != e.size)
        throw EngineError(QStringLiteral("page %1 cannot be read back from its temporary file").arg(index + 1));
    return decodePage(bytes, bounds);
}

QString PageStore::spoolFileName() const
{
    return m_spool ? m_spool->fileName() : QString();
}

} // namespace ded::engine
