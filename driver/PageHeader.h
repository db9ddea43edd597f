#pragma once
// Page-header values shared by every map report: the texts the driver sets
// before a map's query opens, and the before-print handler that fills the user
// line, the logo and the SIF number each time a report generates its pages.
#include "MapParams.h"
#include "MapSection.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <functional>

namespace ded::report {

// Oracle's TO_CHAR(code, '09'): a sign position (blank when positive) and two
// digits with a leading zero; "###" when the code does not fit in two digits.
QString picture09(double code);
// The company list's text: picture09(code) + " - " + name.
QString empresaTexto(double code, const QString &razaoSocial);

// "dd/mm/yyyy à dd/mm/yyyy", from the date fields' texts; when a text is empty
// (a caller without a window) the date itself is formatted.
QString periodoTexto(const MapParams &p);
// Code filter text: "1234 - LABEL" when code is not 0, the label alone otherwise.
QString filtroTexto(double code, const QString &label);

HeaderTexts headerTexts(const MapParams &p);

// What the before-print handler writes to: the report's components by name.
class HeaderTarget {
public:
    virtual ~HeaderTarget() = default;
    virtual void setLabelText(const QString &label, const QString &text) = 0;
    virtual bool imageVisible(const QString &image) const = 0;
    virtual int imageTag(const QString &image) const = 0; // the logo's load flag
    virtual void setImageTag(const QString &image, int tag) = 0;
    virtual void setImage(const QString &image, const QImage &picture) = 0; // null image empties it
};

// Where the values come from (the database utility functions in production).
class HeaderSource {
public:
    virtual ~HeaderSource() = default;
    virtual QString usuarioBanco() = 0;
    // The logo of the session's current company; a null image when there is none.
    virtual QImage logotipoEmpresa() = 0;
    // KELMO_FIS.EMPRESA.SIF of the company; null when no row or no SIF.
    virtual QVariant sifEmpresa(double codigoEmpresa) = 0;
};

// The database-backed source (UsuarioBanco, LogotipoEmpresa, BuscaValor).
HeaderSource &databaseHeaderSource();

// Runs the before-print steps on one report. `withSif` false runs only the
// user and logo steps (the verification listing). Errors while loading the
// logo are swallowed; errors of the user name or SIF lookup propagate.
void beforePrint(HeaderTarget &target, const HeaderComponents &names, HeaderSource &source, double codigoEmpresa,
                 bool withSif = true);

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
void installBeforePrint(engine::Report &report, const HeaderComponents &names, double codigoEmpresa,
                        HeaderSource &source);

} // namespace ded::report
