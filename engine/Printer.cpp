/*
 * Lays a report out for the printer. When a dialog is wanted and the page count is not known, a
 * first layout pass counts the pages and a second one draws those in the chosen range. The drawing
 * sink opens the printer in begin() and closes its painter in end(), so a painter still active at
 * destruction marks a run that broke off.
 */
#include "Printer.h"

#include "Devices.h"
#include "EngineError.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <limits>

namespace ded::engine {

namespace {
class PageCounter : public PageSink {
public:
    void page(const Document &, Page &&) override { ++count; }
    int count = 0;
};

// Draws the pages of a range on the printer as they arrive.
class PrinterSink : public PageSink {
public:
    PrinterSink(QPrinter &printer, int from, int to) : m_printer(printer), m_from(from), m_to(to) {}
    // Left before end() (the report failed or the press was cancelled): the
    // job is dropped rather than sent with the pages drawn so far.
    ~PrinterSink() override
    {
        if (m_painter.isActive()) {
            // Abort comes before end(), because ending the painter first would complete the job.
            m_printer.abort();
            m_painter.end();
        }
    }
    void begin(const Document &doc) override
    {
        m_printer.setDocName(doc.title.isEmpty() ? doc.reportName : doc.title);
        m_printer.setPageLayout(pageLayoutOf(doc.pageWidth, doc.pageHeight, doc.orientation));
        if (!m_painter.begin(&m_printer))
            throw EngineError(QStringLiteral("report %1: the printer cannot be opened").arg(doc.reportName));
    }
    void page(const Document &doc, Page &&page) override
    {
        // Pages outside the range are laid out all the same, so numbers stay those of the whole
        // report.
        if (page.number < m_from || page.number > m_to)
            return;
        // The printer starts on a first page by itself: a range of 3 to 5 calls newPage() twice,
        // before pages 4 and 5.
        if (m_drawn++ > 0)
            m_printer.newPage();
        // Dots per millimetre: at 600 dpi, 600 / 25.4 is about 23.6.
        drawPage(m_painter, doc, page, m_printer.resolution() / 25.4);
    }
    void end(const Document &) override { m_painter.end(); }

private:
    QPrinter &m_printer;
    QPainter m_painter;
    int m_from, m_to;
    int m_drawn = 0;
};
} // namespace

bool printReport(Report &report, QWidget *parent, bool withDialog, int knownPageCount)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(report.documentTitle());
    int from = 1, to = std::numeric_limits<int>::max();
    if (withDialog) {
        int count = knownPageCount;
        if (count <= 0) {
            PageCounter counter;
            generate(report, counter);
            count = counter.count;
        }
        if (count <= 0)
            return false;
        printer.setPageLayout(pageLayoutOf(report.page.pageWidth(), report.page.pageHeight(), report.page.orientation));
        printer.setFromTo(1, count);
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, count);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        to = count;
        if (printer.printRange() == QPrinter::PageRange) {
            from = std::max(1, printer.fromPage());
            to = std::min(count, printer.toPage());
        }
    }
    PrinterSink sink(printer, from, to);
    generate(report, sink);
    return true;
}

void installPrinterDevice()
{
    // The handler gets no page count, so showing the dialog costs the counting pass.
    Report::setPrinterHandler([](Report &report) { printReport(report, nullptr, report.showPrintDialog); });
}

} // namespace ded::engine
