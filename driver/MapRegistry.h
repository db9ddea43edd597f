#pragma once
// The window's map sections, each holding its query and report for the
// lifetime of the window (or of one command-line run). Sections are walked
// in order of position(). The module's own list of maps is assembled in
// maps/Registry.h; this class knows no map.
#include "MapSection.h"

#include <memory>
#include <vector>

namespace ded::report {

class MapRegistry {
public:
    MapRegistry() = default;
    MapRegistry(const MapRegistry &) = delete;
    MapRegistry &operator=(const MapRegistry &) = delete;

    // Adds a section; a section with the same position replaces the old one.
    void add(std::unique_ptr<MapSection> section);
    // Sections sorted by position.
    const std::vector<std::unique_ptr<MapSection>> &sections() const { return m_sections; }
    // By name(), compared without regard to case; null when absent.
    MapSection *find(const QString &name) const;

private:
    std::vector<std::unique_ptr<MapSection>> m_sections;
};

} // namespace ded::report
