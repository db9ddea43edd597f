#pragma once
// Devices draw generated pages; they never lay anything out.
#include "Layout.h"

#include <QPainter>
#include <QString>

class QIODevice;
class QPageLayout;

namespace ded::engine {

// The page layout (paper size and orientation, no margins) of a report page.
QPageLayout pageLayoutOf(double pageWidth, double pageHeight, Orientation orientation);

// Draws one page with the painter in device pixels, dotsPerMm pixels per
// millimetre, the page's top-left corner at origin (device pixels).
void drawPage(QPainter &painter, const Document &doc, const Page &page, double dotsPerMm, QPointF origin = {});

// "PDFFile": lays the report out and writes each page to the PDF file as soon
// as it is laid out (PdfWriter.h), on a thread of its own (BackgroundSink.h);
// no page is kept. The file appears whole or not at all. Throws EngineError
// when the file cannot be written.
void writePdf(Report &report, const QString &fileName);
// The same for pages already laid out.
void writePdf(const Document &doc, const QString &fileName);
// The same into an open device (a file written whole or not at all); the
// caller finishes the device.
void writePdf(Report &report, QIODevice &device);
void writePdf(const Document &doc, QIODevice &device);

} // namespace ded::engine
