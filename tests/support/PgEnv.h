#pragma once
// Where the PostgreSQL tests find their server: DED063_PG_CONNINFO. Without it
// they skip, unless DED063_REQUIRE_PG is set (CI), where they fail.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace ded::test {

inline std::string pgConninfo()
{
    const char *c = std::getenv("DED063_PG_CONNINFO");
    return c ? std::string(c) : std::string();
}

inline bool pgRequired()
{
    return std::getenv("DED063_REQUIRE_PG") != nullptr;
}

} // namespace ded::test

// Use at the top of a PostgreSQL test (or SetUp).
#define DED_REQUIRE_PG()                                                                                               \
    do {                                                                                                               \
        if (::ded::test::pgConninfo().empty()) {                                                                       \
            if (::ded::test::pgRequired())                                                                             \
                FAIL() << "DED063_PG_CONNINFO is not set";                                                             \
            else                                                                                                       \
                GTEST_SKIP() << "no PostgreSQL server (DED063_PG_CONNINFO)";                                           \
        }                                                                                                              \
    } while (0)
