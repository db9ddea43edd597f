#pragma once
// Demo data of the production map (demo_production.cpp).
#include "demo_sink.h"

namespace ded::erp {

struct DemoSize;

// Reference rows, the demo month's movements and, when `size` asks for it,
// a large plant's production lots and weighings.
void writeProduction(Sink &s, const DemoSize &size);

} // namespace ded::erp
