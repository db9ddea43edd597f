#include "Registry.h"

#include "SqlMapSection.h"
#include "Receipts.h"
#include "Production.h"
#include "Sales.h"
#include "Slaughter.h"
#include "Stock.h"
#include "Verification.h"

namespace ded::maps {

std::vector<std::unique_ptr<report::MapSection>> standardSections()
{
    std::vector<std::unique_ptr<report::MapSection>> out;
    out.push_back(std::make_unique<SqlMapSection>(slaughterMap()));
    out.push_back(std::make_unique<SqlMapSection>(interstateReceiptMap()));
    out.push_back(std::make_unique<SqlMapSection>(importReceiptMap()));
    out.push_back(std::make_unique<SqlMapSection>(vendasInterestadualMap()));
    out.push_back(std::make_unique<SqlMapSection>(vendasInternacionalMap()));
    out.push_back(std::make_unique<SqlMapSection>(productionMap()));
    out.push_back(std::make_unique<SqlMapSection>(stockMap()));
    out.push_back(std::make_unique<SqlMapSection>(verificationMap()));
    return out;
}

} // namespace ded::maps
