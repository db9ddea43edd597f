#pragma once
// The slaughter map ("Mapa de Abate"): section 1 of the driver. Its query,
// Q_RelMapaAbate, lists per day the slaughter lots of a company and line with
// GTA, municipality of origin, category, head, carcass weight and dead animals.
#include "db/Query.h"
#include "engine/Pipeline.h"
#include "report/DriverSection.h"

#include <QStringList>
#include <memory>

namespace ded::engine { class Report; }

namespace ded::maps {

inline const QString kOrderMarker = QStringLiteral("/* Clausula ORDER BY */");
inline const QString kOrderByLote = QStringLiteral("order by DATA,sequencia,cidade,sexo");
inline const QString kOrderByMunicipio = QStringLiteral("ORDER BY DATA,cidade,sequencia,sexo");
inline const QString kOrderByLoteSwitched = QStringLiteral("ORDER BY DATA,sequencia,cidade,sexo");

// The statement as the window defines it, one entry per line, ending with the
// order marker and the lot order.
QStringList slaughterSql();

// Replaces the order section: everything from the last marker line on becomes
// the marker plus the municipality order (ticked) or the lot order. A text
// without a marker keeps all its lines and gets the section appended.
QStringList switchOrderSection(const QStringList &lines, bool porMunicipio);

// Binds codigo_empresa, id_linha_producao (floating-point) and the period.
// The final day counts whole: data_final is bound at 23:59:59.
void bindSlaughter(db::Query &q, const report::MapParams &p);

class SlaughterSection : public report::MapSection {
public:
    SlaughterSection();
    ~SlaughterSection() override;

    int position() const override { return 1; }
    QString name() const override { return QStringLiteral("abate"); }
    QString reportName() const override { return QStringLiteral("ppRelAbate"); }
    bool ticked(const report::MapParams &p) const override { return p.ckMapaAbate; }
    QString noDataWarning() const override
    {
        return QStringLiteral("Mapa de Abate - Nenhuma informação encontrada!");
    }
    void open(const report::SectionContext &ctx) override;
    bool isEmpty() const override { return m_query.isEmpty(); }
    engine::Report *report() override;
    report::HeaderComponents headerComponents() const override
    {
        return {QStringLiteral("pplNomeUsuarioMPAbate"), QStringLiteral("ppImageLogo"),
                QStringLiteral("ppLabel1")};
    }

    // ckOrdMunicipio's click: switches the order section of the statement,
    // which closes the query; the next press reopens it.
    void setOrdenarPorMunicipio(bool porMunicipio);

    db::Query &query() { return m_query; }

private:
    db::Query m_query;
    engine::QueryRowSource m_rows;
    std::unique_ptr<engine::Report> m_report;
};

} // namespace ded::maps
