#pragma once
// The module-wide search dialogs: created once at start-up, in the order
// TF_PesquisaGlobal, TF_PesquisaGlobal2, TF_PesquisaGlobal5,
// TF_PesquisaGlobal5Report, reused by every lookup and released at shut-down
// in the same order (each reference cleared before its dialog goes).
#include "PesquisaGlobal.h"
#include "PesquisaGlobal5Report.h"
#include "SearchDialog.h"

namespace ded::lookup {

// Creates the four dialogs (those not yet there). Needs a QApplication.
void createSharedDialogs();
void releaseSharedDialogs();

// The shared instances. A window used without the module's start-up (a test,
// a tool) gets them created on first use.
TF_PesquisaGlobal *F_PesquisaGlobal();
TF_PesquisaGlobal2 *F_PesquisaGlobal2();
TF_PesquisaGlobal5 *F_PesquisaGlobal5();
TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report();

// True while the instance exists (without creating it).
bool sharedDialogsCreated();

} // namespace ded::lookup
