#pragma once
// The rows of an open database query as a report's row source: what every map
// section hands to its report's pipeline, the data output and the stock step.
#include "db/Query.h"
#include "engine/Pipeline.h"

namespace ded::maps {

// Rows of an open query (not owned).
class QueryRowSource : public engine::RowSource {
public:
    explicit QueryRowSource(db::Query &query) : m_query(query) {}
    QStringList fieldNames() const override;
    int fieldIndex(const QString &name) const override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(int index) const override;

private:
    db::Query &m_query;
};

} // namespace ded::maps
