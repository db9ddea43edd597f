#pragma once
// Every map of the module, one line each in Registry.cpp.
#include "report/MapSection.h"

#include <memory>
#include <vector>

namespace ded::maps {

std::vector<std::unique_ptr<report::MapSection>> standardSections();

} // namespace ded::maps
