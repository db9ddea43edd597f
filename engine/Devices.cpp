/*
 * Turns laid-out pages into output. drawPage replays a page's primitives on a QPainter, converting
 * millimetres and points to painter units, while the writePdf overloads feed a PdfWriter. Those
 * given a Report run generate() through a BackgroundSink, so layout and writing overlap; those
 * given a finished Document call begin, page and end themselves on the calling thread.
 */
#include "Devices.h"

#include "BackgroundSink.h"
#include "PdfWriter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>

namespace ded::engine {

QPageLayout pageLayoutOf(double pageWidth, double pageHeight, Orientation orientation)
{
    const bool landscape = orientation == Orientation::Landscape;
    // The sizes arrive as the page is seen, but QPageSize takes the upright paper and the
    // orientation turns it. A landscape page of 297 x 210 becomes 210 x 297 paper plus Landscape;
    // passing it unswapped would turn it twice.
    const QSizeF paper = landscape ? QSizeF(pageHeight, pageWidth) : QSizeF(pageWidth, pageHeight);
    return QPageLayout(QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void drawPage(QPainter &painter, const Document &doc, const Page &page, double dotsPerMm, QPointF origin)
{
    const double dpi = painter.device()->logicalDpiY();
    // Geometry is computed at the device's logical dpi, then scaled. At 96 dpi a millimetre is
    // 3.78 units, and the scale below brings it to dotsPerMm pixels.
    const double unit = dpi / 25.4; // painter units per mm before scaling
    painter.save();
    // Translating before scaling keeps origin in device pixels.
    painter.translate(origin);
    painter.scale(dotsPerMm / unit, dotsPerMm / unit);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    std::vector<QFont> fonts;
    fonts.reserve(doc.fonts.size());
    for (const FontSpec &f : doc.fonts)
        fonts.push_back(makeFont(f));
    // Font and pen are set only on change. Any primitive that installs its own pen must clear
    // penSet, or the next text would be drawn with that pen.
    int currentFont = -1;
    QRgb currentColor = 0;
    bool penSet = false;
    const double ptToUnits = dpi / 72.0;

    for (const Primitive &p : page.items) {
        switch (p.kind) {
        case Primitive::Text:
            // The cast turns a negative font index into a huge one, so this test rejects it too.
            if (p.text.isEmpty() || size_t(p.font) >= fonts.size())
                break;
            if (p.font != currentFont) {
                painter.setFont(fonts[p.font]);
                currentFont = p.font;
            }
            if (!penSet || p.color != currentColor) {
                painter.setPen(QColor::fromRgba(p.color));
                currentColor = p.color;
                penSet = true;
            }
            // Qt takes this point as the left end of the baseline, not the top of the text.
            painter.drawText(QPointF(p.x * unit, p.y * unit), p.text);
            break;
        case Primitive::Line: {
            // The 0.1 pt minimum avoids width zero, which Qt draws as one device pixel at any
            // scale.
            QPen pen(QColor::fromRgba(p.color), std::max(p.pen, 0.1) * ptToUnits);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            penSet = false;
            // Qt centres a stroke on its path; moving it half a pen width puts the line's edge,
            // not its middle, on the given coordinate.
            const double half = pen.widthF() / 2;
            if (p.h == 0) {
                const double y = p.y * unit + half;
                painter.drawLine(QPointF(p.x * unit, y), QPointF((p.x + p.w) * unit, y));
            } else {
                const double x = p.x * unit + half;
                painter.drawLine(QPointF(x, p.y * unit), QPointF(x, (p.y + p.h) * unit));
            }
            break;
        }
        case Primitive::Rect: {
            QRectF r(p.x * unit, p.y * unit, p.w * unit, p.h * unit);
            // The fill goes first so that the outline stays visible on top of it.
            if (qAlpha(p.fill) != 0)
                painter.fillRect(r, QColor::fromRgba(p.fill));
            if (p.outline) {
                QPen pen(QColor::fromRgba(p.color), std::max(p.pen, 0.1) * ptToUnits);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                penSet = false;
                painter.setBrush(Qt::NoBrush);
                // Inset by half the pen so that the stroke stays inside the rectangle.
                const double half = pen.widthF() / 2;
                painter.drawRect(r.adjusted(half, half, -half, -half));
            }
            break;
        }
        case Primitive::Picture:
            if (p.picture >= 0 && size_t(p.picture) < doc.pictures.size())
                painter.drawImage(QRectF(p.x * unit, p.y * unit, p.w * unit, p.h * unit),
                                  doc.pictures[size_t(p.picture)]);
            break;
        case Primitive::Check: {
            QPen pen(Qt::black, 0.5 * ptToUnits);
            painter.setPen(pen);
            penSet = false;
            painter.setBrush(Qt::NoBrush);
            // The box is a square on the shorter side: a 4 x 3 mm area gets a 3 mm box at its
            // top-left corner.
            const double s = std::min(p.w, p.h) * unit;
            const QRectF r(p.x * unit, p.y * unit, s, s);
            painter.drawRect(r);
            if (p.checked) {
                const QRectF in = r.adjusted(s * 0.2, s * 0.2, -s * 0.2, -s * 0.2);
                QPen tick(Qt::black, 0.9 * ptToUnits);
                painter.setPen(tick);
                painter.drawLine(in.topLeft(), in.bottomRight());
                painter.drawLine(in.topRight(), in.bottomLeft());
            }
            break;
        }
        }
    }
    painter.restore();
}

void writePdf(Report &report, const QString &fileName)
{
    PdfWriter writer(fileName);
    // Declared after writer so that it is destroyed first: if generate() throws, its destructor
    // joins the thread still using writer.
    BackgroundSink background(writer);
    generate(report, background);
}

void writePdf(const Document &doc, const QString &fileName)
{
    PdfWriter writer(fileName);
    writer.begin(doc);
    // page() consumes its argument and doc is const, so each page is copied.
    for (const Page &p : doc.pages)
        writer.page(doc, Page(p));
    writer.end(doc);
}

void writePdf(Report &report, QIODevice &device)
{
    PdfWriter writer(device);
    BackgroundSink background(writer);
    generate(report, background);
}

void writePdf(const Document &doc, QIODevice &device)
{
    PdfWriter writer(device);
    writer.begin(doc);
    for (const Page &p : doc.pages)
        writer.page(doc, Page(p));
    writer.end(doc);
}

} // namespace ded::engine
