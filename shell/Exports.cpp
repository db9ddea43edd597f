// The three functions the host calls, with C linkage. Errors never cross into
// the host: they end the call and reach the module's error handler.
#include "Module.h"
#include "forms/Guard.h"
#include "include/ded063.h"

namespace {

// Start-up runs when the host loads the library.
struct LoadTimeStartUp {
    LoadTimeStartUp()
    {
        ded::guarded([] { ded::shell::startUp(); });
    }
} g_startUp;

} // namespace

extern "C" {

DED063_API void DED063_CALL DOVovo(intptr_t, Ded063DbHandle *handle, intptr_t)
{
    ded::guarded([handle] { ded::shell::doVovo(handle); });
}

DED063_API void DED063_CALL Ex_F_RMapa_SIGSIF_DED063(intptr_t, uint8_t modal)
{
    ded::guarded([modal] { ded::shell::openReportWindow(modal != 0); });
}

DED063_API void DED063_CALL LibExit(void)
{
    ded::guarded([] { ded::shell::libExit(); });
}

} // extern "C"
