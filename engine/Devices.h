#pragma once
// Devices draw generated pages; they never lay anything out.
#include "Layout.h"

#include <QPainter>
#include <QString>

class QIODevice;
class QWidget;

namespace ded::engine {

// Draws one page with the painter in device pixels, dotsPerMm pixels per
// millimetre, the page's top-left corner at origin (device pixels).
void drawPage(QPainter &painter, const Document &doc, const Page &page,
              double dotsPerMm, QPointF origin = {});

// "PDFFile": writes every page to a PDF file (fonts embedded). Throws
// EngineError when the file cannot be written.
void writePdf(const Document &doc, const QString &fileName, int resolution = 600);
// The same into an open device (a file written whole or not at all); the
// caller checks the device's own write errors.
void writePdf(const Document &doc, QIODevice &device, int resolution = 600);

// "Printer": asks with the print dialog (page range and print to file allowed)
// unless withDialog is false, then prints the chosen pages. Returns false when
// the user cancels.
bool printDocument(const Document &doc, QWidget *parent = nullptr, bool withDialog = true);

} // namespace ded::engine
