/*
 * Builds the header texts of the map reports and fills their run-time components. Texts that
 * depend only on the snapshot are computed up front by headerTexts. The user line, logo and SIF
 * number wait for the handler set by installBeforePrint, which reads them from a HeaderSource and
 * writes them through a HeaderTarget, so beforePrint itself touches neither the database nor the
 * report engine directly.
 */
#include "PageHeader.h"

#include "db/Kelmo.h"
#include "engine/Model.h"

#include <QLocale>
#include <cmath>

namespace ded::report {

QString picture09(double code)
{
    // Rounding comes before the range test: 99.4 gives " 99", while 99.5 becomes 100 and gives
    // "###". 7 gives " 07" and -5 gives "-05".
    const double r = std::round(code);
    const double mag = std::fabs(r);
    if (mag >= 100)
        return QStringLiteral("###");
    const QString digits = QStringLiteral("%1").arg(qint64(mag), 2, 10, QChar('0'));
    return (r < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits;
}

QString empresaTexto(double code, const QString &razaoSocial)
{
    return picture09(code) + QStringLiteral(" - ") + razaoSocial;
}

static QString dateText(const QString &text, const QDate &date)
{
    // The typed text wins even when it is a single space; the date is used only for an empty text,
    // and an invalid date gives an empty string.
    if (!text.isEmpty())
        return text;
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString periodoTexto(const MapParams &p)
{
    return dateText(p.dataInicialTexto, p.dataInicial) + QStringLiteral(" à ") +
           dateText(p.dataFinalTexto, p.dataFinal);
}

QString filtroTexto(double code, const QString &label)
{
    if (code == 0)
        return label;
    return QString::number(code, 'f', 0) + QStringLiteral(" - ") + label;
}

HeaderTexts headerTexts(const MapParams &p)
{
    HeaderTexts t;
    t.empresa = p.empresaTexto;
    t.periodo = periodoTexto(p);
    t.grupoSif = filtroTexto(p.numSIF, p.lbGrupoSIF);
    t.categoriaSif = filtroTexto(p.numCategoria, p.lbCategoria);
    t.destino = p.lbDestino;
    return t;
}

static QString valueText(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Whole numbers print without decimals, so 1234.0 gives "1234". Strings are left out of this
    // because conversion would strip leading zeros: "0012" stays "0012".
    if (ok && v.typeId() != QMetaType::QString && std::floor(d) == d)
        return QString::number(d, 'f', 0);
    return v.toString();
}

void beforePrint(HeaderTarget &target, const HeaderComponents &names, HeaderSource &source, double codigoEmpresa,
                 bool withSif)
{
    // The label is set without testing its name, so the caller must supply a userLabel; the driver
    // installs the handler only when there is one.
    target.setLabelText(names.userLabel, QStringLiteral("Usuário: ") + source.usuarioBanco());

    // The flag goes up before the attempt, so a failed load is not retried
    // for the lifetime of the report.
    if (!names.logoImage.isEmpty() && target.imageVisible(names.logoImage) && target.imageTag(names.logoImage) == 0) {
        target.setImageTag(names.logoImage, 1);
        try {
            target.setImage(names.logoImage, source.logotipoEmpresa());
        } catch (...) {
            // printed without a logo
        }
    }

    if (withSif && !names.sifLabel.isEmpty()) {
        const QVariant sif = source.sifEmpresa(codigoEmpresa);
        // Without a SIF value the label keeps whatever text it already had.
        if (!sif.isNull() && sif.isValid())
            target.setLabelText(names.sifLabel, QStringLiteral("SIF: ") + valueText(sif));
    }
}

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
    // A null picture clears the component, so an earlier logo does not remain on the page.
    if (picture.isNull())
        m_report.image(image).clear();
    else
        m_report.image(image).setPicture(picture);
}

void installBeforePrint(engine::Report &report, const HeaderComponents &names, double codigoEmpresa,
                        HeaderSource &source)
{
    const bool withSif = !names.sifLabel.isEmpty();
    // The handler runs after this function has returned, so names and company code are copied into
    // it. The source is held by reference and must outlive the handler.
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
    // Built on the first call and kept until the program ends, which lets installed handlers hold
    // a reference to it.
    static DatabaseHeaderSource source;
    return source;
}

} // namespace ded::report
