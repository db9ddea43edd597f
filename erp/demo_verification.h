#pragma once
// Demo data of the product verification listing (demo_verification.cpp).
#include "demo_sink.h"

namespace ded::erp {

void writeVerification(Sink &s);

} // namespace ded::erp
