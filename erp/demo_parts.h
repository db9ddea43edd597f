#pragma once
// Shared pieces of the demo data writers: one file per map (demo_*.cpp), each
// with a write function that writeDemo() in demo.cpp calls in turn.
#include "demo_sink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ded::erp {

using Row = std::vector<Value>;
inline const Null null{};

inline Value I(std::int64_t v)
{
    return v;
}
inline Value D(double v)
{
    return v;
}
inline Value S(const char *v)
{
    return std::string(v);
}
inline Value S(const std::string &v)
{
    return v;
}

// Small deterministic generator (splitmix64): same numbers on every machine.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // whole grams in [lo, hi] kilograms, as kilograms
    double kg(int lo, int hi)
    {
        const std::uint64_t span = static_cast<std::uint64_t>(hi - lo) * 1000 + 1;
        return (static_cast<double>(lo) * 1000 + static_cast<double>(next() % span)) / 1000.0;
    }

private:
    std::uint64_t s_;
};

inline void table(Sink &s, const std::string &name, const std::vector<std::string> &cols, const std::vector<Row> &rows)
{
    s.begin(name, cols);
    for (const Row &r : rows)
        s.row(r);
    s.end();
}

// The demo month.
inline const DateTime kMonth{2026, 11, 1};

} // namespace ded::erp
