#pragma once
// Pagination: a report and its pipeline become pages of positioned
// primitives in millimetres from the page's top-left corner. Text is measured
// once, at a fixed resolution, so every device gets the same pages; devices
// only draw them (Devices.h).
#include "Model.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace ded::engine {

struct Primitive {
    enum Kind : unsigned char { Text, Line, Rect, Picture, Check };
    Kind kind = Text;
    unsigned char font = 0;  // Text: index into Document::fonts
    bool checked = false;    // Check
    bool outline = false;    // Rect
    double x = 0, y = 0;     // Text: baseline start; others: top-left (Line: start)
    double w = 0, h = 0;     // Line: end offset (dx, dy); Rect/Picture/Check: size
    double pen = 0;          // Line/Rect outline width, points
    QRgb color = 0xff000000; // Text/Line/outline colour
    QRgb fill = 0;           // Rect fill (alpha 0: none)
    int picture = -1;        // Picture: index into Document::pictures
    QString text;            // Text
};

struct Page {
    int number = 1;
    std::vector<Primitive> items;
};

struct Document {
    QString reportName;
    QString title;                            // Report::documentTitle()
    double pageWidth = 210, pageHeight = 297; // mm
    Orientation orientation = Orientation::Portrait;
    std::vector<FontSpec> fonts;
    std::vector<QImage> pictures; // shared with the components (implicitly shared)
    std::vector<Page> pages;
    QDateTime printedAt;
    int pageCount() const { return int(pages.size()); }
    // Everything but the pages: name, page size, fonts, pictures, print time.
    Document withoutPages() const
    {
        Document d;
        d.reportName = reportName;
        d.title = title;
        d.pageWidth = pageWidth;
        d.pageHeight = pageHeight;
        d.orientation = orientation;
        d.fonts = fonts;
        d.pictures = pictures;
        d.printedAt = printedAt;
        return d;
    }
};

// Resolution at which text is measured.
inline constexpr double kMeasureDpi = 600.0;

// The QFont of a font spec (point size; hinting off so that widths scale).
QFont makeFont(const FontSpec &spec);

// Text measurement at the fixed resolution, in millimetres.
class TextMeasure {
public:
    explicit TextMeasure(const FontSpec &spec);
    double width(const QString &text) const;
    double ascent() const { return m_ascent; }
    double lineHeight() const { return m_lineHeight; }
    // Word-wraps to the width; line breaks in the text are kept, empty lines
    // included. A word wider than the width is broken between characters.
    QStringList wrap(const QString &text, double width) const;
    // The text when it fits the width; otherwise its longest beginning that
    // fits with an ellipsis ("…") after it (blanks before the ellipsis
    // dropped), or an empty text when not even the ellipsis fits.
    QString elide(const QString &text, double width) const;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
    double m_ascent = 0, m_lineHeight = 0;
};

// Receives the pages one at a time, as soon as each is laid out. The document
// passed along carries the page size, the fonts (all known at begin()) and the
// pictures drawn so far; its page list stays empty. A page's number is final
// when it arrives ("Página" N needs no second pass).
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void begin(const Document &doc) { (void)doc; }
    virtual void page(const Document &doc, Page &&page) = 0;
    virtual void end(const Document &doc) { (void)doc; }
};

// Calls the before-print handler, checks the fields, walks the pipeline once
// and hands each page to the sink as it is finished. printedAt fixes the print
// date (default: defaultPrintTime()).
void generate(Report &report, PageSink &sink, const QDateTime &printedAt = {});

// The print time of pages generated without one: now, or the moment that
// SOURCE_DATE_EPOCH gives (seconds since 1970-01-01 UTC, the common
// convention for reproducible output), so that two runs give the same bytes.
QDateTime defaultPrintTime();

// The same, keeping every page in the returned document (preview, tests).
Document generate(Report &report, const QDateTime &printedAt = {});

} // namespace ded::engine
