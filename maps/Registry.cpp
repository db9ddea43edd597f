#include "Registry.h"

#include "SqlMapSection.h"
#include "Slaughter.h"

namespace ded::maps {

std::vector<std::unique_ptr<report::MapSection>> standardSections()
{
    std::vector<std::unique_ptr<report::MapSection>> out;
    out.push_back(std::make_unique<SqlMapSection>(slaughterMap()));
    return out;
}

} // namespace ded::maps
