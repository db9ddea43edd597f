#pragma once
// The "Printer" device: the print dialog and the printer. It needs the
// widget and print-support libraries, so it lives apart from the PDF device
// and the layout (in ded_engine_ui, with the viewer).
#include "Model.h"

class QWidget;

namespace ded::engine {

// Asks with the print dialog (page range and print to file allowed) unless
// withDialog is false, then lays the report out and prints the chosen pages
// as they come; no page is kept. The dialog offers the page count: pass it
// when known (the preview knows it), otherwise the layout runs once more,
// without drawing, to count the pages. Returns false when the user cancels or
// there is nothing to print.
bool printReport(Report &report, QWidget *parent = nullptr, bool withDialog = true, int knownPageCount = 0);

// Makes this the device of Report::print() for DeviceType::Printer (the
// report's showPrintDialog decides on the dialog).
void installPrinterDevice();

} // namespace ded::engine
