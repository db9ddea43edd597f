/*
 * Turns laid-out pages into a PDF as they arrive, one page at a time, so that only text runs, font
 * usage and a small output buffer stay in memory. begin() opens the output, reserves the shared
 * object numbers and loads the fonts; each page() writes its pictures, contents and page object;
 * end() writes the fonts, resources, page tree and cross-reference table. They must run in that
 * order, because the font subsets depend on the glyphs that the pages marked as used. Pages name
 * fonts and pictures only by resource name, so those objects can follow later. Each object passes
 * through beginObject() and endObject(), which record its offset and flush the buffer.
 */
#include "PdfWriter.h"

#include "EngineError.h"

#include <QHash>
#include <QImage>
#include <QPageSize>
#include <QRawFont>
#include <QSaveFile>

#include "core/Progress.h"
#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <map>
#include <zlib.h>

namespace ded::engine {

namespace {

// An inch is 72 points or 25.4 mm, so a width of 210 mm becomes about 595.276 points.
constexpr double kPtPerMm = 72.0 / 25.4;

// Digits come out last first, so they are collected in a buffer and appended backwards. Negating
// in unsigned arithmetic keeps the smallest long long from overflowing, and 24 bytes are enough
// for the 20 digits a 64-bit value can have.
void putInt(QByteArray &out, long long v)
{
    char buf[24];
    int n = 0;
    unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    // Runs at least once, so that zero is written as "0" and not as nothing.
    do {
        buf[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0)
        out += '-';
    while (n)
        out += buf[--n];
}

// Appends numbers the way PDF wants them: at most three decimals, no
// exponent, no trailing zeros.
void putNumber(QByteArray &out, double v)
{
    // Works on whole thousandths: -12.34 becomes -12340, written as "-", "12" and ".34". A value
    // such as -0.0004 rounds to 0 before the sign is looked at, so "-0" cannot appear.
    long long t = std::llround(v * 1000.0);
    if (t < 0) {
        out += '-';
        t = -t;
    }
    putInt(out, t / 1000);
    int frac = int(t % 1000);
    if (!frac)
        return;
    char buf[4] = {'.', char('0' + frac / 100), char('0' + frac / 10 % 10), char('0' + frac % 10)};
    int n = 4;
    // Needs no lower limit: frac is not zero here, so one of the three digits stops the loop. 340
    // gives ".340" and then ".34".
    while (buf[n - 1] == '0')
        --n;
    out.append(buf, n);
}

// Writes the low 16 bits as exactly four digits, the fixed width that glyph codes and UTF-16 units
// have in the hex strings; higher bits are dropped.
void putHex4(QByteArray &out, unsigned v)
{
    static const char digits[] = "0123456789ABCDEF";
    const char b[4] = {digits[(v >> 12) & 15], digits[(v >> 8) & 15], digits[(v >> 4) & 15], digits[v & 15]};
    out.append(b, 4);
}

// Scales each channel from 0..255 to 0..1; alpha is not written. The operator chooses the target:
// "rg" sets the fill colour, "RG" the stroke colour.
void putColor(QByteArray &out, QRgb c, const char *op)
{
    putNumber(out, qRed(c) / 255.0);
    out += ' ';
    putNumber(out, qGreen(c) / 255.0);
    out += ' ';
    putNumber(out, qBlue(c) / 255.0);
    out += ' ';
    out += op;
    out += '\n';
}

// A PDF literal string, for the document information.
QByteArray literal(const QString &text)
{
    QByteArray out = "(";
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() > 126)
            ascii = false;
    // Parentheses and backslashes delimit or escape inside a literal string, so each gets a
    // backslash in front.
    if (ascii) {
        for (QChar c : text) {
            const char ch = char(c.unicode());
            if (ch == '(' || ch == ')' || ch == '\\')
                out += '\\';
            out += ch;
        }
    } else {
        // UTF-16BE with its byte order mark
        QByteArray u = "\xFE\xFF";
        for (QChar c : text) {
            u += char(c.unicode() >> 8);
            u += char(c.unicode() & 0xff);
        }
        // Escapes bytes, not characters: half of a UTF-16 unit can equal a delimiter. U+0128 is
        // stored as 01 28, and 28 is the code of an opening parenthesis.
        for (char ch : u) {
            if (ch == '(' || ch == ')' || ch == '\\')
                out += '\\';
            out += ch;
        }
    }
    return out + ")";
}

// Compresses into a buffer of the worst-case size, then cuts it to the length that compress2 wrote
// back into size.
QByteArray deflate(const QByteArray &data, int level)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), level) != Z_OK)
        throw EngineError(QStringLiteral("PDF: cannot compress a stream"));
    out.resize(qsizetype(size));
    return out;
}

// The font file behind a QFont as one sfnt blob, rebuilt from the tables Qt
// reads, so that the PDF embeds exactly the font the layout measured with.
QByteArray sfntOf(const QRawFont &raw)
{
    static const char *const kTags[] = {
        "GDEF", "GPOS", "GSUB", "OS/2", "cmap", "cvt ", "fpgm", "gasp", "glyf",
        "head", "hhea", "hmtx", "kern", "loca", "maxp", "name", "post", "prep"}; // sorted, as the table directory wants
    // Tables the font lacks come back empty and are left out, so the directory below counts only
    // those present.
    std::vector<std::pair<const char *, QByteArray>> tables;
    for (const char *tag : kTags) {
        QByteArray t = raw.fontTable(tag);
        if (!t.isEmpty())
            tables.emplace_back(tag, std::move(t));
    }
    const auto be16 = [](QByteArray &o, unsigned v) {
        o += char((v >> 8) & 0xff);
        o += char(v & 0xff);
    };
    const auto be32 = [](QByteArray &o, quint32 v) {
        o += char((v >> 24) & 0xff);
        o += char((v >> 16) & 0xff);
        o += char((v >> 8) & 0xff);
        o += char(v & 0xff);
    };
    // The header carries values for a binary search over the directory. entry is the largest power
    // of two not above n, as an exponent: 18 tables give entry 4, searchRange 16 * 16 = 256 and a
    // remainder of 288 - 256 = 32.
    const unsigned n = unsigned(tables.size());
    unsigned entry = 0;
    while ((2u << entry) <= n)
        ++entry;
    const unsigned searchRange = (1u << entry) * 16;
    QByteArray out;
    be32(out, 0x00010000);
    be16(out, n);
    be16(out, searchRange);
    be16(out, entry);
    be16(out, n * 16 - searchRange);
    // Table data starts after the 12-byte header and 16 bytes of directory per table, at 300 for
    // 18 tables.
    quint32 offset = 12 + 16 * n;
    for (const auto &[tag, data] : tables) {
        quint32 sum = 0;
        // The checksum adds the table up as big-endian 32-bit words, wrapping on overflow; a last
        // word that is cut short counts as filled with zeros.
        for (qsizetype i = 0; i < data.size(); i += 4) {
            quint32 w = 0;
            for (int k = 0; k < 4; ++k)
                w = (w << 8) | (i + k < data.size() ? quint8(data[i + k]) : 0);
            sum += w;
        }
        out.append(tag, 4);
        be32(out, sum);
        be32(out, offset);
        // The directory states the true length while the offset moves on by the padded one: a
        // table of 5 bytes is listed as 5 and takes up 8.
        be32(out, quint32(data.size()));
        offset += quint32((data.size() + 3) & ~qsizetype(3));
    }
    // Must pad just as the offsets above assume. Testing the whole output's size works because the
    // header and directory are themselves a multiple of 4 long.
    for (const auto &t : tables) {
        out += t.second;
        while (out.size() % 4)
            out += '\0';
    }
    return out;
}

// One embedded font face (family, weight, slant); every size of it shares it.
struct Face {
    // The blob reads these bytes in place, so they must not change or go away while it lives. The
    // destructor releases the blob before this member is destroyed.
    QByteArray data; // the whole font file
    hb_blob_t *blob = nullptr;
    hb_face_t *face = nullptr;
    hb_font_t *font = nullptr;
    unsigned upem = 1000;
    // Marked by shaped() and read by writeFont() to choose the glyphs of the subset; its size is
    // the font's glyph count.
    std::vector<char> used;              // per glyph id
    // The first text seen for a glyph is kept; this becomes the map that lets a reader copy and
    // search text.
    std::map<unsigned, QString> unicode; // glyph id -> the text it stands for
    bool italic = false;

    Face() = default;
    // Copying would release the same HarfBuzz objects twice.
    Face(const Face &) = delete;
    Face &operator=(const Face &) = delete;
    ~Face()
    {
        if (font)
            hb_font_destroy(font);
        if (face)
            hb_face_destroy(face);
        if (blob)
            hb_blob_destroy(blob);
    }
};

// A face at one size. Qt draws text at a whole pixel size of the device
// (600 dpi) and places glyphs in 1/64 pixel steps; the shaper works at the
// same scale so that every glyph lands where Qt would put it.
struct SizedFont {
    // Index into Impl::faces.
    int face = 0;
    // Reserved in setUpFonts() and written only in end(), once the widths needed are known.
    int object = 0;                  // its Type0 font object
    QByteArray resource;             // "F0"
    std::vector<char> used;          // per glyph id, for its widths
    hb_font_t *font = nullptr;       // scale: 1/64 pixel
    double pixels = 0;               // pixel size at 600 dpi
    double points = 0;               // the same in points (Tf operand)
    // References into this table are returned by shaped(); an insert or a clear can invalidate
    // them.
    QHash<QString, QByteArray> runs; // text -> its TJ operand

    // Advance at this size as the shaper rounds it, thousandths of the em.
    double width1000(unsigned gid) const { return hb_font_get_glyph_h_advance(font, gid) * 1000.0 / (pixels * 64); }

    SizedFont() = default;
    SizedFont(const SizedFont &) = delete;
    SizedFont &operator=(const SizedFont &) = delete;
    ~SizedFont()
    {
        if (font)
            hb_font_destroy(font);
    }
};

constexpr double kDeviceDpi = 600.0;

// The paint device Qt lays text out for: 600 dpi, as the layout measures.
const QImage &deviceAt600Dpi()
{
    // Built once, on first use. The resolution is set per metre: 600 / 0.0254 rounds to 23622.
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        const int dpm = int(std::lround(kDeviceDpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

// The font Qt draws a font spec with at 600 dpi.
QRawFont rawFontOf(const FontSpec &spec)
{
    // Laying out a single letter makes Qt resolve the family to a real font at the device's pixel
    // size. Without a glyph run the result is an invalid font, which setUpFonts() rejects.
    QTextLayout layout(QStringLiteral("x"), makeFont(spec), &deviceAt600Dpi());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QRawFont() : runs.first().rawFont();
}

// Derives the six capital letters that prefix a subset's name from the ids of the used glyphs, so
// the same set gives the same tag. It has to be called after the last page, when the set is final.
QByteArray subsetTag(const Face &f)
{
    quint32 h = 2166136261u;
    for (size_t i = 0; i < f.used.size(); ++i)
        if (f.used[i])
            h = (h ^ quint32(i)) * 16777619u;
    QByteArray tag;
    for (int i = 0; i < 6; ++i) {
        tag += char('A' + h % 26);
        h /= 26;
    }
    return tag;
}

} // namespace

struct PdfWriter::Impl {
    QString fileName;
    QSaveFile file;            // when writing a file by name
    // Points into this same object by default, so an Impl must stay where it was created.
    QIODevice *device = &file; // where the bytes go
    bool ownsFile = true;
    bool writeFailed = false;
    QByteArray out; // written up to here but not yet flushed
    // Bytes already handed to the device; together with the length of out it gives the position in
    // the PDF.
    qint64 flushed = 0;
    // Entry 0 stands for the free object that heads the cross-reference table. Real objects thus
    // start at 1, which lets 0 mean "none" elsewhere.
    std::vector<qint64> offsets{0}; // per object number
    int catalog = 0, pagesRoot = 0, resources = 0;
    std::vector<int> pageObjects;
    double pageW = 595, pageH = 842; // points
    QString reportName;

    std::vector<std::unique_ptr<Face>> faces;
    std::vector<std::unique_ptr<SizedFont>> fonts; // per document font
    std::vector<int> pictureObjects;               // per document picture; 0 until written
    // One buffer reused for all texts; begin() creates it.
    hb_buffer_t *shaper = nullptr;
    QByteArray content; // the page being written

    ~Impl()
    {
        if (shaper)
            hb_buffer_destroy(shaper);
    }

    // Sets the flag before throwing, so that a caller can tell a failed write from other errors,
    // such as a font that cannot be embedded, which leave it false.
    [[noreturn]] void fail()
    {
        writeFailed = true;
        if (!ownsFile)
            throw EngineError(QStringLiteral("report %1: cannot write the PDF").arg(reportName));
        throw EngineError(QStringLiteral("report %1: cannot write the PDF file %2").arg(reportName, fileName));
    }
    // Counted from the first byte written here, not asked of the device, because the PDF's offsets
    // are relative to its own start.
    qint64 position() const { return flushed + out.size(); }
    // Holds output back until 256 KiB have gathered, unless always is set. A short write counts as
    // a failure.
    void flush(bool always = false)
    {
        if (out.isEmpty() || (!always && out.size() < (1 << 18)))
            return;
        if (device->write(out) != out.size())
            fail();
        // Must happen before the buffer is cleared: position() has to give the same value before
        // and after a flush.
        flushed += out.size();
        out.clear();
    }
    // Hands out an object number before the object exists, so others can refer to it. Its offset
    // stays 0 until beginObject(), so each reserved number must be written before end() prints the
    // table.
    int reserve()
    {
        offsets.push_back(0);
        return int(offsets.size() - 1);
    }
    // Takes the position before appending anything, since the cross-reference entry must point at
    // the first digit of the object number.
    void beginObject(int n)
    {
        offsets[size_t(n)] = position();
        putInt(out, n);
        out += " 0 obj\n";
    }
    void endObject()
    {
        out += "endobj\n";
        flush();
    }
    // Page contents are many and compress well at a quick level; fonts,
    // pictures and maps are written once and get the default level.
    void stream(int n, const QByteArray &data, const QByteArray &extra = {}, int level = 6)
    {
        const bool compress = level > 0;
        // Compressed before the object is opened, because /Length precedes the data and must count
        // the bytes as stored. The line break before "endstream" is not part of that length.
        const QByteArray body = compress ? deflate(data, level) : data;
        beginObject(n);
        out += "<< /Length ";
        putInt(out, body.size());
        if (compress)
            out += " /Filter /FlateDecode";
        // Goes inside the dictionary as it is, so it must begin with a space and hold complete key
        // and value pairs.
        out += extra;
        out += " >>\nstream\n";
        out += body;
        out += "\nendstream\n";
        endObject();
    }

    void setUpFonts(const Document &doc);
    const QByteArray &shaped(SizedFont &sized, const QString &text);
    int pictureObject(const Document &doc, int index);
    void writePageContent(const Document &doc, const Page &page);
    void writeFont(int face);
};

// Fills fonts in the order of doc.fonts, because a text primitive's font number is used directly
// as an index into it. Sizes of the same resolved family, weight and slant share one Face, so its
// font file is embedded once.
void PdfWriter::Impl::setUpFonts(const Document &doc)
{
    std::map<std::tuple<QString, bool, bool>, int> byKey;
    for (const FontSpec &spec : doc.fonts) {
        const QRawFont raw = rawFontOf(spec);
        if (!raw.isValid())
            throw EngineError(QStringLiteral("report %1: the font %2 cannot be embedded").arg(reportName, spec.family));
        const auto key = std::make_tuple(raw.familyName(), spec.bold, spec.italic);
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            auto f = std::make_unique<Face>();
            f->data = sfntOf(raw);
            // The blob refers to f->data without copying. Moving the unique_ptr into faces below
            // leaves the Face, and so the bytes, at the same address.
            f->blob = hb_blob_create(f->data.constData(), unsigned(f->data.size()), HB_MEMORY_MODE_READONLY, nullptr,
                                     nullptr);
            f->face = hb_face_create(f->blob, 0);
            f->upem = hb_face_get_upem(f->face);
            // HarfBuzz returns an empty face rather than null for data it cannot use, so the glyph
            // count is what shows the failure.
            if (hb_face_get_glyph_count(f->face) == 0)
                throw EngineError(
                    QStringLiteral("report %1: the font %2 cannot be embedded").arg(reportName, spec.family));
            f->font = hb_font_create(f->face);
            // With the scale equal to the units per em, metrics come back in font units, as
            // writeFont() expects.
            hb_font_set_scale(f->font, int(f->upem), int(f->upem));
            f->used.assign(hb_face_get_glyph_count(f->face), 0);
            // Glyph 0, the one shown for missing characters, belongs to every subset.
            f->used[0] = 1;
            f->italic = spec.italic;
            // faces.size() is the index the new face is about to get, so this has to come before
            // the push_back.
            it = byKey.emplace(key, int(faces.size())).first;
            faces.push_back(std::move(f));
        }
        auto sized = std::make_unique<SizedFont>();
        sized->face = it->second;
        sized->object = reserve();
        sized->resource = "F" + QByteArray::number(qsizetype(fonts.size()));
        sized->used.assign(faces[size_t(it->second)]->used.size(), 0);
        sized->pixels = raw.pixelSize();
        // 100 pixels at 600 dpi are 100 * 72 / 600 = 12 points; the scale below is then 100 * 64 =
        // 6400.
        sized->points = sized->pixels * 72.0 / kDeviceDpi;
        sized->font = hb_font_create_sub_font(faces[size_t(it->second)]->font);
        const int scale = int(std::lround(sized->pixels * 64));
        hb_font_set_scale(sized->font, scale, scale);
        fonts.push_back(std::move(sized));
    }
}

// Shaped texts kept per font and size.
constexpr qsizetype kShapedRunsKept = 2048;

// The glyphs of a text as a TJ operand: glyph ids in hex, with adjustments
// wherever the shaped position (kerning, 1/64 pixel steps) differs from the
// font's own advance.
const QByteArray &PdfWriter::Impl::shaped(SizedFont &sized, const QString &text)
{
    // A hit can skip the bookkeeping below: the first shaping already marked the glyphs and their
    // text, and clearing the cache does not undo those marks.
    auto cached = sized.runs.constFind(text);
    if (cached != sized.runs.constEnd())
        return *cached;
    // Bounded: most figures occur once, while the texts that repeat (labels,
    // dates, names) are shaped again at little cost after a clear.
    if (sized.runs.size() >= kShapedRunsKept)
        sized.runs.clear();
    Face &f = *faces[size_t(sized.face)];

    hb_buffer_clear_contents(shaper);
    // Clusters reported by the shaper are indexes into the UTF-16 text, which lets the loop below
    // cut out the characters behind each glyph.
    hb_buffer_add_utf16(shaper, reinterpret_cast<const uint16_t *>(text.utf16()), int(text.size()), 0,
                        int(text.size()));
    hb_buffer_guess_segment_properties(shaper);
    hb_shape(sized.font, shaper, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(shaper, &n);
    const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(shaper, &n);

    // 1/64 pixel -> thousandths of the em
    const double toEm = 1000.0 / (sized.pixels * 64);
    QByteArray op = "[<";
    // Closes the hex string, writes a number and opens the next string. TJ subtracts the number
    // from the position, so a positive one moves left. Amounts under 0.0005 would print as 0 and
    // are left out.
    const auto adjust = [&](double a) {
        if (std::fabs(a) < 0.0005)
            return;
        op += '>';
        putNumber(op, a);
        op += '<';
    };
    for (unsigned i = 0; i < n; ++i) {
        // After shaping, codepoint holds a glyph id and no longer a character.
        const unsigned gid = info[i].codepoint;
        if (gid < f.used.size())
            f.used[gid] = sized.used[gid] = 1;
        // A glyph stands for the text up to the next glyph's cluster. For an "fi" ligature at 0
        // followed by cluster 2, that is both letters. When glyphs share a cluster, the first ones
        // see an empty range and only the last gets the text.
        const unsigned end = i + 1 < n ? info[i + 1].cluster : unsigned(text.size());
        if (end > info[i].cluster && !f.unicode.count(gid))
            f.unicode.emplace(gid, text.mid(info[i].cluster, end - info[i].cluster));
        const double xOff = pos[i].x_offset * toEm;
        adjust(-xOff);
        putHex4(op, gid);
        // The viewer advances by the width in the font's /W array, so only the difference is
        // written: width 600 and shaped advance 580 give 20. Adding xOff takes back the shift made
        // before the glyph.
        adjust(sized.width1000(gid) - pos[i].x_advance * toEm + xOff);
    }
    op += ">]";
    // An adjustment at either end, or two in a row, leaves an empty string behind: "[<0041>20<>]"
    // becomes "[<0041>20]".
    op.replace("<>", "");
    return *sized.runs.insert(text, op);
}

// Writes a picture at its first use and returns its object number; later uses return the same
// number. An index outside the document gives 0, and the caller then draws nothing.
int PdfWriter::Impl::pictureObject(const Document &doc, int index)
{
    if (index < 0 || size_t(index) >= doc.pictures.size())
        return 0;
    if (pictureObjects.size() < doc.pictures.size())
        pictureObjects.resize(doc.pictures.size(), 0);
    // A reference into the vector, so the new number is remembered by assigning it; the vector
    // must not be resized before that.
    int &obj = pictureObjects[size_t(index)];
    if (obj)
        return obj;
    const QImage &src = doc.pictures[size_t(index)];
    const QImage rgb = src.convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    pixels.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
    // Copied row by row because QImage pads rows to 4 bytes while PDF wants them packed: a row 5
    // pixels wide has 15 bytes of data in 16.
    for (int y = 0; y < rgb.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
    int mask = 0;
    // PDF keeps transparency apart from colour, as a grey image of its own that the colour image
    // names as its /SMask.
    if (src.hasAlphaChannel()) {
        const QImage alpha = src.convertToFormat(QImage::Format_Alpha8);
        QByteArray a;
        for (int y = 0; y < alpha.height(); ++y)
            a.append(reinterpret_cast<const char *>(alpha.constScanLine(y)), alpha.width());
        mask = reserve();
        QByteArray extra = " /Type /XObject /Subtype /Image /Width " + QByteArray::number(alpha.width()) + " /Height " +
                           QByteArray::number(alpha.height()) + " /ColorSpace /DeviceGray /BitsPerComponent 8";
        stream(mask, a, extra);
    }
    obj = reserve();
    QByteArray extra = " /Type /XObject /Subtype /Image /Width " + QByteArray::number(rgb.width()) + " /Height " +
                       QByteArray::number(rgb.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
    if (mask)
        extra += " /SMask " + QByteArray::number(mask) + " 0 R";
    stream(obj, pixels, extra);
    return obj;
}

// One page's drawing operators. Coordinates: millimetres from the top-left
// corner become points from the bottom-left corner; text positions are kept
// to a thousandth of a point.
void PdfWriter::Impl::writePageContent(const Document &doc, const Page &page)
{
    // Collected apart from out, so that pictures met on the way can be written as whole objects
    // before the page's own stream begins.
    QByteArray &c = content;
    c.clear();
    bool inText = false;
    // These start at the state PDF gives each page: black and a line width of 1. Only changes are
    // written. No font is set at the start, hence -1, which forces a Tf for the first text.
    int font = -1;
    long long tx = 0, ty = 0; // text line start, thousandths of a point
    QRgb fill = 0xff000000, stroke = 0xff000000;
    double lineWidth = 1;
    // Paths and pictures may not be drawn inside a text object, so the other kinds call this
    // first. Font and colours outlast ET and need not be set again.
    const auto endText = [&] {
        if (inText)
            c += "ET\n";
        inText = false;
    };
    // Compares without alpha, because putColor() does not write it.
    const auto setFill = [&](QRgb col) {
        if ((col & 0xffffff) == (fill & 0xffffff))
            return;
        fill = col;
        putColor(c, col, "rg");
    };
    const auto setStroke = [&](QRgb col, double width) {
        if ((col & 0xffffff) != (stroke & 0xffffff)) {
            stroke = col;
            putColor(c, col, "RG");
        }
        if (width != lineWidth) {
            lineWidth = width;
            putNumber(c, width);
            c += " w\n";
        }
    };
    const auto X = [](double mm) { return mm * kPtPerMm; };
    // PDF measures upwards from the bottom edge, so a larger distance from the top gives a smaller
    // y.
    const auto Y = [this](double mm) { return pageH - mm * kPtPerMm; };

    for (const Primitive &p : page.items) {
        switch (p.kind) {
        case Primitive::Text: {
            if (p.text.isEmpty() || size_t(p.font) >= fonts.size())
                break;
            SizedFont &sized = *fonts[p.font];
            if (!inText) {
                c += "BT\n";
                inText = true;
                // BT puts the line start back at the origin, so the remembered position must
                // follow.
                tx = ty = 0;
            }
            if (p.font != font) {
                font = p.font;
                c += '/';
                c += sized.resource;
                c += ' ';
                putNumber(c, sized.points);
                c += " Tf\n";
            }
            setFill(p.color);
            // Td moves relative to the previous start. Rounding the absolute positions first keeps
            // errors from adding up: x of 10 mm and 20 mm are 28346 and 56693, so the second move
            // is 28.347 and lands exactly on 56.693.
            const long long nx = std::llround(X(p.x) * 1000), ny = std::llround(Y(p.y) * 1000);
            putNumber(c, double(nx - tx) / 1000);
            c += ' ';
            putNumber(c, double(ny - ty) / 1000);
            c += " Td";
            tx = nx;
            ty = ny;
            c += shaped(sized, p.text);
            c += "TJ\n";
            break;
        }
        // A height of 0 means a horizontal line; any other height gives a vertical one, whose
        // width is not used. A stroke is centred on its path, so the path is moved by half the pen
        // to put the top or left edge of the line on the given coordinate.
        case Primitive::Line: {
            endText();
            // The pen is in points already, unlike the coordinates, and never gets thinner than
            // 0.1.
            const double w = std::max(p.pen, 0.1);
            setStroke(p.color, w);
            const double half = w / 2;
            if (p.h == 0) {
                const double y = Y(p.y) - half;
                putNumber(c, X(p.x));
                c += ' ';
                putNumber(c, y);
                c += " m ";
                putNumber(c, X(p.x + p.w));
                c += ' ';
                putNumber(c, y);
                c += " l S\n";
            } else {
                const double x = X(p.x) + half;
                putNumber(c, x);
                c += ' ';
                putNumber(c, Y(p.y));
                c += " m ";
                putNumber(c, x);
                c += ' ';
                putNumber(c, Y(p.y + p.h));
                c += " l S\n";
            }
            break;
        }
        case Primitive::Rect: {
            endText();
            // y is the bottom edge, since "re" takes the lower left corner and a height going up.
            const double x = X(p.x), y = Y(p.y + p.h), w = p.w * kPtPerMm, h = p.h * kPtPerMm;
            // Alpha 0 means no fill; any other value paints fully opaque. The fill comes first so
            // that the outline lies on top.
            if (qAlpha(p.fill) != 0) {
                setFill(p.fill);
                putNumber(c, x);
                c += ' ';
                putNumber(c, y);
                c += ' ';
                putNumber(c, w);
                c += ' ';
                putNumber(c, h);
                c += " re f\n";
            }
            if (p.outline) {
                const double pw = std::max(p.pen, 0.1);
                setStroke(p.color, pw);
                // Pulls the path in by half the pen so that the outline stays within the
                // rectangle: at a width of 100 and a pen of 2 the path runs from 1 to 99 and the
                // ink from 0 to 100.
                const double half = pw / 2;
                putNumber(c, x + half);
                c += ' ';
                putNumber(c, y + half);
                c += ' ';
                putNumber(c, w - pw);
                c += ' ';
                putNumber(c, h - pw);
                c += " re S\n";
            }
            break;
        }
        case Primitive::Picture: {
            const int obj = pictureObject(doc, p.picture);
            if (!obj)
                break;
            endText();
            // An image fills the unit square, which "cm" stretches to the size wanted and moves to
            // its lower left corner. The q and Q around it keep that matrix from affecting what
            // follows.
            c += "q ";
            putNumber(c, p.w * kPtPerMm);
            c += " 0 0 ";
            putNumber(c, p.h * kPtPerMm);
            c += ' ';
            putNumber(c, X(p.x));
            c += ' ';
            putNumber(c, Y(p.y + p.h));
            // The name is built from the picture's index and must match the one end() lists in the
            // resources.
            c += " cm /Im" + QByteArray::number(p.picture) + " Do Q\n";
            break;
        }
        case Primitive::Check: {
            endText();
            setStroke(0xff000000, 0.5);
            // The box is a square of the shorter side, set against the top left corner of the
            // area.
            const double s = std::min(p.w, p.h) * kPtPerMm;
            const double x = X(p.x), y = Y(p.y) - s;
            putNumber(c, x);
            c += ' ';
            putNumber(c, y);
            c += ' ';
            putNumber(c, s);
            c += ' ';
            putNumber(c, s);
            c += " re S\n";
            if (p.checked) {
                setStroke(0xff000000, 0.9);
                // The mark is two diagonals held back by a fifth of the side: in a box of 10 they
                // run between 2 and 8.
                const double i = s * 0.2;
                putNumber(c, x + i);
                c += ' ';
                putNumber(c, y + s - i);
                c += " m ";
                putNumber(c, x + s - i);
                c += ' ';
                putNumber(c, y + i);
                c += " l S\n";
                putNumber(c, x + s - i);
                c += ' ';
                putNumber(c, y + s - i);
                c += " m ";
                putNumber(c, x + i);
                c += ' ';
                putNumber(c, y + i);
                c += " l S\n";
            }
            break;
        }
        }
    }
    // Closes a text object still open when the page's last item was text.
    endText();
}

// One font file, descriptor and Unicode map per face; one font (with its
// own widths) per size of it.
void PdfWriter::Impl::writeFont(int faceIndex)
{
    Face &f = *faces[size_t(faceIndex)];
    // The subset keeps the glyph ids, so the page contents need no remapping.
    hb_subset_input_t *input = hb_subset_input_create_or_fail();
    if (!input)
        throw EngineError(QStringLiteral("PDF: out of memory"));
    // Only glyphs that some page used go into the subset, which is why this runs after the last
    // page.
    hb_set_t *glyphs = hb_subset_input_glyph_set(input);
    for (size_t g = 0; g < f.used.size(); ++g)
        if (f.used[g])
            hb_set_add(glyphs, hb_codepoint_t(g));
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    // These tables serve shaping, which is finished: the positions are already in the page
    // contents.
    hb_set_t *drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char *t : {"GSUB", "GPOS", "GDEF", "kern", "gasp"})
        hb_set_add(drop, hb_tag_from_string(t, 4));
    hb_face_t *sub = hb_subset_or_fail(f.face, input);
    hb_subset_input_destroy(input);
    if (!sub)
        throw EngineError(QStringLiteral("PDF: a font subset could not be made"));
    hb_blob_t *blob = hb_face_reference_blob(sub);
    unsigned len = 0;
    const char *bytes = hb_blob_get_data(blob, &len);
    // Copies the bytes, so that the blob and the subset face can be released right after.
    const QByteArray fontFile(bytes, qsizetype(len));
    hb_blob_destroy(blob);
    hb_face_destroy(sub);

    char psName[128] = {0};
    // Holds the size of the buffer going in and the length of the name coming out; 0 means the
    // font has no such name.
    unsigned psLen = sizeof psName;
    hb_ot_name_get_utf8(f.face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &psLen, psName);
    // Spaces are removed because one would end a PDF name.
    QByteArray name = subsetTag(f) + "+" + QByteArray(psName).replace(' ', "");
    if (psLen == 0)
        name = subsetTag(f) + "+Font";

    // Font units to thousandths of the em: 1536 at 2048 units per em is 750.
    const auto units = [&](hb_position_t v) { return v * 1000.0 / f.upem; };
    hb_position_t ascender = 0, descender = 0, capHeight = 0;
    hb_ot_metrics_get_position_with_fallback(f.font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascender);
    hb_ot_metrics_get_position_with_fallback(f.font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descender);
    hb_ot_metrics_get_position_with_fallback(f.font, HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight);
    hb_blob_t *head = hb_face_reference_table(f.face, HB_TAG('h', 'e', 'a', 'd'));
    unsigned headLen = 0;
    const auto *h = reinterpret_cast<const unsigned char *>(hb_blob_get_data(head, &headLen));
    // Reads a signed big-endian 16-bit value, or 0 where the table is too short. The four offsets
    // used below are the font's bounding box; they must be read before the blob is released.
    const auto s16 = [&](unsigned at) {
        return headLen >= at + 2 ? qint16(quint16(h[at] << 8 | h[at + 1])) : qint16(0);
    };
    const qint16 bbox[4] = {s16(36), s16(38), s16(40), s16(42)};
    hb_blob_destroy(head);

    // Reserved together, so that the descriptor can name the font file and the fonts below can
    // name all they need.
    const int descriptor = reserve(), file = reserve(), toUnicode = reserve();

    // /Length1 is the font's size before compression, next to the compressed /Length that stream()
    // writes.
    stream(file, fontFile, " /Length1 " + QByteArray::number(fontFile.size()));

    QByteArray d;
    d += "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + (f.italic ? "96" : "32") + " /FontBBox [";
    for (int i = 0; i < 4; ++i) {
        putNumber(d, units(bbox[i]));
        d += i < 3 ? " " : "]";
    }
    d += " /ItalicAngle ";
    d += f.italic ? "-12" : "0";
    d += " /Ascent ";
    putNumber(d, units(ascender));
    d += " /Descent ";
    putNumber(d, units(descender));
    d += " /CapHeight ";
    putNumber(d, units(capHeight));
    d += " /StemV 80 /FontFile2 " + QByteArray::number(file) + " 0 R >>\n";
    beginObject(descriptor);
    out += d;
    endObject();

    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<unsigned, QString>> map(f.unicode.begin(), f.unicode.end());
    // A bfchar block may hold at most 100 entries, so 250 glyphs make blocks of 100, 100 and 50.
    for (size_t i = 0; i < map.size(); i += 100) {
        const size_t n = std::min<size_t>(100, map.size() - i);
        cmap += QByteArray::number(qsizetype(n)) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            cmap += '<';
            putHex4(cmap, map[k].first);
            cmap += "> <";
            // A glyph may stand for several characters: an "fi" ligature is written as <00660069>.
            for (QChar ch : map[k].second)
                putHex4(cmap, ch.unicode());
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    stream(toUnicode, cmap);

    for (const auto &sized : fonts) {
        if (sized->face != faceIndex)
            continue;
        // Lists widths by runs of neighbouring used glyphs, each run led by its first id: glyphs
        // 3, 4 and 7 give "[3 [w3 w4 ] 7 [w7 ] ]". The widths must come from width1000(), against
        // which shaped() worked out its adjustments.
        QByteArray w = "[";
        for (size_t g = 0; g < sized->used.size();) {
            if (!sized->used[g]) {
                ++g;
                continue;
            }
            putInt(w, qint64(g));
            w += " [";
            for (; g < sized->used.size() && sized->used[g]; ++g) {
                putNumber(w, sized->width1000(unsigned(g)));
                w += ' ';
            }
            w += "] ";
        }
        w += "]";
        const int cidFont = reserve();
        beginObject(cidFont);
        out += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
               " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
               QByteArray::number(descriptor) + " 0 R /CIDToGIDMap /Identity /W " + w + " >>\n";
        endObject();
        // Fills the number reserved in setUpFonts(). With Identity-H and an identity glyph map,
        // the four hex digits in the page contents are the glyph ids themselves.
        beginObject(sized->object);
        out += "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [" +
               QByteArray::number(cidFont) + " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>\n";
        endObject();
    }
}

// Only remembers the name; the file is opened in begin(), so errors appear there.
PdfWriter::PdfWriter(QString fileName) : d(std::make_unique<Impl>())
{
    d->fileName = std::move(fileName);
}

// The device is borrowed: it must be open for writing at begin() and stay alive through end(), and
// it is not closed here.
PdfWriter::PdfWriter(QIODevice &device) : d(std::make_unique<Impl>())
{
    d->device = &device;
    d->ownsFile = false;
}

PdfWriter::~PdfWriter() = default; // an unfinished file is discarded

bool PdfWriter::writeFailed() const
{
    return d->writeFailed;
}

int PdfWriter::pageCount() const
{
    return int(d->pageObjects.size());
}

// Must come first and only once per writer, as it sets up the numbers, the shaper and the fonts
// that page() and end() rely on.
void PdfWriter::begin(const Document &doc)
{
    d->reportName = doc.reportName;
    // QSaveFile collects the output in a temporary file, so a file already there under this name
    // stays untouched until end() commits.
    if (d->ownsFile) {
        d->file.setFileName(d->fileName);
        if (d->fileName.isEmpty() || !d->file.open(QIODevice::WriteOnly))
            d->fail();
    } else if (!d->device->isWritable()) {
        d->fail();
    }
    const bool landscape = doc.orientation == Orientation::Landscape;
    // Paper sizes are matched upright and turned back afterwards: 297 x 210 mm is looked up as 210
    // x 297, found as A4 with 595 x 842 points, and transposed to 842 x 595.
    const QSizeF paper = landscape ? QSizeF(doc.pageHeight, doc.pageWidth) : QSizeF(doc.pageWidth, doc.pageHeight);
    QSizeF points = QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch).sizePoints();
    if (landscape)
        points.transpose();
    d->pageW = points.width();
    d->pageH = points.height();
    // The bytes above 127 in the second line tell programs that the file holds binary data.
    d->out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    d->catalog = d->reserve();
    d->pagesRoot = d->reserve();
    d->resources = d->reserve();
    d->shaper = hb_buffer_create();
    d->setUpFonts(doc);
}

void PdfWriter::page(const Document &doc, Page &&page)
{
    // May write picture objects to the output, so no object can be open at this point.
    d->writePageContent(doc, page);
    const int contents = d->reserve();
    d->stream(contents, d->content, {}, 3);
    const int obj = d->reserve();
    d->beginObject(obj);
    d->out += "<< /Type /Page /Parent " + QByteArray::number(d->pagesRoot) + " 0 R /MediaBox [0 0 ";
    putNumber(d->out, d->pageW);
    d->out += ' ';
    putNumber(d->out, d->pageH);
    d->out += "] /Resources " + QByteArray::number(d->resources) + " 0 R /Contents " + QByteArray::number(contents) +
              " 0 R >>\n";
    d->endObject();
    // The order of this list is the order of the pages in the finished PDF.
    d->pageObjects.push_back(obj);
}

void PdfWriter::end(const Document &doc)
{
    Impl &m = *d;
    // Comes after all pages, when the used glyphs and their texts are complete; it also writes the
    // font objects that the resources name.
    for (size_t i = 0; i < m.faces.size(); ++i)
        m.writeFont(int(i));

    // One resource dictionary serves every page. It waits until now because pictures get their
    // numbers only as pages use them.
    m.beginObject(m.resources);
    m.out += "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font <<";
    for (auto &f : m.fonts)
        m.out += " /" + f->resource + ' ' + QByteArray::number(f->object) + " 0 R";
    m.out += " >> /XObject <<";
    // Pictures that no page drew still have the number 0 and were not written, so they are not
    // listed.
    for (size_t i = 0; i < m.pictureObjects.size(); ++i)
        if (m.pictureObjects[i])
            m.out += " /Im" + QByteArray::number(qsizetype(i)) + ' ' + QByteArray::number(m.pictureObjects[i]) + " 0 R";
    m.out += " >> >>\n";
    m.endObject();

    m.beginObject(m.pagesRoot);
    m.out += "<< /Type /Pages /Count " + QByteArray::number(qsizetype(m.pageObjects.size())) + " /Kids [";
    for (int p : m.pageObjects)
        m.out += QByteArray::number(p) + " 0 R ";
    m.out += "] >>\n";
    m.endObject();

    const int info = m.reserve();
    m.beginObject(info);
    // Falls back to the current time when the document carries no valid print time.
    const QDateTime at = doc.printedAt.isValid() ? doc.printedAt : QDateTime::currentDateTime();
    m.out += "<< /Title " + literal(doc.title.isEmpty() ? doc.reportName : doc.title) +
             " /Creator (DED063) /Producer (DED063) /CreationDate (D:" +
             at.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + ") >>\n";
    m.endObject();

    m.beginObject(m.catalog);
    m.out += "<< /Type /Catalog /Pages " + QByteArray::number(m.pagesRoot) + " 0 R >>\n";
    m.endObject();

    // Taken before the table is appended, because startxref must point at the word "xref". From
    // here on no object may be added.
    const qint64 xref = m.position();
    m.out += "xref\n0 " + QByteArray::number(qsizetype(m.offsets.size())) + "\n0000000000 65535 f \n";
    char line[24];
    for (size_t i = 1; i < m.offsets.size(); ++i) {
        // Each entry must be exactly 20 bytes, line end included, because readers compute an
        // entry's place from its number: offset 1234 becomes "0000001234 00000 n " and a line
        // feed.
        std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(m.offsets[i]));
        m.out.append(line, 20);
    }
    m.out += "trailer\n<< /Size " + QByteArray::number(qsizetype(m.offsets.size())) + " /Root " +
             QByteArray::number(m.catalog) + " 0 R /Info " + QByteArray::number(info) + " 0 R >>\nstartxref\n" +
             QByteArray::number(xref) + "\n%%EOF\n";
    // The last bytes are usually fewer than the buffer limit, so the flush is forced; it has to
    // come before the commit.
    m.flush(true);
    if (m.ownsFile) {
        // A press cancelled while the file was finished keeps the earlier file.
        progressCheckpoint();
        // Puts the finished file in place of the target; until this succeeds, the target keeps its
        // former contents.
        if (!m.file.commit())
            m.fail();
    }
}

} // namespace ded::engine
