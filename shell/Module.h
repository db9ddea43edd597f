#pragma once
// Lifecycle of the module inside its host: start-up at load, adoption of the
// host's connection (DOVovo), report windows, and shut-down (LibExit).
#include "db/ConnectionSetup.h"
#include "include/ded063.h"

#include <QDateTime>
#include <QString>
#include <functional>

class QWidget;

namespace ded {
class TDataModule_Library;
}
namespace ded::errors {
class TF_Erro;
}

namespace ded::shell {

// Creates the application object when the host has none, the module-wide
// objects in their order, and sets the short date format. Idempotent.
void startUp();

// Host handle adoption, session parameters and language.
// The host's handle as the database layer takes it; throws DbError for an
// engine value the module does not know.
db::NativeHandle adoptedHandle(const Ded063DbHandle &handle);
void doVovo(const Ded063DbHandle *handle);

// The server and local clocks may differ by at most 0.125 day (3 hours,
// inclusive) for a modal opening.
bool clocksAgree(const QDateTime &server, const QDateTime &local);

using Clock = std::function<QDateTime()>;
// Creates a new report window. Modal: clock check first (warning and no
// window when it fails), show modally, destroy before returning. Non-modal:
// show and return; the window is kept until libExit.
void openReportWindow(bool modal, const Clock &serverClock, const Clock &localClock);
void openReportWindow(bool modal);

// Releases the module-wide objects (reference cleared before each release),
// the report windows still alive, and the application object if the module
// created it.
void libExit();

// Module-wide objects (null before start-up and after libExit).
TDataModule_Library *dataModule();
errors::TF_Erro *errorDialog();
QWidget *lastReportWindow();

// The message shown when the clocks disagree.
inline const char *kClockMessage = "Data/hora do servidor é muito diferente do computador local.";

} // namespace ded::shell
