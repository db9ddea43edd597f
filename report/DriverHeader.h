#pragma once
// Wires the page-header before-print handler into a map's report.
#include "DriverSection.h"
#include "Header.h"

namespace ded::engine { class Report; }

namespace ded::report {

// HeaderTarget over a report's components by name.
class ReportHeaderTarget : public HeaderTarget {
public:
    explicit ReportHeaderTarget(engine::Report &r) : m_report(r) {}
    void setLabelText(const QString &label, const QString &text) override;
    bool imageVisible(const QString &image) const override;
    int imageTag(const QString &image) const override;
    void setImageTag(const QString &image, int tag) override;
    void setImage(const QString &image, const QImage &picture) override;
private:
    engine::Report &m_report;
};

// Installs the handler that fills user, logo and SIF label each time the
// report generates its pages, for the company chosen in this press.
void installBeforePrint(engine::Report &report, const HeaderComponents &names,
                        double codigoEmpresa, HeaderSource &source);

} // namespace ded::report
