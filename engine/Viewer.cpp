/*
 * Shows one decoded page of an encoded page store and keeps zoom and scroll bars in step with it.
 * printToDevices() and setDocument() fill a PageStore and hand it to showStore(), which swaps it
 * in with its first page; gotoPage() decodes another page when asked. The scale from pixelsPerMm()
 * gives pagePixels(), which sets both the scroll ranges and the painted rectangle, so a change of
 * page size, zoom, dead space or viewport must be followed by updateGeometryOfPage().
 */
#include "Viewer.h"

#include "Devices.h"
#include "Printer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace ded::engine {

Viewer::Viewer(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    setFocusPolicy(Qt::NoFocus);
}

void Viewer::setReport(Report *report)
{
    m_report = report;
    m_pages.clear();
    m_shown = Page();
    m_page = 0;
    updateGeometryOfPage();
    viewport()->update();
}

void Viewer::setStatus(const QString &s)
{
    if (s == m_status)
        return;
    m_status = s;
    emit statusChanged(s);
}

void Viewer::printToDevices()
{
    if (!m_report)
        return;
    setStatus(QStringLiteral("Gerando páginas..."));
    // Laid out into a local store, so an exception from generate() leaves m_pages and m_shown
    // untouched.
    PageStore store(m_pageBudget);
    generate(*m_report, store);
    showStore(std::move(store));
}

void Viewer::setDocument(const Document &doc)
{
    PageStore store;
    store.assign(doc);
    showStore(std::move(store));
}

void Viewer::showStore(PageStore &&store)
{
    // Decoded first: a page that cannot be read leaves the viewer as it was.
    Page first = store.pageCount() ? store.pageAt(0) : Page();
    m_pages = std::move(store);
    m_shown = std::move(first);
    m_page = 0;
    updateGeometryOfPage();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    setStatus(pageCount() ? QStringLiteral("Página %1 de %2").arg(1).arg(pageCount()) : QString());
    emit pageChanged(absolutePageNo());
}

void Viewer::print()
{
    if (!m_report)
        return;
    printReport(*m_report, this, true, pageCount());
}

void Viewer::gotoPage(int pageNo)
{
    // std::clamp needs a lower bound that is not above the upper one; without pages the range
    // would be 1 to 0.
    if (pageCount() == 0)
        return;
    pageNo = std::clamp(pageNo, 1, pageCount());
    if (pageNo - 1 != m_page) {
        // Decoded before m_page changes: if pageAt() throws, m_page and m_shown still belong to
        // the same page.
        m_shown = m_pages.pageAt(pageNo - 1);
        m_page = pageNo - 1;
    }
    viewport()->update();
    setStatus(QStringLiteral("Página %1 de %2").arg(pageNo).arg(pageCount()));
    // Listeners are told even when the page stays, so a page field always
    // shows the page actually shown.
    emit pageChanged(pageNo);
}

void Viewer::setZoomSetting(ZoomSetting z)
{
    m_zoomSetting = z;
    updateGeometryOfPage();
    viewport()->update();
}

void Viewer::setZoomPercentage(int percent)
{
    m_zoomPercent = std::clamp(percent, 1, 1000);
    m_zoomSetting = ZoomSetting::Percentage;
    updateGeometryOfPage();
    viewport()->update();
}

// The fitting modes divide the viewport, less the dead space on both sides, by the page size in
// mm: 900 px wide with 30 px dead space and a 210 mm page gives 840 / 210 = 4 px per mm. The floor
// of 0.05 keeps the scale positive in a tiny viewport. Without a page size, 210 x 297 mm is
// assumed.
double Viewer::pixelsPerMm() const
{
    const Document &doc = m_pages.document();
    const double pw = doc.pageWidth > 0 ? doc.pageWidth : 210;
    const double ph = doc.pageHeight > 0 ? doc.pageHeight : 297;
    const QSize vs = viewport()->size();
    switch (m_zoomSetting) {
    case ZoomSetting::PageWidth:
        return std::max(0.05, (vs.width() - 2.0 * m_deadSpace) / pw);
    case ZoomSetting::WholePage:
        // The smaller of the two scales, so that neither side overflows.
        return std::max(0.05, std::min((vs.width() - 2.0 * m_deadSpace) / pw, (vs.height() - 2.0 * m_deadSpace) / ph));
    case ZoomSetting::Percentage:
        break;
    }
    // 100 percent at 96 dpi is 96 / 25.4, about 3.78 px per mm.
    return m_zoomPercent / 100.0 * logicalDpiX() / 25.4;
}

QSize Viewer::pagePixels() const
{
    const double s = pixelsPerMm();
    const Document &doc = m_pages.document();
    const double pw = doc.pageWidth > 0 ? doc.pageWidth : 210;
    const double ph = doc.pageHeight > 0 ? doc.pageHeight : 297;
    return QSize(int(std::lround(pw * s)), int(std::lround(ph * s)));
}

void Viewer::updateGeometryOfPage()
{
    const QSize page = pagePixels();
    const QSize vs = viewport()->size();
    const int totalW = page.width() + 2 * m_deadSpace;
    const int totalH = page.height() + 2 * m_deadSpace;
    // The range is only what does not fit: a total width of 1000 px in an 800 px viewport scrolls
    // from 0 to 200.
    horizontalScrollBar()->setRange(0, std::max(0, totalW - vs.width()));
    horizontalScrollBar()->setPageStep(vs.width());
    verticalScrollBar()->setRange(0, std::max(0, totalH - vs.height()));
    verticalScrollBar()->setPageStep(vs.height());
}

void Viewer::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The fitting zoom modes depend on the viewport size, so the page size and the ranges change
    // with it.
    updateGeometryOfPage();
}

void Viewer::scrollContentsBy(int, int)
{
    // paintEvent() reads the scroll bar values itself, so the deltas are not needed.
    viewport()->update();
}

void Viewer::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    if (pageCount() == 0)
        return;
    const QSize page = pagePixels();
    const QSize vs = viewport()->size();
    int x = m_deadSpace - horizontalScrollBar()->value();
    // A page that fits with its margins is centred across: 600 px in a 900 px viewport starts at x
    // = 150. Vertically it stays at the top.
    if (page.width() + 2 * m_deadSpace < vs.width())
        x = (vs.width() - page.width()) / 2;
    const int y = m_deadSpace - verticalScrollBar()->value();
    const QRect pageRect(x, y, page.width(), page.height());
    // The shadow goes first, so the page covers all but its right and bottom edges.
    painter.fillRect(pageRect.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(pageRect, pageColor);
    drawPage(painter, m_pages.document(), m_shown, pixelsPerMm(), QPointF(x, y));
}

} // namespace ded::engine
