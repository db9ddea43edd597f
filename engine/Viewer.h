#pragma once
// The "Screen" device: a scrolling viewer that shows one generated page at a
// time, zoomed to the page width, the whole page or a percentage. The pages
// are kept encoded (PageStore.h); only the page shown is decoded.
#include "Layout.h"
#include "PageStore.h"

#include <QAbstractScrollArea>
#include <functional>

namespace ded::engine {

class Viewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    explicit Viewer(QWidget *parent = nullptr);

    // The report shown (not owned); no pages until printToDevices().
    void setReport(Report *report);
    Report *report() const { return m_report; }
    // Generates every page of the report into the viewer (the report's
    // before-print handler runs) and shows the first page. When the layout
    // fails the pages shown before stay.
    void printToDevices();
    // Bytes of encoded pages kept in memory; the pages after them go to a
    // temporary file (PageStore).
    void setPageMemoryBudget(qsizetype bytes) { m_pageBudget = bytes; }
    // Shows a document directly (tests).
    void setDocument(const Document &doc);
    const PageStore &pages() const { return m_pages; }
    // The page shown, decoded; an empty page when there are none.
    const Page &currentPage() const { return m_shown; }
    // Prints the report's pages with the print dialog.
    void print();

    int pageCount() const { return m_pages.pageCount(); }
    int absolutePageNo() const { return m_page + 1; } // 1-based; 0 when no pages
    void gotoPage(int pageNo);                        // clamped to 1..pageCount
    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(absolutePageNo() - 1); }
    void nextPage() { gotoPage(absolutePageNo() + 1); }
    void lastPage() { gotoPage(pageCount()); }

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting z);
    int zoomPercentage() const { return m_zoomPercent; }
    void setZoomPercentage(int percent); // also sets the setting to Percentage
    // Scale in effect: device pixels per millimetre.
    double pixelsPerMm() const;

    int deadSpace() const { return m_deadSpace; }
    void setDeadSpace(int px)
    {
        m_deadSpace = px;
        updateGeometryOfPage();
    }
    QColor pageColor = Qt::white;

    QString status() const { return m_status; }

signals:
    void pageChanged(int pageNo);
    void statusChanged(const QString &status);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    Report *m_report = nullptr;
    PageStore m_pages;
    qsizetype m_pageBudget = PageStore::kDefaultMemoryBudget;
    int m_page = 0;
    Page m_shown; // the page shown, decoded

    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercent = 100;
    int m_deadSpace = 30;
    QString m_status;

    void setStatus(const QString &s);
    void showStore(PageStore &&store);
    void updateGeometryOfPage();
    QSize pagePixels() const;
};

} // namespace ded::engine
