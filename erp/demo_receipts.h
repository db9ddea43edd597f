#pragma once
// Demo data of the receipt maps (demo_receipts.cpp).
#include "demo_sink.h"

namespace ded::erp {

// Products, senders and countries of the receipt maps, the receipts of the
// demo month, and the bulk volume of DemoSize::receiptDays.
void writeReceipts(Sink &s, const DemoSize &size);

} // namespace ded::erp
