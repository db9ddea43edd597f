#pragma once
// Exceptions never cross Qt's event dispatch: every UI entry point (slot,
// event handler, exported function body) runs through guarded(). A SilentAbort
// ends the current action quietly (its message was already shown); any other
// error goes to the module's error handler.
#include "core/SilentAbort.h"

#include <exception>
#include <functional>
#include <stdexcept>

namespace ded {

using ErrorHandler = std::function<void(const std::exception &)>;

// Installs the module's error handler (a plain message box until the error
// dialog replaces it). Returns the previous one.
ErrorHandler setErrorHandler(ErrorHandler handler);
void handleError(const std::exception &e);

// Runs fn; swallows SilentAbort, hands other exceptions to the error handler.
// Returns true when fn completed normally.
bool guarded(const std::function<void()> &fn);

} // namespace ded

namespace ded {

// Hourglass cursor for the lifetime of the object; restored on every path,
// also when the scope is left by an exception. Nests.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_active = false;
};

} // namespace ded
