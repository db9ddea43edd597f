#pragma once
// A command-line option of a map, declared beside the map's definition: the
// tool builds its --help and its parsing from the options of every map in the
// registry (an option several maps declare is read once). Setting a value
// and checking it against the database are the option's own; the tool only
// reads the text and reports the refusal (exit 2).
#include "MapParams.h"

#include <QList>
#include <QString>
#include <functional>

namespace ded::report {

enum class OptionValue {
    Flag,     // no value: set or not
    Code,     // a whole number, 0 = every
    CodeList, // whole numbers, comma-separated
    Text,
    Choice, // one of a few words
};

struct MapOption {
    QString name; // "lote" for --lote
    OptionValue value = OptionValue::Code;
    QString valueName; // "N" in the help text; empty for a flag
    QString help;
    QString defaultValue; // the text when the option is not given
    // Sets the snapshot from the option's text ("1" or "" for a flag).
    // Throws ded::Error (InvalidInput) for a text it cannot use.
    std::function<void(MapParams &, const QString &text)> set;
    // Checks the value set against the database once connected (the code
    // exists, the user may see it) and completes the snapshot (descriptions);
    // `text` is the option's text as typed, for the message. Throws
    // ded::Error (InvalidInput). Unset: nothing to check.
    std::function<void(MapParams &, const QString &text)> check;
};

// A code as typed on the command line: a whole number of at least 0 that a
// double holds exactly (the snapshot keeps codes as doubles). Throws
// ded::Error (InvalidInput) naming the option otherwise.
double parseCode(const QString &text, const QString &option);
// Comma-separated codes as the lines of a list field ("12", "15").
QStringList parseCodeList(const QString &text, const QString &option);

// --name N into a code field of the snapshot; checked against the window's
// code field `field` (driver/CodeTable.h) when not 0.
MapOption codeOption(const QString &name, const QString &help, double MapParams::*member, const char *field = nullptr);
// --name into a check box of the snapshot.
MapOption flagOption(const QString &name, const QString &help, bool MapParams::*member);

// The check of the window's code field `field` for a code set in the snapshot:
// the description goes to the snapshot's label, a code that does not exist is
// refused with the window's message, or "<what> <text> não encontrado(a)"
// where the window says nothing.
void checkCodeField(const char *field, MapParams &p, const QString &text);

// The options of every map, each name once, in registry order.
class MapRegistry;
QList<MapOption> registryOptions(const MapRegistry &registry);

} // namespace ded::report
