#pragma once
// Every map of the module, one line each in Registry.cpp, and the registries
// the window, the command-line tool, the benchmarks and the tests build from
// that list.
#include "driver/MapRegistry.h"

#include <memory>
#include <vector>

namespace ded::maps {

std::vector<std::unique_ptr<report::MapSection>> standardSections();

// A registry holding every map of the module.
std::unique_ptr<report::MapRegistry> makeMapRegistry();
// Adds every map of the module to an existing registry.
void addStandardSections(report::MapRegistry &registry);

} // namespace ded::maps
