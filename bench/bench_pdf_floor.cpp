// bench_pdf_floor: the same pages of primitives (short text runs with
// accents, lines, filled rectangles, a logo) written to PDF by four writers,
// in one run, so that the figures compare:
//   qpdfwriter  QPainter into QPdfWriter (the engine's former PDF device)
//   cairo       cairo's PDF surface, text shaped with HarfBuzz
//   libharu     libharu with the TrueType font embedded, UTF-8 text
//   engine      the engine's own PDF writer (PdfWriter.h)
// Each writer gets the pages already laid out, so only the writing is timed.
//
//     bench_pdf_floor [--pages N] [--repeat N] [--keep DIR]
#include "engine/Devices.h"
#include "engine/PdfWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fontconfig/fontconfig.h>
#include <functional>
#include <hb-ft.h>
#include <hb.h>
#include <hpdf.h>
#include <string>
#include <unordered_map>
#include <vector>

using namespace ded::engine;

namespace {

// Pages like the slaughter map's: a header with a logo and a bold title, a
// grey band, 50 lines of 9 short runs, a rule every 10 lines, a page number.
Document makeDocument(int pages)
{
    Document doc;
    doc.reportName = QStringLiteral("floor");
    doc.printedAt = QDateTime(QDate(2026, 11, 30), QTime(10, 0));
    FontSpec regular;
    regular.size = 7;
    FontSpec bold = regular;
    bold.bold = true;
    FontSpec title = bold;
    title.size = 12;
    // Text primitives store an index into this list, so the order is part of the layout below: 0
    // for body text, 1 for bold, 2 for the title.
    doc.fonts = {regular, bold, title};
    QImage logo(120, 48, QImage::Format_RGB32);
    // A gradient gives the writers varied pixels to compress. Neither channel overflows: red ends
    // at 119 * 2 = 238 and green at 47 * 5 = 235.
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x)
            logo.setPixel(x, y, qRgb(x * 2, y * 5, 128));
    doc.pictures.push_back(logo);
    const char *const words[] = {"Município",  "São João", "Bovinos", "Fêmea",   "Ração",
                                 "Condenação", "Macho",    "Açougue", "Inspeção"};
    // Positions are in millimetres from the top left of the sheet. The cairo and libharu writers
    // take y as the baseline of the text, not its top edge.
    auto text = [](double x, double y, int font, const QString &s) {
        Primitive p;
        p.kind = Primitive::Text;
        p.font = static_cast<unsigned char>(font);
        p.x = x;
        p.y = y;
        p.text = s;
        return p;
    };
    for (int n = 1; n <= pages; ++n) {
        Page page;
        page.number = n;
        Primitive pic;
        pic.kind = Primitive::Picture;
        pic.x = 8;
        pic.y = 8;
        pic.w = 30;
        pic.h = 12;
        pic.picture = 0;
        page.items.push_back(pic);
        page.items.push_back(text(120, 14, 2, QStringLiteral("Mapa de Abate - Inspeção")));
        Primitive band;
        band.kind = Primitive::Rect;
        band.x = 6.35;
        band.y = 30;
        band.w = 197;
        band.h = 5;
        band.fill = qRgb(192, 192, 192);
        page.items.push_back(band);
        // The day runs from 1 to 30, the length of November: page 29 gives 30 and page 30 wraps to
        // 1.
        page.items.push_back(text(8, 33.5, 1, QStringLiteral("Data: %1/11/2026").arg(n % 30 + 1)));
        for (int r = 0; r < 50; ++r) {
            // Rows step by 4.5 mm from 40 down to 260.5 mm, which leaves the page number at 290 mm
            // clear.
            const double y = 40 + r * 4.5;
            // Unique over the whole document, since r stays below 50: page 1 has 50 to 99 and page
            // 2 starts at 100. The changing numbers make many distinct strings, while the words
            // and small remainders repeat.
            const int seq = n * 50 + r;
            page.items.push_back(text(8, y, 0, QString::number(seq)));
            // The offsets 0, 3 and 5 give the three word columns of a row different words. For seq
            // 50 the indexes are 5, 8 and 1: Condenação, Inspeção, São João.
            page.items.push_back(text(20, y, 0, QString::fromUtf8(words[seq % 9])));
            page.items.push_back(text(45, y, 0, QString::fromUtf8(words[(seq + 3) % 9])));
            page.items.push_back(text(70, y, 0, QStringLiteral("%1").arg(seq % 97)));
            // The second number is padded to three digits, so seq 50 gives "50,050" here and
            // "1.050,500" in the next column.
            page.items.push_back(
                text(85, y, 0, QStringLiteral("%1,%2").arg(seq % 1000).arg(seq % 1000, 3, 10, QChar('0'))));
            page.items.push_back(text(110, y, 0, QStringLiteral("1.%1,500").arg(seq % 1000, 3, 10, QChar('0'))));
            page.items.push_back(text(135, y, 0, QStringLiteral("GTA %1").arg(seq * 7 % 100000)));
            page.items.push_back(text(160, y, 0, QString::fromUtf8(words[(seq + 5) % 9])));
            page.items.push_back(text(185, y, 1, QString::number(seq % 13)));
            if (r % 10 == 9) {
                Primitive l;
                l.kind = Primitive::Line;
                l.x = 6.35;
                l.y = y + 1;
                l.w = 197;
                l.pen = 0.75;
                page.items.push_back(l);
            }
        }
        page.items.push_back(text(190, 290, 1, QString::number(n)));
        doc.pages.push_back(std::move(page));
    }
    return doc;
}

double cpuSeconds()
{
    timespec ts{};
    // This clock adds up the CPU time of all threads of the process, so work a library does on
    // other threads counts too. Only the difference of two readings is of use.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Wall and CPU seconds of one call (CPU time is what a busy shared machine
// distorts least).
std::pair<double, double> timed(const std::function<void()> &fn)
{
    QElapsedTimer t;
    const double cpu0 = cpuSeconds();
    t.start();
    fn();
    // Values in a braced list are evaluated from left to right, so the wall time is read first and
    // the CPU interval encloses the wall interval.
    return {double(t.nsecsElapsed()) / 1e9, cpuSeconds() - cpu0};
}

// Points per millimetre. An A4 width of 210 mm gives 595.3 points, which the cairo and libharu
// pages take as 595 by 842.
constexpr double kPt = 72.0 / 25.4;

void writeQt(const Document &doc, const QString &file)
{
    QPdfWriter writer(file);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // With no margins the painter's origin is the corner of the sheet, as the millimetre positions
    // expect.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        // QPdfWriter starts with a first page already open, so a new one is asked for only from
        // the second on.
        if (i)
            writer.newPage();
        // The scale is device dots per millimetre, about 23.6, and must agree with the resolution
        // of 600 set above. The painter is destroyed before the writer, which ends the PDF inside
        // the timed call.
        drawPage(painter, doc, doc.pages[i], 600 / 25.4);
    }
}

void writeEngine(const Document &doc, const QString &file)
{
    PdfWriter w(file);
    w.begin(doc);
    // The writer is handed a page of its own to consume, so each one is copied: the document is
    // shared by all writers and repetitions and must stay whole. The copy is part of the engine's
    // measured time.
    for (const Page &p : doc.pages)
        w.page(doc, Page(p));
    w.end(doc);
}

// Asks fontconfig for the file that best fits the family and weight, because cairo's FreeType
// faces and libharu are loaded from a file. Size plays no part, so the bold and title fonts
// resolve alike. The result is empty when nothing matches.
std::string fontFile(const FontSpec &f)
{
    FcPattern *pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8 *>(f.family.toUtf8().constData()));
    FcPatternAddInteger(pat, FC_WEIGHT, f.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // Both substitutions have to come before FcFontMatch: they apply the configured aliases and
    // fill in the properties the pattern leaves open.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult r;
    FcPattern *match = FcFontMatch(nullptr, pat, &r);
    // The path points into the matched pattern, so it is copied to a string before that pattern is
    // destroyed.
    FcChar8 *path = nullptr;
    std::string out;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        out = reinterpret_cast<char *>(path);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return out;
}

// Glyphs of a run shaped once with HarfBuzz (the same work the engine does).
struct Shaped {
    // Both vectors run in parallel, one entry per glyph. Since advances do not depend on the font
    // size, a cached run can be placed at any size.
    std::vector<unsigned> glyphs;
    std::vector<double> advances; // em fraction
};

// Shapes each distinct string once per font, then places its glyphs by hand. Cairo's PDF surface
// works in points with y growing downwards, so millimetres only need the factor kPt and no flip.
void writeCairo(const Document &doc, const QString &file)
{
    FT_Library ft;
    FT_Init_FreeType(&ft);
    cairo_surface_t *surface = cairo_pdf_surface_create(file.toLocal8Bit().constData(), 595, 842);
    cairo_t *cr = cairo_create(surface);
    // One entry per font of the document, in the same order, so that p.font indexes it directly.
    // The cache is keyed by the UTF-16 text and lives for one call, so every repetition pays for
    // shaping again.
    struct FontData {
        FT_Face face;
        cairo_font_face_t *cairoFace;
        hb_font_t *hb;
        unsigned upem;
        std::unordered_map<std::u16string, Shaped> cache;
    };
    std::vector<FontData> fonts;
    for (const FontSpec &f : doc.fonts) {
        FontData d;
        FT_New_Face(ft, fontFile(f).c_str(), 0, &d.face);
        d.cairoFace = cairo_ft_font_face_create_for_ft_face(d.face, 0);
        d.hb = hb_ft_font_create_referenced(d.face);
        d.upem = d.face->units_per_EM;
        // With the scale set to the units per em, HarfBuzz returns advances in font units, and
        // dividing by upem gives the em fraction.
        hb_font_set_scale(d.hb, int(d.upem), int(d.upem));
        fonts.push_back(std::move(d));
    }
    cairo_surface_t *logo = nullptr;
    // This format has the memory layout of CAIRO_FORMAT_ARGB32. The cairo surface borrows the
    // pixels without copying them, so img must outlive logo.
    QImage img = doc.pictures[0].convertToFormat(QImage::Format_ARGB32_Premultiplied);
    logo = cairo_image_surface_create_for_data(img.bits(), CAIRO_FORMAT_ARGB32, img.width(), img.height(),
                                               int(img.bytesPerLine()));
    hb_buffer_t *buf = hb_buffer_create();
    std::vector<cairo_glyph_t> glyphs;
    for (const Page &page : doc.pages) {
        int cur = -1;
        for (const Primitive &p : page.items) {
            switch (p.kind) {
            case Primitive::Text: {
                FontData &fd = fonts[p.font];
                if (p.font != cur) {
                    cairo_set_font_face(cr, fd.cairoFace);
                    cairo_set_font_size(cr, doc.fonts[p.font].size);
                    cur = p.font;
                }
                std::u16string key(reinterpret_cast<const char16_t *>(p.text.utf16()), size_t(p.text.size()));
                auto it = fd.cache.find(key);
                if (it == fd.cache.end()) {
                    hb_buffer_clear_contents(buf);
                    hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t *>(p.text.utf16()), int(p.text.size()), 0,
                                        -1);
                    // Sets direction, script and language from the text itself; hb_shape needs the
                    // direction to be set.
                    hb_buffer_guess_segment_properties(buf);
                    hb_shape(fd.hb, buf, nullptr, 0);
                    unsigned n;
                    auto *info = hb_buffer_get_glyph_infos(buf, &n);
                    auto *pos = hb_buffer_get_glyph_positions(buf, &n);
                    Shaped s;
                    for (unsigned i = 0; i < n; ++i) {
                        // After shaping, codepoint holds a glyph index of the font and no longer a
                        // character.
                        s.glyphs.push_back(info[i].codepoint);
                        // For example, an advance of 1138 in a font of 2048 units per em is stored
                        // as 0.556, which moves the pen 3.89 points at size 7.
                        s.advances.push_back(double(pos[i].x_advance) / fd.upem);
                    }
                    it = fd.cache.emplace(std::move(key), std::move(s)).first;
                }
                glyphs.clear();
                double x = p.x * kPt;
                const double size = doc.fonts[p.font].size;
                for (size_t i = 0; i < it->second.glyphs.size(); ++i) {
                    glyphs.push_back({it->second.glyphs[i], x, p.y * kPt});
                    x += it->second.advances[i] * size;
                }
                // Black is set for each run because a filled rectangle leaves its own colour as
                // the source.
                cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
                break;
            }
            // No colour is set here, so the rule takes the current source. In these pages it
            // follows a text run, which leaves black.
            case Primitive::Line:
                cairo_set_line_width(cr, p.pen);
                cairo_move_to(cr, p.x * kPt, p.y * kPt);
                cairo_line_to(cr, (p.x + p.w) * kPt, (p.y + p.h) * kPt);
                cairo_stroke(cr);
                break;
            case Primitive::Rect:
                cairo_set_source_rgb(cr, qRed(p.fill) / 255.0, qGreen(p.fill) / 255.0, qBlue(p.fill) / 255.0);
                cairo_rectangle(cr, p.x * kPt, p.y * kPt, p.w * kPt, p.h * kPt);
                cairo_fill(cr);
                break;
            case Primitive::Picture:
                // The scale maps image pixels to points, here 30 mm over 120 pixels, or 0.709
                // points each. Save and restore keep it from reaching the items that follow.
                cairo_save(cr);
                cairo_translate(cr, p.x * kPt, p.y * kPt);
                cairo_scale(cr, p.w * kPt / img.width(), p.h * kPt / img.height());
                cairo_set_source_surface(cr, logo, 0, 0);
                cairo_paint(cr);
                cairo_restore(cr);
                break;
            default:
                break;
            }
        }
        cairo_show_page(cr);
    }
    hb_buffer_destroy(buf);
    cairo_destroy(cr);
    // Finishing completes the file within the timed call, while the logo's borrowed pixels still
    // exist.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(logo);
    for (auto &d : fonts) {
        hb_font_destroy(d.hb);
        cairo_font_face_destroy(d.cairoFace);
    }
}

void haruError(HPDF_STATUS error, HPDF_STATUS detail, void *)
{
    std::fprintf(stderr, "libharu error %04X detail %u\n", unsigned(error), unsigned(detail));
}

// PDF coordinates start at the bottom left, so every y is taken from the page height of 842. Boxes
// are given by their lower edge: the band at 30 mm, 5 mm high, lands at 842 - 35 * kPt, about
// 742.8.
void writeHaru(const Document &doc, const QString &file)
{
    HPDF_Doc pdf = HPDF_New(haruError, nullptr);
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    // The UTF-8 encoder has to be registered before it can be chosen by name here and for each
    // font below.
    HPDF_UseUTFEncodings(pdf);
    HPDF_SetCurrentEncoder(pdf, "UTF-8");
    std::vector<HPDF_Font> fonts;
    for (const FontSpec &f : doc.fonts) {
        const char *name = HPDF_LoadTTFontFromFile(pdf, fontFile(f).c_str(), HPDF_TRUE);
        fonts.push_back(HPDF_GetFont(pdf, name, "UTF-8"));
    }
    const QImage img = doc.pictures[0].convertToFormat(QImage::Format_RGB888);
    QByteArray raw;
    // QImage pads its rows to a multiple of four bytes, while libharu expects them packed. Only
    // width * 3 bytes of each row are copied, which gives 17280 bytes for this logo.
    for (int y = 0; y < img.height(); ++y)
        raw.append(reinterpret_cast<const char *>(img.constScanLine(y)), img.width() * 3);
    HPDF_Image logo = HPDF_LoadRawImageFromMem(pdf, reinterpret_cast<const HPDF_BYTE *>(raw.constData()),
                                               HPDF_UINT(img.width()), HPDF_UINT(img.height()), HPDF_CS_DEVICE_RGB, 8);
    for (const Page &page : doc.pages) {
        HPDF_Page pg = HPDF_AddPage(pdf);
        HPDF_Page_SetWidth(pg, 595);
        HPDF_Page_SetHeight(pg, 842);
        int cur = -1;
        bool inText = false;
        for (const Primitive &p : page.items) {
            // Paths and images may not be drawn inside a text block, so it is closed before any
            // other kind of item. Consecutive runs share one block.
            if (p.kind != Primitive::Text && inText) {
                HPDF_Page_EndText(pg);
                inText = false;
            }
            switch (p.kind) {
            case Primitive::Text:
                if (!inText) {
                    HPDF_Page_BeginText(pg);
                    inText = true;
                    cur = -1;
                }
                if (p.font != cur) {
                    HPDF_Page_SetFontAndSize(pg, fonts[p.font], HPDF_REAL(doc.fonts[p.font].size));
                    cur = p.font;
                }
                // TextOut takes an absolute position on the page. The bytes must be UTF-8 to match
                // the encoding the fonts were fetched with.
                HPDF_Page_TextOut(pg, HPDF_REAL(p.x * kPt), HPDF_REAL(842 - p.y * kPt), p.text.toUtf8().constData());
                break;
            case Primitive::Line:
                HPDF_Page_SetLineWidth(pg, HPDF_REAL(p.pen));
                HPDF_Page_MoveTo(pg, HPDF_REAL(p.x * kPt), HPDF_REAL(842 - p.y * kPt));
                HPDF_Page_LineTo(pg, HPDF_REAL((p.x + p.w) * kPt), HPDF_REAL(842 - (p.y + p.h) * kPt));
                HPDF_Page_Stroke(pg);
                break;
            case Primitive::Rect:
                HPDF_Page_SetRGBFill(pg, qRed(p.fill) / 255.f, qGreen(p.fill) / 255.f, qBlue(p.fill) / 255.f);
                HPDF_Page_Rectangle(pg, HPDF_REAL(p.x * kPt), HPDF_REAL(842 - (p.y + p.h) * kPt), HPDF_REAL(p.w * kPt),
                                    HPDF_REAL(p.h * kPt));
                HPDF_Page_Fill(pg);
                // Text is painted with the fill colour too, so without this reset the runs after
                // the grey band would come out grey.
                HPDF_Page_SetRGBFill(pg, 0, 0, 0);
                break;
            case Primitive::Picture:
                HPDF_Page_DrawImage(pg, logo, HPDF_REAL(p.x * kPt), HPDF_REAL(842 - (p.y + p.h) * kPt),
                                    HPDF_REAL(p.w * kPt), HPDF_REAL(p.h * kPt));
                break;
            default:
                break;
            }
        }
        // Each page ends with its number, a text run, so the block is still open here and must be
        // closed.
        if (inText)
            HPDF_Page_EndText(pg);
    }
    HPDF_SaveToFile(pdf, file.toLocal8Bit().constData());
    HPDF_Free(pdf);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before the application object is built, which loads the platform plugin. A
    // value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int pages = 183, repeat = 3;
    QString keep;
    // Options are read in pairs of name and value, and the loop condition ensures that the value
    // exists. A count that is not a number reads as 0 and is raised to 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--pages"))
            pages = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--repeat"))
            repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--keep"))
            keep = QString::fromLocal8Bit(argv[i + 1]);
    }
    // The folder is deleted when main returns, so the PDFs remain only when --keep names another
    // one.
    QTemporaryDir tmp;
    const QString dir = keep.isEmpty() ? tmp.path() : keep;
    QDir().mkpath(dir);
    const Document doc = makeDocument(pages);
    struct Writer {
        const char *name;
        void (*write)(const Document &, const QString &);
    };
    const Writer writers[] = {
        {"qpdfwriter", writeQt}, {"cairo", writeCairo}, {"libharu", writeHaru}, {"engine", writeEngine}};
    // Each page has 453 text runs: 50 rows of 9, plus title, date and page number. The default 183
    // pages make 82899. The factor must follow any change to makeDocument.
    std::printf("%d pages, %d text runs; min and median of %d runs\n", pages, pages * 453, repeat);
    std::printf("%-11s %9s %9s %9s %9s %10s\n", "writer", "wall min", "wall med", "cpu min", "cpu med", "bytes");
    for (const Writer &w : writers) {
        const QString file = QDir(dir).filePath(QStringLiteral("floor-%1.pdf").arg(QString::fromLatin1(w.name)));
        std::vector<double> wall, cpu;
        // Each repetition writes to the same path, so the size printed below is that of the last
        // run.
        for (int i = 0; i < repeat; ++i) {
            const auto [ws, cs] = timed([&] { w.write(doc, file); });
            wall.push_back(ws);
            cpu.push_back(cs);
        }
        // Wall and CPU times are sorted apart, so the figures of one row may come from different
        // runs. The median is the element at size / 2: the middle one of 3, the upper middle one
        // of 4.
        std::sort(wall.begin(), wall.end());
        std::sort(cpu.begin(), cpu.end());
        std::printf("%-11s %9.3f %9.3f %9.3f %9.3f %10lld\n", w.name, wall.front(), wall[wall.size() / 2], cpu.front(),
                    cpu[cpu.size() / 2], static_cast<long long>(QFileInfo(file).size()));
        std::fflush(stdout);
    }
    return 0;
}
