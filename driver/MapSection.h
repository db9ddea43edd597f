#pragma once
// One map section of the driver's walk. Each map (slaughter, receipts, sales,
// production, stock, verification) is a section object; the driver knows only
// this interface, so a new map plugs in by adding its section to the
// MapRegistry. Header-only on purpose: the maps library implements it without
// linking the driver library.
#include "MapOption.h"
#include "MapParams.h"

#include <QString>
#include <optional>
#include <vector>

namespace ded::engine {
class Report;
class RowSource;
} // namespace ded::engine

namespace ded::report {

// Run-time header texts common to every map, computed once per press.
struct HeaderTexts {
    QString empresa;  // " 01 - NAME"
    QString periodo;  // "01/03/2025 à 31/03/2025"
    QString grupoSif; // "1234 - FRIGORIFICO" or the label alone
    QString categoriaSif;
    QString destino; // text of lbDestino
};

// The run-time components of a report's header and footer that the
// before-print handler fills.
struct HeaderComponents {
    QString userLabel; // "pplNomeUsuarioMPAbate"
    QString logoImage; // "ppImageLogo"
    QString sifLabel;  // "ppLabel1"; empty for a report without SIF label
};

// How a section's rows enter the stock map's work table: in `copyOrder`
// (lowest first), each row dated by `dayColumn`, its weight multiplied by
// `sign` (+1 production and receipts, -1 sales).
struct StockFeed {
    int copyOrder = 0;
    QString dayColumn;
    int sign = 1;
};

// One open source of the stock step: the rows of a section's open query.
struct StockInput {
    QString section; // name() of the section
    engine::RowSource *rows = nullptr;
    StockFeed feed;
};

class MessagePort;

struct SectionContext {
    const MapParams &params;
    const HeaderTexts &texts;
    // Filled by the driver while the stock map is ticked: the sections that
    // feed it, opened earlier in the same press, in the order they opened.
    std::vector<StockInput> stockInputs;
    // Where a section shows its own warnings while it prepares (the
    // production map's invalid list codes); null: nowhere.
    MessagePort *messages = nullptr;
};

class MapSection {
public:
    virtual ~MapSection() = default;

    // Place in the walk: 1 slaughter ... 8 verification.
    virtual int position() const = 0;
    // Short name ("abate"), used by the command-line tool and in messages to developers.
    virtual QString name() const = 0;
    // Title of the printed map ("Mapa de Abate").
    virtual QString caption() const = 0;
    // Ticks the window's check boxes that produce this map, so that a caller
    // without a window (the command-line tool's --map) can choose it by name.
    // A section that cannot be chosen that way leaves the snapshot as it is.
    virtual void tick(MapParams &) const {}
    // The map's own command-line options (driver/MapOption.h).
    virtual QList<MapOption> options() const { return {}; }
    // Component names of the map's report ("ppRelAbate").
    virtual QString reportName() const = 0;
    virtual bool ticked(const MapParams &p) const = 0;
    // Warning shown when the query returns no rows.
    virtual QString noDataWarning() const = 0;

    // Sections that feed the stock map (receipts, sales, production) only open
    // their query while the stock map is ticked, and hand their rows over.
    virtual std::optional<StockFeed> stockFeed() const { return std::nullopt; }
    bool feedsStock() const { return stockFeed().has_value(); }
    // The stock section aborts the press when it has no rows ...
    virtual bool abortsWhenEmpty() const { return false; }
    // ... and lets the next section follow its report.
    virtual bool continuesAfterOutput() const { return false; }

    // Close the query, set its statement for this press, bind its parameters
    // from ctx.params, set the header texts, open it. Database errors propagate.
    virtual void open(const SectionContext &ctx) = 0;
    virtual bool isEmpty() const = 0;
    // The rows of the open query, from the first row (the report's pipeline,
    // the data output and the stock step read them).
    virtual engine::RowSource &rows() = 0;
    // The report to output; valid after open().
    virtual engine::Report *report() = 0;
    // Components of that report filled before each print.
    virtual HeaderComponents headerComponents() const { return {}; }
};

} // namespace ded::report
