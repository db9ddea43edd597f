// bench_production: the production map on a large plant, on SQLite and (when a
// server is given) PostgreSQL, in one run. For each engine and period it
// times, min and median of --repeat runs:
//   floor  a plain count/sum scan over the company's production lots and
//          product weighings of the period, the least any statement over
//          those rows can cost (PostgreSQL may read it with parallel workers);
//   fwd    the same floor read forward through a cursor, as the map reads
//          its statement (PostgreSQL never runs a cursor in parallel);
//   query  the map's statement alone, read forward row by row as the map
//          reads it (bind, open, walk every row);
//   map    a whole press of the print button through the map driver, the
//          report written to a PDF file (as the command-line tool does);
// and prints query and map as ratios to the floor, and the query as a ratio
// to the floor read forward.
//
//     bench_production [--days N] [--lots-per-day N] [--weighings-per-day N]
//                    [--pg CONNINFO] [--month] [--repeat N] [--keep-pdf DIR]
//
// Peak memory (resident set) of the process is printed at the end.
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
#include "maps/Production.h"
#include "maps/Registry.h"
#include "maps/SqlMapSection.h"

#include <QDir>
#include <libpq-fe.h>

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
    int lotsPerDay = 200;
    int weighingsPerDay = 5000;
    std::string pg;     // server conninfo; empty: SQLite only
    bool month = false; // also the last month of the data
    int repeat = 3;
    QString keepPdf; // folder to keep the PDF files in
};

Options parse(int argc, char **argv)
{
    Options o;
    bench::parseOptions(argc, argv, "bench_production",
                        "usage: bench_production [--days N] [--lots-per-day N] [--weighings-per-day N]\n"
                        "                      [--pg CONNINFO] [--month] [--repeat N] [--keep-pdf DIR]\n",
                        {
                            {"--days", &o.days},
                            {"--lots-per-day", &o.lotsPerDay},
                            {"--weighings-per-day", &o.weighingsPerDay},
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
    qint64 movements = 0;
    Stats floor, floorForward;
    int rows = 0;
    Stats query;
    int pages = 0;
    Stats map;
};

// The floor: every lot and weighing of the company in the period, counted
// and weighed (through the company and date indexes every engine has).
const QStringList kFloorSql = {
    QStringLiteral("select count(*) as n, sum(m.peso) as peso"),
    QStringLiteral("  from (select le.peso from kelmo_pcp.lote_entrada le"),
    QStringLiteral("         where le.codigo_empresa = cast(:codigo_empresa as integer)"),
    QStringLiteral("           and le.data_producao >= :data_inicial and le.data_producao < :data_final_excl"),
    QStringLiteral("        union all"),
    QStringLiteral("        select p.peso from kelmo_pcp.pesagem_produto p"),
    QStringLiteral("         where p.codigo_empresa = cast(:codigo_empresa as integer)"),
    QStringLiteral("           and p.data_movimento >= :data_inicial and p.data_movimento < :data_final_excl) m"),
};

report::MapParams paramsFor(const Period &period)
{
    report::MapParams p;
    p.ckMapaProducao = true;
    p.ckVisualizaSobras = true;
    p.codigoEmpresa = 1;
    p.empresaTexto = report::empresaTexto(1, QStringLiteral("Frigorífico Um"));
    p.dataInicial = period.first;
    p.dataFinal = period.last;
    p.dataInicialTexto = period.first.toString(QStringLiteral("dd/MM/yyyy"));
    p.dataFinalTexto = period.last.toString(QStringLiteral("dd/MM/yyyy"));
    return p;
}

// Times the three measures for each period on the attached Data_Base.
void measure(const QString &engineName, const std::vector<Period> &periods, const Options &o, const QString &pdfDir,
             std::vector<Row> &out)
{
    db::setEmpresa(1);
    for (const Period &period : periods) {
        const report::MapParams p = paramsFor(period);
        Row row;
        row.engine = engineName;
        row.period = period.label;

        db::Query floorQ;
        floorQ.setSql(kFloorSql);
        const auto bindFloor = [&] {
            floorQ.setFloat(QStringLiteral("codigo_empresa"), p.codigoEmpresa);
            maps::bindPeriod(floorQ, p);
        };
        row.floor = timed(o.repeat, [&] {
            floorQ.close();
            bindFloor();
            floorQ.open();
        });
        row.movements = floorQ.asInteger(QStringLiteral("n"));
        floorQ.close();
        floorQ.setFetchMode(db::FetchMode::Forward);
        row.floorForward = timed(o.repeat, [&] {
            floorQ.close();
            bindFloor();
            floorQ.open();
            if (floorQ.asInteger(QStringLiteral("n")) != row.movements)
                throw std::runtime_error("the floor read forward counted other rows");
        });
        floorQ.close();

        db::Query mapQ;
        maps::fillProductionLists(p, nullptr);
        mapQ.setSql(maps::productionStatement(maps::loadStatement(QStringLiteral("producao.sql")), p));
        mapQ.setFetchMode(db::FetchMode::Forward);
        row.query = timed(o.repeat, [&] {
            mapQ.close();
            maps::bindProduction(mapQ, p);
            mapQ.open();
            int n = 0;
            for (; !mapQ.eof(); mapQ.next())
                ++n;
            row.rows = n;
        });
        mapQ.close();
        bench::GroupRow g{engineName, QStringLiteral("producao"), period.label};
        g.group = bench::timedGroup(o.repeat, bench::kGroupProducao, period.first, period.last, &g.groupRows);
        g.rows = row.rows;
        g.query = row.query;
        bench::groupRows().push_back(g);

        const QString pdf = QDir(pdfDir).filePath(
            QStringLiteral("producao-%1-%2.pdf").arg(engineName, QString(period.label).replace(' ', '-')));
        auto registry = maps::makeMapRegistry();
        BenchPorts bench(pdf);
        auto ports = bench.ports();
        row.map = timed(o.repeat, [&] {
            const report::DriverOutcome outcome = report::runDriver(p, *registry, ports, report::OutputMode::Print);
            if (outcome.produced != QStringList{QStringLiteral("producao")})
                throw std::runtime_error("the driver produced no production map");
        });
        row.pages = pdfPageCount(pdf);

        std::fprintf(stderr, "  %s %s: floor %.3f s, forward %.3f s, query %.3f s, map %.3f s\n",
                     engineName.toUtf8().constData(), period.label.toUtf8().constData(), row.floor.min,
                     row.floorForward.min, row.query.min, row.map.min);
        out.push_back(row);
    }
}

std::vector<Period> periodsFor(const Options &o)
{
    const QDate last(2026, 11, 30); // the demo's production data ends here
    const QDate first = last.addDays(1 - o.days);
    std::vector<Period> ps{{QStringLiteral("%1 days").arg(o.days), first, last}};
    if (o.month) {
        const QDate monthStart(2026, 11, 1);
        ps.push_back({QStringLiteral("Nov 2026"), std::max(first, monthStart), last});
    }
    return ps;
}

erp::DemoSize demoSize(const Options &o)
{
    erp::DemoSize size;
    size.days = o.days;
    size.productionLotsPerDay = o.lotsPerDay;
    size.weighingsPerDay = o.weighingsPerDay;
    return size;
}

void runSqlite(const Options &o, const QString &dir, const QString &pdfDir, std::vector<Row> &out)
{
    const std::string path = QDir(dir).filePath(QStringLiteral("bench.db")).toStdString();
    std::fprintf(stderr, "sqlite: building %d days x %d lots + %d weighings...\n", o.days, o.lotsPerDay,
                 o.weighingsPerDay);
    const double load = seconds([&] { erp::createSqliteDemo(path, demoSize(o)); });
    std::fprintf(stderr, "sqlite: built in %.1f s\n", load);

    const auto erpDb = bench::AttachedErp::sqlite(path);
    measure(QStringLiteral("sqlite"), periodsFor(o), o, pdfDir, out);
}

void runPg(const Options &o, const QString &pdfDir, std::vector<Row> &out)
{
    const auto scratch = bench::pgScratch(o.pg);
    const std::string conninfo = scratch->conninfo();
    std::fprintf(stderr, "postgresql: building %d days x %d lots + %d weighings...\n", o.days, o.lotsPerDay,
                 o.weighingsPerDay);
    const double load = seconds([&] { erp::createPgDemo(conninfo, demoSize(o)); });
    std::fprintf(stderr, "postgresql: built in %.1f s\n", load);

    // A server's year of movements has long been vacuumed: its visibility
    // map lets an index holding every column the map reads answer alone, as
    // the weighings' day index does. A table loaded a moment ago has none.
    const double vacuum = seconds([&] {
        erp::ConnectOptions options;
        options.engine = db::Engine::PostgreSql;
        options.where = QString::fromStdString(conninfo);
        options.beginSession = false;
        const auto conn = erp::openNative(options);
        PGresult *r = PQexec(conn->pg(), "VACUUM (ANALYZE) kelmo_pcp.pesagem_produto");
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok)
            throw std::runtime_error("PostgreSQL: VACUUM of the weighings failed");
    });
    std::fprintf(stderr, "postgresql: weighings vacuumed in %.1f s\n", vacuum);

    const auto erpDb = bench::AttachedErp::postgres(conninfo);
    measure(QStringLiteral("postgresql"), periodsFor(o), o, pdfDir, out);
}

void printTable(const std::vector<Row> &rows, const Options &o)
{
    std::printf("\nproduction map, %d days x (%d lots + %d weighings)/day, company 1, no filter;"
                " min / median of %d runs; load average %s\n",
                o.days, o.lotsPerDay, o.weighingsPerDay, o.repeat, bench::loadAverage().toUtf8().constData());
    std::printf("%-10s %-9s %9s %15s %15s %6s %15s %7s %7s %6s %15s %7s\n", "engine", "period", "movements", "floor s",
                "fwd s", "rows", "query s", "q/floor", "q/fwd", "pages", "map s", "m/floor");
    for (const Row &r : rows)
        std::printf("%-10s %-9s %9lld %7.3f/%7.3f %7.3f/%7.3f %6d %7.3f/%7.3f %6.1fx %6.1fx %6d %7.3f/%7.3f %6.1fx\n",
                    r.engine.toUtf8().constData(), r.period.toUtf8().constData(), static_cast<long long>(r.movements),
                    r.floor.min, r.floor.median, r.floorForward.min, r.floorForward.median, r.rows, r.query.min,
                    r.query.median, r.query.min / r.floor.min, r.query.min / r.floorForward.min, r.pages, r.map.min,
                    r.map.median, r.map.min / r.floor.min);
    std::printf("floor: count and weight of the company's lots and weighings of the period; fwd: the same read\n"
                "forward through a cursor as the map reads; ratios: min over min.\n");
}

} // namespace

int main(int argc, char **argv)
{
    const Options o = parse(argc, argv);
    bench::BenchApp app(argc, argv);

    bench::WorkFolders folders(o.keepPdf);
    if (!folders.valid()) {
        std::fprintf(stderr, "bench_production: cannot create a temporary folder\n");
        return 1;
    }

    std::vector<Row> rows;
    const int status = bench::runEngines(
        "bench_production", o.pg, [&] { runSqlite(o, folders.tmp(), folders.pdf(), rows); },
        [&] { runPg(o, folders.pdf(), rows); }, [&] { printTable(rows, o); });
    if (status != 0)
        return status;
    std::printf("peak resident memory: %.0f MB\n", bench::peakRssMiB());
    bench::printGroupTable();
    if (o.pg.empty())
        std::printf("(SQLite only: pass --pg CONNINFO or set DED063_PG_CONNINFO for PostgreSQL)\n");
    return 0;
}
