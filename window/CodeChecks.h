#pragma once
// Code fields of the SIGSIF report window: the check that runs when a code
// field is left (the code is looked up and its description written to the
// field's label, or the user is told it does not exist), the lookup buttons
// and F3, the list fields' handlers, and the enabling rules that follow a
// found code. Every field is one row of the table in CodeChecks.cpp, read by
// one handler.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace ded::report {

class TF_RMapa_SIGSIF_DED063;

// Wires the checks, buttons, F3 keys and list handlers into the window.
void installCodeChecks(TF_RMapa_SIGSIF_DED063 &window);

// What the table says about one code field (exposed for tests).
enum class CodeRule {
    Plain,              // description to the label
    FamilyEnablesGroup, // found: enable the group, focus to the yield family; 0 clears the group
    GroupNeedsFamily,   // refused while the family is 0
    SalesLine,          // looked up by its text, two steps (sequence number, description)
    Destination,        // country or state by the sales variant ticked
    CategoryOfProducts, // NumCategoriaProd: checks NumCategoria, changes no label
};

enum class LookupKind { None, Global, Global5, Global5Report, Multiple };

struct CodeCheck {
    const char *field;          // object name of the field
    const char *button;         // lookup button ("" none)
    const char *label;          // description label ("" none)
    const char *table;          // lookup of the description
    const char *column;
    const char *key;
    const char *extra;          // column compared with a second value ("" none)
    const char *zeroLabel;      // label for a code of 0
    const char *notFoundBox;    // message box when not found (nullptr: silent)
    const char *notFoundLabel;  // label when not found (nullptr: unchanged)
    bool retorno;               // the description goes through wRetorno
    CodeRule rule;
    LookupKind lookup;
    bool valueResult;           // the lookup writes the value (else the text)
};

const QList<CodeCheck> &codeFields();

// Lookup statements of the buttons, by button name.
QString lookupStatement(const QString &button);

// First column of the first row of
//   SELECT <column> FROM <table> WHERE <key> = :chave [AND <extra> = :extra]
// with the key bound as text and the extra value as a number; null when there
// is no row.
QVariant describeCode(const QString &table, const QString &column, const QString &key,
                      const QString &keyText, const QString &extra = QString(),
                      double extraValue = 0);

} // namespace ded::report
