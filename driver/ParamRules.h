#pragma once
// Rules on the parameter snapshot that the driver, the maps and the
// command-line tool apply alike, before anything runs.
#include "MapParams.h"

#include <QDate>
#include <QString>

namespace ded::report {

// The latest final day a period may have: the day after it must still be a
// date of four-digit year, which SQLite compares as text
// ("10000-01-01" sorts before every other date).
inline const QDate kLastFinalDay(9999, 12, 30);
// False for a valid final day after kLastFinalDay (the window and the tool
// refuse such a period with the date message).
bool finalDayAccepted(const QDate &last);

// The one destination field serves both sales maps while the stock map is
// ticked: a state abbreviation is no country code for the international
// map, and a country code matches no state of the interstate map. Empty
// when the destination can serve both (only an empty one can), else the
// message that refuses it.
QString stockDestinationProblem(const MapParams &p);

} // namespace ded::report
