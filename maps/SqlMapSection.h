/*
 * Runs a map from its definition: descriptive calls are answered from it directly, while open()
 * prepares and binds the statement, fills the report header and opens the query. rows(), isEmpty()
 * and the report's pipeline work on that one forward-only query, so they share its cursor and
 * reflect the last open().
 */
#pragma once
// The common section of every map: one query on Data_Base, one report whose
// pipeline reads that query, run from a MapDefinition.
#include "MapDefinition.h"
#include "QueryRowSource.h"
#include "db/Query.h"

#include <memory>

namespace ded::engine {
class Report;
}

namespace ded::maps {

class SqlMapSection : public report::MapSection {
public:
    explicit SqlMapSection(MapDefinition def);
    // Defined in the .cpp, because deleting m_report needs engine::Report as a complete type and
    // here it is only declared.
    ~SqlMapSection() override;

    int position() const override { return m_def.position; }
    QString name() const override { return m_def.name; }
    QString caption() const override { return m_def.caption; }
    QString reportName() const override { return m_def.reportName; }
    bool ticked(const report::MapParams &p) const override { return m_def.ticked && m_def.ticked(p); }
    void tick(report::MapParams &p) const override
    {
        if (m_def.tick)
            m_def.tick(p);
    }
    QString noDataWarning() const override { return m_def.noDataWarning; }
    std::optional<report::StockFeed> stockFeed() const override { return m_def.stockFeed; }
    bool abortsWhenEmpty() const override { return m_def.abortsWhenEmpty; }
    bool continuesAfterOutput() const override { return m_def.continuesAfterOutput; }
    report::HeaderComponents headerComponents() const override { return m_def.headerComponents; }
    QList<report::MapOption> options() const override { return m_def.options; }

    void open(const report::SectionContext &ctx) override;
    bool isEmpty() const override { return m_query.isEmpty(); }
    engine::RowSource &rows() override { return m_rows; }
    engine::Report *report() override;

    // The statement of the last open (or the stored one before any).
    db::Query &query() { return m_query; }
    const MapDefinition &definition() const { return m_def; }

private:
    // The order of the members matters: m_stored is loaded from m_def, and m_rows refers to
    // m_query, so each follows what it uses.
    MapDefinition m_def;
    QStringList m_stored;
    db::Query m_query;
    QueryRowSource m_rows;
    // Empty until report() is first called, then reused. Declared last, it is destroyed first,
    // before the rows its pipeline points to.
    std::unique_ptr<engine::Report> m_report;
};

} // namespace ded::maps
