#pragma once
// The code fields of the SIGSIF parameters as one table, read by the report
// window (its field checks, lookup buttons and F3 keys) and by the
// command-line tool (its option checks): which table and column describe a
// code, the labels and messages of a code that is 0 or not found, and the
// snapshot fields a check reads and writes. Also the statements both read:
// the companies and the production lines the user may work on. No widgets.
#include "MapParams.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace ded::report {

enum class CodeRule {
    Plain,              // description to the label
    FamilyEnablesGroup, // found: enable the group, focus to the yield family; 0 clears the group
    GroupNeedsFamily,   // refused while the family is 0
    SalesLine,          // looked up by its text, two steps (sequence number, description)
    Destination,        // country or state by the sales variant ticked
    CategoryOfProducts, // NumCategoriaProd: checks NumCategoria, changes no label
};

// The search dialog behind the field's lookup button.
enum class LookupKind { None, Global, Global5, Global5Report, Multiple };

// The second value a row's extra column is compared with.
enum class ExtraValue { None, Company, Family };

struct CodeCheck {
    const char *field;  // object name of the window's field
    const char *button; // lookup button ("" none)
    const char *label;  // description label ("" none)
    const char *table;  // lookup of the description
    const char *column;
    const char *key;
    const char *extra;         // column compared with a second value ("" none)
    const char *zeroLabel;     // label for a code of 0
    const char *notFoundBox;   // message box when not found (nullptr: silent)
    const char *notFoundLabel; // label when not found (nullptr: unchanged)
    bool retorno;              // the description goes through wRetorno (found: not blank)
    CodeRule rule;
    LookupKind lookup;
    bool valueResult; // the lookup writes the value (else the text)
    ExtraValue extraValue;
    // The snapshot's code and description of this field (null: none).
    double MapParams::*code;
    QString MapParams::*description;
    const char *what; // the field in the tool's messages ("lote")
};

const QList<CodeCheck> &codeFields();
// The row of a field by its object name; null when there is none.
const CodeCheck *codeField(const QString &field);

// Lookup statements of the buttons, by button name.
QString lookupStatement(const QString &button);

// First column of the first row of
//   SELECT <column> FROM <table> WHERE <key> = :chave [AND <extra> = :extra]
// on Data_Base; null when there is no row. A numeric key is bound as a number
// (a code past the column's range is then simply not found), a text key as
// text; the extra value as a number.
QVariant describeCode(const QString &table, const QString &column, const QString &key, const QVariant &keyValue,
                      const QString &extra = QString(), double extraValue = 0);

// The description of a code of a Plain, FamilyEnablesGroup or
// GroupNeedsFamily row, the extra value taken from the snapshot; nullopt when
// the code is not found (for a wRetorno row: a blank description).
std::optional<QString> describeField(const CodeCheck &f, double code, const MapParams &p);

// The sales line typed in NumLinha: its sequence number and description;
// nullopt when no line has that code.
struct SalesLine {
    double sequencial;
    QString descricao;
};
std::optional<SalesLine> describeSalesLine(const QString &typed);

// The destination typed in edDestino: a country by its code (international
// sales) or a state by its abbreviation; nullopt when not found (a country
// text that is no whole number names no country).
std::optional<QString> describeDestination(const QString &typed, bool international);
// The not-found box of the destination.
QString destinationNotFound(bool international);

// The companies the database user may see (codigo_empresa, razao_social),
// ordered by code; the list shows empresaTexto(code, razao_social). With
// `oneCompany` the statement takes :codigo_empresa and returns at most that
// company.
QStringList companyStatement(bool oneCompany = false);

// The production lines of the company :codigo_empresa that the session user
// may work on (id_linha_producao, descricao).
enum class LinesFor {
    WindowList,       // slaughter lines after a first row "<Todas>" of code 0
    Lookup,           // every process type, ordered by description
    OneSlaughterLine, // the slaughter line :id_linha_producao, when it is one of them
};
QStringList userLinesStatement(LinesFor use);

} // namespace ded::report
