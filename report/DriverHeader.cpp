/*
 * Connects the before-print steps to an engine report. installBeforePrint stores a handler in the
 * report; when it runs, it wraps the report in a ReportHeaderTarget and passes that to
 * beforePrint. The target looks components up by name on each call and holds only a reference to
 * the report.
 */
#include "DriverHeader.h"

#include "db/Kelmo.h"
#include "engine/Model.h"

namespace ded::report {

void ReportHeaderTarget::setLabelText(const QString &label, const QString &text)
{
    m_report.label(label).setText(text);
}

bool ReportHeaderTarget::imageVisible(const QString &image) const
{
    return m_report.image(image).isVisible();
}

int ReportHeaderTarget::imageTag(const QString &image) const
{
    return m_report.image(image).tag();
}

void ReportHeaderTarget::setImageTag(const QString &image, int tag)
{
    m_report.image(image).setTag(tag);
}

void ReportHeaderTarget::setImage(const QString &image, const QImage &picture)
{
    if (picture.isNull())
        m_report.image(image).clear();
    else
        m_report.image(image).setPicture(picture);
}

void installBeforePrint(engine::Report &report, const HeaderComponents &names,
                        double codigoEmpresa, HeaderSource &source)
{
    const bool withSif = !names.sifLabel.isEmpty();
    // Names and company code are copied because the handler runs after this function has returned;
    // the source is only referenced and must still exist then.
    report.setBeforePrint([names, codigoEmpresa, &source, withSif](engine::Report &r) {
        ReportHeaderTarget target(r);
        beforePrint(target, names, source, codigoEmpresa, withSif);
    });
}

namespace {

class DatabaseHeaderSource : public HeaderSource {
public:
    QString usuarioBanco() override { return db::UsuarioBanco(); }
    QImage logotipoEmpresa() override { return db::LogotipoEmpresa(); }
    QVariant sifEmpresa(double codigoEmpresa) override
    {
        return db::BuscaValor(QStringLiteral("KELMO_FIS.EMPRESA"), QStringLiteral("SIF"),
                              QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    }
};

} // namespace

HeaderSource &databaseHeaderSource()
{
    // Lives until the program ends, so handlers can keep referring to it between presses.
    static DatabaseHeaderSource source;
    return source;
}

} // namespace ded::report
