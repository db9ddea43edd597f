#pragma once
// Spanish captions of the standard message-box buttons and titles, following
// the language dispatcher. Portuguese and English keep Qt's own texts.
#include <QString>

namespace ded {

// Installs (once) a translator on the application that supplies the Spanish
// button texts while the dispatcher's language is Spanish. Needs a
// QCoreApplication; does nothing without one.
void installMessageTexts();
// Removes and releases that translator; the next installMessageTexts()
// installs a new one.
void removeMessageTexts();

// The standard warning title of the active language ("Advertencia" in
// Spanish; "Warning" otherwise).
QString warningTitle();

} // namespace ded
