/*
 * Creates one SQL section per map, in a fixed order, and hands them to a registry, either one the
 * caller already has or a new one that the caller then owns.
 */
#include "Registry.h"

#include "Production.h"
#include "Receipts.h"
#include "Sales.h"
#include "Slaughter.h"
#include "SqlMapSection.h"
#include "Stock.h"
#include "Verification.h"

namespace ded::maps {

// Constructing a section loads its statement, so one missing SQL resource throws here and no list
// is returned; report templates are loaded later, on first use.
std::vector<std::unique_ptr<report::MapSection>> standardSections()
{
    std::vector<std::unique_ptr<report::MapSection>> out;
    out.push_back(std::make_unique<SqlMapSection>(slaughterMap()));
    out.push_back(std::make_unique<SqlMapSection>(interstateReceiptMap()));
    out.push_back(std::make_unique<SqlMapSection>(importReceiptMap()));
    out.push_back(std::make_unique<SqlMapSection>(interstateSalesMap()));
    out.push_back(std::make_unique<SqlMapSection>(internationalSalesMap()));
    out.push_back(std::make_unique<SqlMapSection>(productionMap()));
    out.push_back(std::make_unique<SqlMapSection>(stockMap()));
    out.push_back(std::make_unique<SqlMapSection>(verificationMap()));
    return out;
}

void addStandardSections(report::MapRegistry &registry)
{
    // A unique_ptr cannot be copied, so each section is moved out of the temporary list.
    for (auto &section : standardSections())
        registry.add(std::move(section));
}

std::unique_ptr<report::MapRegistry> makeMapRegistry()
{
    auto registry = std::make_unique<report::MapRegistry>();
    addStandardSections(*registry);
    return registry;
}

} // namespace ded::maps
