// bench_sales: the interstate and international sales maps on a large plant
// (one year of invoiced order items over 300 customers in 20 states and 10
// countries), on SQLite and (when a server is given) PostgreSQL, in one run.
// For each engine and period it times, best and median of --repeat runs:
//   floor  a plain count/sum scan over the period's invoiced order items of
//          the company, the least any statement over those rows can cost,
//          read forward as the map reads its statement (on PostgreSQL a
//          cursor, which the server never runs in parallel); the same scan
//          run as a plain statement (parallel workers allowed) is shown
//          beside it;
//   query  each map's statement alone, read forward row by row as the map
//          reads it (bind, open, walk every row);
//   map    a whole press of the print button through the map driver, the
//          report written to a PDF file (as the command-line tool does);
// and prints query and map as ratios to the floor, and the peak memory.
//
//     bench_sales [--days N] [--items-per-day N] [--pg CONNINFO]
//                 [--month] [--repeat N] [--keep-pdf DIR]
//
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
#include "maps/Registry.h"
#include "maps/Sales.h"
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

struct Options {
    int days = 365;
    int itemsPerDay = 2000;
    std::string pg;     // server conninfo; empty: SQLite only
    bool month = false; // also the last month of the data
    int repeat = 3;
    QString keepPdf; // folder to keep the PDF files in
};

Options parse(int argc, char **argv)
{
    Options o;
    bench::parseOptions(argc, argv, "bench_sales",
                        "usage: bench_sales [--days N] [--items-per-day N] [--pg CONNINFO]\n"
                        "                   [--month] [--repeat N] [--keep-pdf DIR]\n",
                        {
                            {"--days", &o.days},
                            {"--items-per-day", &o.itemsPerDay},
                            {"--pg", &o.pg},
                            {"--month", &o.month},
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
    QString period;
    QString map;
    qint64 items = 0;
    bench::Stats floorS;
    bench::Stats plainFloorS;
    int rows = 0;
    bench::Stats queryS;
    int pages = 0;
    bench::Stats mapS;
};

// The floor: every invoiced order item of the company in the period,
// counted and weighed.
const QStringList kFloorSql = {
    QStringLiteral("select count(*) as n, sum(ip.quantidade_peso) as peso"),
    QStringLiteral("  from kelmo_ven.pedido p"),
    QStringLiteral("  join kelmo_ven.item_pedido ip on ip.sequencial_pedido = p.sequencial_pedido"),
    QStringLiteral(" where p.codigo_empresa = 1 and p.situacao = 'F'"),
    QStringLiteral("   and p.data_faturamento >= :data_inicial and p.data_faturamento < :data_final_excl"),
};

struct SalesMap {
    QString name;      // section name
    QString statement; // resource
    bool international;
};

const SalesMap kMaps[] = {
    {QStringLiteral("vendas-interestadual"), QStringLiteral("vendas_interestadual.sql"), false},
    {QStringLiteral("vendas-internacional"), QStringLiteral("vendas_internacional.sql"), true},
};

report::MapParams paramsFor(const Period &period, bool international)
{
    report::MapParams p;
    p.ckMapaVendas = true;
    p.ckEstadualMapaVendas = !international;
    p.ckInternacionalMapaVendas = international;
    p.codigoEmpresa = 1;
    p.empresaTexto = report::empresaTexto(1, QStringLiteral("Frigorífico Um"));
    p.dataInicial = period.first;
    p.dataFinal = period.last;
    p.dataInicialTexto = period.first.toString(QStringLiteral("dd/MM/yyyy"));
    p.dataFinalTexto = period.last.toString(QStringLiteral("dd/MM/yyyy"));
    return p;
}

// Times the measures for each period and map on the attached Data_Base.
void measure(const QString &engineName, const std::vector<Period> &periods, const Options &o, const QString &pdfDir,
             std::vector<Row> &out)
{
    db::setEmpresa(1);
    for (const Period &period : periods) {
        const report::MapParams fp = paramsFor(period, false);
        db::Query plainFloorQ;
        plainFloorQ.setSql(kFloorSql);
        const bench::Stats plainFloorS = bench::timed(o.repeat, [&] {
            plainFloorQ.close();
            maps::bindPeriod(plainFloorQ, fp);
            plainFloorQ.open();
        });
        db::Query floorQ;
        floorQ.setSql(kFloorSql);
        floorQ.setFetchMode(db::FetchMode::Forward);
        const bench::Stats floorS = bench::timed(o.repeat, [&] {
            floorQ.close();
            maps::bindPeriod(floorQ, fp);
            floorQ.open();
        });
        const qint64 items = floorQ.asInteger(QStringLiteral("n"));
        if (items != plainFloorQ.asInteger(QStringLiteral("n")))
            throw std::runtime_error("the two floor scans counted different items");

        for (const SalesMap &m : kMaps) {
            const report::MapParams p = paramsFor(period, m.international);
            Row row;
            row.engine = engineName;
            row.period = period.label;
            row.map = m.name;
            row.items = items;
            row.floorS = floorS;
            row.plainFloorS = plainFloorS;

            db::Query mapQ;
            mapQ.setSql(maps::loadStatement(m.statement));
            mapQ.setFetchMode(db::FetchMode::Forward);
            row.queryS = bench::timed(o.repeat, [&] {
                mapQ.close();
                if (m.international)
                    maps::bindInternationalSales(mapQ, p);
                else
                    maps::bindInterstateSales(mapQ, p);
                mapQ.open();
                int n = 0;
                for (; !mapQ.eof(); mapQ.next())
                    ++n;
                row.rows = n;
            });
            mapQ.close();
            bench::GroupRow g{engineName, m.name, period.label};
            g.group = bench::timedGroup(
                o.repeat, m.international ? bench::kGroupVendasInternacional : bench::kGroupVendasInterestadual,
                period.first, period.last, &g.groupRows);
            g.rows = row.rows;
            g.query = row.queryS;
            bench::groupRows().push_back(g);

            const QString pdf = QDir(pdfDir).filePath(
                QStringLiteral("%1-%2-%3.pdf").arg(m.name, engineName, QString(period.label).replace(' ', '-')));
            auto registry = maps::makeMapRegistry();
            BenchPorts bench(pdf);
            auto ports = bench.ports();
            row.mapS = bench::timed(o.repeat, [&] {
                const report::DriverOutcome outcome = report::runDriver(p, *registry, ports, report::OutputMode::Print);
                if (outcome.produced != QStringList{m.name})
                    throw std::runtime_error("the driver produced no " + m.name.toStdString());
            });
            row.pages = pdfPageCount(pdf);

            std::fprintf(stderr, "  %s %s %s: floor %.3f s, query %.3f s, map %.3f s\n",
                         engineName.toUtf8().constData(), period.label.toUtf8().constData(),
                         m.name.toUtf8().constData(), row.floorS.min, row.queryS.min, row.mapS.min);
            out.push_back(row);
        }
    }
}

std::vector<Period> periodsFor(const Options &o)
{
    const QDate last(2026, 11, 30); // the demo's sales data ends here
    const QDate first = last.addDays(1 - o.days);
    std::vector<Period> ps{{QStringLiteral("%1 days").arg(o.days), first, last}};
    if (o.month) {
        const QDate monthStart(2026, 11, 1);
        ps.push_back({QStringLiteral("Nov 2026"), std::max(first, monthStart), last});
    }
    return ps;
}

erp::DemoSize sizeFor(const Options &o)
{
    erp::DemoSize size;
    size.salesDays = o.days;
    size.salesItemsPerDay = o.itemsPerDay;
    return size;
}

void runSqlite(const Options &o, const QString &dir, const QString &pdfDir, std::vector<Row> &out)
{
    const std::string path = QDir(dir).filePath(QStringLiteral("bench.db")).toStdString();
    std::fprintf(stderr, "sqlite: building %d days x %d items...\n", o.days, o.itemsPerDay);
    const double load = seconds([&] { erp::createSqliteDemo(path, sizeFor(o)); });
    std::fprintf(stderr, "sqlite: built in %.1f s\n", load);

    const auto erpDb = bench::AttachedErp::sqlite(path);
    measure(QStringLiteral("sqlite"), periodsFor(o), o, pdfDir, out);
}

void runPg(const Options &o, const QString &pdfDir, std::vector<Row> &out)
{
    const auto scratch = bench::pgScratch(o.pg);
    const std::string conninfo = scratch->conninfo();
    std::fprintf(stderr, "postgresql: building %d days x %d items...\n", o.days, o.itemsPerDay);
    const double load = seconds([&] { erp::createPgDemo(conninfo, sizeFor(o)); });
    std::fprintf(stderr, "postgresql: built in %.1f s\n", load);

    const auto erpDb = bench::AttachedErp::postgres(conninfo);
    measure(QStringLiteral("postgresql"), periodsFor(o), o, pdfDir, out);
}

void printTable(const std::vector<Row> &rows, const Options &o, const QString &loadBefore)
{
    std::printf("\nsales maps, %d days x %d invoiced items/day, company 1; best and median of %d runs;"
                " load average %s before, %s after\n",
                o.days, o.itemsPerDay, o.repeat, loadBefore.toUtf8().constData(),
                bench::loadAverage().toUtf8().constData());
    std::printf("%-10s %-9s %-20s %8s %5s %5s %15s %15s %15s %13s %15s %13s\n", "engine", "period", "map", "items",
                "rows", "pages", "plain floor s", "floor s", "query s", "q/floor", "map s", "m/floor");
    for (const Row &r : rows)
        std::printf(
            "%-10s %-9s %-20s %8lld %5d %5d %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f %5.1fx %5.1fx %7.3f %7.3f %5.1fx"
            " %5.1fx\n",
            r.engine.toUtf8().constData(), r.period.toUtf8().constData(), r.map.toUtf8().constData(),
            static_cast<long long>(r.items), r.rows, r.pages, r.plainFloorS.min, r.plainFloorS.median, r.floorS.min,
            r.floorS.median, r.queryS.min, r.queryS.median, r.queryS.min / r.floorS.min,
            r.queryS.median / r.floorS.median, r.mapS.min, r.mapS.median, r.mapS.min / r.floorS.min,
            r.mapS.median / r.floorS.median);
    std::printf("floor: the period's items counted and weighed, read forward as the map reads; plain floor: the\n"
                "same scan as a plain statement (PostgreSQL may run it in parallel); ratios over the floor.\n");
    std::printf("peak memory (RSS): %.1f MB\n", bench::peakRssMiB());
    bench::printGroupTable();
}

} // namespace

int main(int argc, char **argv)
{
    const Options o = parse(argc, argv);
    bench::BenchApp app(argc, argv);

    bench::WorkFolders folders(o.keepPdf);
    if (!folders.valid()) {
        std::fprintf(stderr, "bench_sales: cannot create a temporary folder\n");
        return 1;
    }

    const QString loadBefore = bench::loadAverage();
    std::vector<Row> rows;
    const int status = bench::runEngines(
        "bench_sales", o.pg, [&] { runSqlite(o, folders.tmp(), folders.pdf(), rows); },
        [&] { runPg(o, folders.pdf(), rows); }, [&] { printTable(rows, o, loadBefore); });
    if (status != 0)
        return status;
    if (o.pg.empty())
        std::printf("(SQLite only: pass --pg CONNINFO or set DED063_PG_CONNINFO for PostgreSQL)\n");
    return 0;
}
