#pragma once
// A silent abort ends the current action quietly: its message was already
// shown. Every layer may throw it (the driver, the windows, the checks); only
// the UI guard and the command-line tool catch it. Header-only and free of
// widgets, so that libraries without a window can use it.
#include <exception>

namespace ded {

class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "silent abort"; }
};

[[noreturn]] inline void abortSilently()
{
    throw SilentAbort();
}

} // namespace ded
