#pragma once
// The "PDFFile" device: writes PDF content streams directly, one page at a
// time as the layout hands them over, and keeps no page. Text stays text:
// glyphs are shaped with HarfBuzz from the same font data Qt measured with,
// the fonts are embedded as TrueType subsets with a Unicode map, so viewers
// and text extractors find every accented word.
//
// The file is written beside the target and renamed over it at the end: a
// failed run leaves no partial file and keeps an earlier one.
#include "Layout.h"

#include <QString>

class QIODevice;
#include <memory>

namespace ded::engine {

class PdfWriter : public PageSink {
public:
    explicit PdfWriter(QString fileName);
    // Into an open device that the caller owns and finishes (for example a
    // file written whole or not at all).
    explicit PdfWriter(QIODevice &device);
    ~PdfWriter() override;

    void begin(const Document &doc) override;
    void page(const Document &doc, Page &&page) override;
    void end(const Document &doc) override;

    int pageCount() const;
    // A write to the file or device failed (rather than the report itself).
    bool writeFailed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ded::engine
