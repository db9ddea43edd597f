#pragma once
// Demo data of the sales maps (interstate and international sales).
#include "demo_parts.h"

namespace ded::erp {

// Products, customers, order categories, and the orders, containers,
// export invoices and returns of the demo month; with size.salesDays, a
// large plant's year of sales on top.
void writeSales(Sink &s, const DemoSize &size);

} // namespace ded::erp
