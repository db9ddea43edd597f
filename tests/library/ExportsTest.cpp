// The built library exports the three entry points with C linkage and
// nothing of its internals.
#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <string>

#ifndef DED063_LIBRARY_PATH
#error "DED063_LIBRARY_PATH must name the built library"
#endif

namespace {

std::string dynamicSymbols()
{
    std::string cmd = std::string("nm -D --defined-only ") + DED063_LIBRARY_PATH;
    std::unique_ptr<FILE, int (*)(FILE *)> p(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    char buf[4096];
    while (p && fgets(buf, sizeof buf, p.get()))
        out += buf;
    return out;
}

} // namespace

TEST(Exports, EntryPointsHaveCLinkageAndInternalsStayHidden)
{
    const std::string syms = dynamicSymbols();
    ASSERT_FALSE(syms.empty());
    for (const char *name : {" T DOVovo\n", " T Ex_F_RMapa_SIGSIF_DED063\n", " T LibExit\n"})
        EXPECT_NE(syms.find(name), std::string::npos) << name << "\n" << syms;
    // No C++ symbol of the module leaks out of the library.
    EXPECT_EQ(syms.find("_ZN3ded"), std::string::npos);
}
