// bench_receipts: the receipt maps (interstate and import) on a large plant,
// on SQLite and (when a server is given) PostgreSQL, in one run. For each
// engine, map and period it times, over --repeat runs (best and median):
//   floor  a plain count/sum scan over the period's received items, the least
//          any statement over those rows can cost, read forward like the map
//          (on PostgreSQL a cursor, which never gets parallel workers);
//   query  the map's statement alone, read forward row by row as the map
//          reads it (bind, open, walk every row);
//   map    a whole press of the print button through the map driver, the
//          report written to a PDF file (as the command-line tool does);
// and prints query and map as ratios to the floor (best over best), the
// medians beside the bests, the load average and the peak memory.
//
//     bench_receipts [--days N] [--items-per-day N] [--pg CONNINFO]
//                    [--repeat N] [--keep-pdf DIR]
//
// The periods are the whole data (a year by default) and its last month.
// Without --pg the server of DED063_PG_CONNINFO is used; without either, only
// SQLite runs. The PostgreSQL run creates its own database (ded_bench_<pid>_<n>)
// and drops it at the end.
#include "BenchSupport.h"
#include "GroupFloors.h"
#include "db/Query.h"
#include "db/Session.h"
#include "driver/Driver.h"
#include "driver/PageHeader.h"
#include "erp_db.h"
#include "maps/Period.h"
#include "maps/Receipts.h"
#include "maps/Registry.h"
#include "maps/SqlMapSection.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace ded;
using bench::BenchPorts;
using bench::pdfPageCount;
using bench::seconds;
using bench::Stats;
using bench::timed;

struct Options {
    int days = 365;
    int itemsPerDay = 400;
    std::string pg; // server conninfo; empty: SQLite only
    int repeat = 3;
    QString keepPdf; // folder to keep the PDF files in
};

Options parse(int argc, char **argv)
{
    Options o;
    bench::parseOptions(argc, argv, "bench_receipts",
                        "usage: bench_receipts [--days N] [--items-per-day N] [--pg CONNINFO]\n"
                        "                      [--repeat N] [--keep-pdf DIR]\n",
                        {
                            {"--days", &o.days},
                            {"--items-per-day", &o.itemsPerDay},
                            {"--pg", &o.pg},
                            {"--repeat", &o.repeat},
                            {"--keep-pdf", &o.keepPdf},
                        },
                        o.pg);
    return o;
}

struct Period {
    QString label;
    QDate first, last;
};

struct Row {
    QString engine;
    QString map;
    QString period;
    qint64 items = 0;
    Stats floor;
    int rows = 0;
    Stats query;
    int pages = 0;
    Stats whole; // the map to PDF
};

// The floor: every received item of the period, counted and weighed.
const QStringList kFloorSql = {
    QStringLiteral("select count(*) as n, sum(irp.peso) as peso"),
    QStringLiteral("  from kelmo_ven.recepcao_produto rp"),
    QStringLiteral("  join kelmo_ven.item_recepcao_produto irp on irp.id_recepcao_produto = rp.id_recepcao_produto"),
    QStringLiteral(" where rp.data_recepcao >= :data_inicial and rp.data_recepcao < :data_final_excl"),
};

struct BenchMap {
    QString name;      // section name
    QString statement; // resource
    bool interstate;
};

const BenchMap kMaps[] = {
    {QStringLiteral("recebimento-interestadual"), QStringLiteral("recebimento_interestadual.sql"), true},
    {QStringLiteral("recebimento-importacao"), QStringLiteral("recebimento_importacao.sql"), false},
};

// The window's defaults (closed receipts of every type), company 1.
report::MapParams paramsFor(const Period &period, const BenchMap &map)
{
    report::MapParams p;
    p.ckMapaRecebimento = true;
    p.ckInterMapRec = map.interstate;
    p.ckImpMapRec = !map.interstate;
    p.codigoEmpresa = 1;
    p.empresaTexto = report::empresaTexto(1, QStringLiteral("Frigorífico Um"));
    p.dataInicial = period.first;
    p.dataFinal = period.last;
    p.dataInicialTexto = period.first.toString(QStringLiteral("dd/MM/yyyy"));
    p.dataFinalTexto = period.last.toString(QStringLiteral("dd/MM/yyyy"));
    return p;
}

// Times the three measures for each map and period on the attached Data_Base.
void measure(const QString &engineName, const std::vector<Period> &periods, const Options &o, const QString &pdfDir,
             std::vector<Row> &out)
{
    db::setEmpresa(1);
    for (const BenchMap &map : kMaps) {
        for (const Period &period : periods) {
            const report::MapParams p = paramsFor(period, map);
            Row row;
            row.engine = engineName;
            row.map = map.interstate ? QStringLiteral("interest.") : QStringLiteral("import");
            row.period = period.label;

            db::Query floorQ;
            floorQ.setSql(kFloorSql);
            floorQ.setFetchMode(db::FetchMode::Forward);
            row.floor = timed(o.repeat, [&] {
                floorQ.close();
                maps::bindPeriod(floorQ, p);
                floorQ.open();
                row.items = floorQ.asInteger(QStringLiteral("n"));
            });
            floorQ.close();

            db::Query mapQ;
            mapQ.setSql(maps::loadStatement(map.statement));
            mapQ.setFetchMode(db::FetchMode::Forward);
            row.query = timed(o.repeat, [&] {
                mapQ.close();
                maps::bindReceipts(mapQ, p);
                mapQ.open();
                int n = 0;
                for (; !mapQ.eof(); mapQ.next())
                    ++n;
                row.rows = n;
            });
            mapQ.close();
            bench::GroupRow g{engineName, map.name, period.label};
            g.group = bench::timedGroup(
                o.repeat, map.interstate ? bench::kGroupRecebimentoInterestadual : bench::kGroupRecebimentoImportacao,
                period.first, period.last, &g.groupRows);
            g.rows = row.rows;
            g.query = row.query;
            bench::groupRows().push_back(g);

            const QString pdf = QDir(pdfDir).filePath(
                QStringLiteral("%1-%2-%3.pdf").arg(map.name, engineName, QString(period.label).replace(' ', '-')));
            auto registry = maps::makeMapRegistry();
            BenchPorts bench(pdf);
            auto ports = bench.ports();
            row.whole = timed(o.repeat, [&] {
                const report::DriverOutcome outcome = report::runDriver(p, *registry, ports, report::OutputMode::Print);
                if (outcome.produced != QStringList{map.name})
                    throw std::runtime_error("the driver produced no " + map.name.toStdString() + " map");
            });
            row.pages = pdfPageCount(pdf);

            std::fprintf(stderr, "  %s %s %s: floor %.3f s, query %.3f s, map %.3f s\n",
                         engineName.toUtf8().constData(), map.name.toUtf8().constData(),
                         period.label.toUtf8().constData(), row.floor.min, row.query.min, row.whole.min);
            out.push_back(row);
        }
    }
}

std::vector<Period> periodsFor(const Options &o)
{
    const QDate last(2026, 11, 30); // the demo's receipt data ends here
    const QDate first = last.addDays(1 - o.days);
    const QDate monthStart(2026, 11, 1);
    return {{QStringLiteral("%1 days").arg(o.days), first, last},
            {QStringLiteral("Nov 2026"), std::max(first, monthStart), last}};
}

erp::DemoSize demoSize(const Options &o)
{
    erp::DemoSize size;
    size.receiptDays = o.days;
    size.receiptItemsPerDay = o.itemsPerDay;
    return size;
}

void runSqlite(const Options &o, const QString &dir, const QString &pdfDir, std::vector<Row> &out)
{
    const std::string path = QDir(dir).filePath(QStringLiteral("bench.db")).toStdString();
    std::fprintf(stderr, "sqlite: building %d days x %d items...\n", o.days, o.itemsPerDay);
    const double load = seconds([&] { erp::createSqliteDemo(path, demoSize(o)); });
    std::fprintf(stderr, "sqlite: built in %.1f s\n", load);

    const auto erpDb = bench::AttachedErp::sqlite(path);
    measure(QStringLiteral("sqlite"), periodsFor(o), o, pdfDir, out);
}

void runPg(const Options &o, const QString &pdfDir, std::vector<Row> &out)
{
    const auto scratch = bench::pgScratch(o.pg);
    const std::string conninfo = scratch->conninfo();
    std::fprintf(stderr, "postgresql: building %d days x %d items...\n", o.days, o.itemsPerDay);
    const double load = seconds([&] { erp::createPgDemo(conninfo, demoSize(o)); });
    std::fprintf(stderr, "postgresql: built in %.1f s\n", load);

    const auto erpDb = bench::AttachedErp::postgres(conninfo);
    measure(QStringLiteral("postgresql"), periodsFor(o), o, pdfDir, out);
}

void printTable(const std::vector<Row> &rows, const Options &o)
{
    std::printf("\nreceipt maps, %d days x %d items/day, company 1, window defaults; best and median of %d runs;"
                " load average %s\n",
                o.days, o.itemsPerDay, o.repeat, bench::loadAverage().toUtf8().constData());
    std::printf("%-10s %-9s %-9s %7s %15s %6s %15s %7s %6s %15s %7s\n", "engine", "map", "period", "items",
                "floor s (med)", "rows", "query s (med)", "q/floor", "pages", "map s (med)", "m/floor");
    for (const Row &r : rows)
        std::printf("%-10s %-9s %-9s %7lld %7.3f (%5.3f) %6d %7.3f (%5.3f) %6.1fx %6d %7.3f (%5.3f) %6.1fx\n",
                    r.engine.toUtf8().constData(), r.map.toUtf8().constData(), r.period.toUtf8().constData(),
                    static_cast<long long>(r.items), r.floor.min, r.floor.median, r.rows, r.query.min, r.query.median,
                    r.query.min / r.floor.min, r.pages, r.whole.min, r.whole.median, r.whole.min / r.floor.min);
    std::printf("peak RSS %.1f MiB\n", bench::peakRssMiB());
    bench::printGroupTable();
}

} // namespace

int main(int argc, char **argv)
{
    const Options o = parse(argc, argv);
    bench::BenchApp app(argc, argv);

    bench::WorkFolders folders(o.keepPdf);
    if (!folders.valid()) {
        std::fprintf(stderr, "bench_receipts: cannot create a temporary folder\n");
        return 1;
    }

    std::vector<Row> rows;
    const int status = bench::runEngines(
        "bench_receipts", o.pg, [&] { runSqlite(o, folders.tmp(), folders.pdf(), rows); },
        [&] { runPg(o, folders.pdf(), rows); }, [&] { printTable(rows, o); });
    if (status != 0)
        return status;
    if (o.pg.empty())
        std::printf("(SQLite only: pass --pg CONNINFO or set DED063_PG_CONNINFO for PostgreSQL)\n");
    return 0;
}
