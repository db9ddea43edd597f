#pragma once
// A map is data plus a little code: its statement in a .sql resource
// (maps/sql/<name>.sql), a binding function from the parameter snapshot, its
// report template (maps/templates/<report>.report), the header texts it sets and
// one line in maps/Registry.cpp. SqlMapSection runs every map the same way:
// close, statement of this press, bind, header texts, open.
#include "driver/MapSection.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace ded::db {
class Query;
}
namespace ded::engine {
class Report;
}

namespace ded::maps {

struct MapDefinition {
    int position = 0;      // place in the driver's walk, 1..8
    QString name;          // "abate": command-line name
    QString caption;       // "Mapa de Abate"
    QString reportName;    // "ppRelAbate": template and component names
    QString noDataWarning; // "Mapa de Abate - Nenhuma informação encontrada!"
    QString statement;     // resource name under :/maps/sql/ ("abate.sql")

    std::function<bool(const report::MapParams &)> ticked;
    // Ticks the check boxes that produce this map (the command-line tool's
    // --map NAME); unset: the map cannot be chosen by name.
    std::function<void(report::MapParams &)> tick;
    // The statement of this press from the stored text (order switch, marked
    // sections); unset keeps the stored text as it is.
    std::function<QStringList(const QStringList &stored, const report::MapParams &)> adjust;
    std::function<void(db::Query &, const report::MapParams &)> bind;
    // (label component, text) pairs of the report header for this press.
    std::function<QList<std::pair<QString, QString>>(const report::SectionContext &)> headerLabels;
    // (printable check box component, ticked) pairs of the report header for this press.
    std::function<QList<std::pair<QString, bool>>(const report::SectionContext &)> headerChecks;
    // Other run-time changes of the report for this press (components shown
    // or hidden, check boxes), after the header labels.
    std::function<void(engine::Report &, const report::SectionContext &)> prepareReport;
    report::HeaderComponents headerComponents;
    // The map's command-line options (name, value, help, snapshot field, check).
    QList<report::MapOption> options;

    std::optional<report::StockFeed> stockFeed; // sections that feed the stock map
    bool abortsWhenEmpty = false;               // the stock map
    bool continuesAfterOutput = false;          // the stock map
    // Work before the statement opens (the stock map fills its work table
    // from ctx.stockInputs); runs on the same connection.
    std::function<void(const report::SectionContext &)> beforeOpen;
};

// The text of a statement resource (":/maps/sql/<file>"), one entry per line,
// trailing blank lines dropped. Throws std::runtime_error when it is missing.
QStringList loadStatement(const QString &file);

} // namespace ded::maps
