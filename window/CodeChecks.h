#pragma once
// Code fields of the SIGSIF report window: the check that runs when a code
// field is left (the code is looked up and its description written to the
// field's label, or the user is told it does not exist), the lookup buttons
// and F3, the list fields' handlers, and the enabling rules that follow a
// found code. Every field is one row of the shared table (driver/CodeTable.h),
// read by one handler.
#include "driver/CodeTable.h"

namespace ded::report {

class TF_RMapa_SIGSIF_DED063;

// Wires the checks, buttons, F3 keys and list handlers into the window.
void installCodeChecks(TF_RMapa_SIGSIF_DED063 &window);

} // namespace ded::report
