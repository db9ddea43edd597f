/*
 * Keeps one process-wide setup hook per engine and runs it directly in the caller, so what a hook
 * throws reaches that caller.
 */
#include "ConnectionSetup.h"

namespace ded::db {

namespace {
SetupHook &hookOf(Engine engine)
{
    static SetupHook sqlite, pg;
    return engine == Engine::Sqlite ? sqlite : pg;
}
} // namespace

void setConnectionSetupHook(Engine engine, SetupHook hook)
{
    hookOf(engine) = std::move(hook);
}

void runConnectionSetup(const ConnectionSetup &setup)
{
    if (const SetupHook &hook = hookOf(setup.engine))
        hook(setup);
}

} // namespace ded::db
