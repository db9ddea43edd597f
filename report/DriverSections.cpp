/*
 * Builds a MapQueries holding the slaughter section and lets callers switch its ordering by
 * municipality.
 */
#include "Driver.h"

#include "maps/Slaughter.h"

namespace ded::report {

void addStandardSections(MapQueries &queries)
{
    queries.add(std::make_unique<maps::SlaughterSection>());
}

std::unique_ptr<MapQueries> makeMapQueries()
{
    auto q = std::make_unique<MapQueries>();
    addStandardSections(*q);
    return q;
}

void ordenarAbatePorMunicipio(MapQueries &queries, bool porMunicipio)
{
    // If the section found is not a SlaughterSection, the cast gives null and nothing changes.
    if (auto *s = dynamic_cast<maps::SlaughterSection *>(queries.find(QStringLiteral("abate"))))
        s->setOrdenarPorMunicipio(porMunicipio);
}

} // namespace ded::report
