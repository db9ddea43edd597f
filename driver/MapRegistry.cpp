/*
 * Owns the map sections and keeps them sorted by position, one per position.
 */
#include "MapRegistry.h"

#include <algorithm>

namespace ded::report {

void MapRegistry::add(std::unique_ptr<MapSection> section)
{
    const int pos = section->position();
    auto same =
        std::find_if(m_sections.begin(), m_sections.end(), [pos](const auto &s) { return s->position() == pos; });
    // Replacing destroys the old section, so pointers to it from find() dangle.
    if (same != m_sections.end())
        *same = std::move(section);
    else
        m_sections.push_back(std::move(section));
    // Sorting on every add lets callers register sections in any order.
    std::stable_sort(m_sections.begin(), m_sections.end(),
                     [](const auto &a, const auto &b) { return a->position() < b->position(); });
}

MapSection *MapRegistry::find(const QString &name) const
{
    for (const auto &s : m_sections)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

} // namespace ded::report
