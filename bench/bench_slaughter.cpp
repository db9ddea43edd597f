// bench_slaughter: the slaughter map at three sizes on SQLite and (when a
// server is given) PostgreSQL, in one run. For each engine and size it
// measures, min and median of --repeat runs:
//   floor  a plain count/sum scan over the period's carcass rows, the least
//          any statement over those rows can cost;
//   query  the map's statement alone (bind, open, every row read),
//          read forward as the map reads it (floor likewise, so that both
//          run with the same engine settings);
//   map    the whole command-line tool as its own process (start-up, query,
//          layout, PDF), with its peak resident memory and the PDF's size;
// and prints query and map as ratios to the floor, plus the start-up of a
// map with no rows. The sizes:
//   month  703 rows / 15 pages      (a month of a 2,000 head/day plant)
//   year   8,454 rows / 183 pages   (its year)
//   large  about 100,000 rows / 2,150 pages (twelve years of that plant)
//
//     bench_slaughter [--pg CONNINFO] [--repeat N] [--no-large] [--keep-pdf DIR]
//                     [--cli PATH]
//
// Without --pg the server of DED063_PG_CONNINFO is used; without either, only
// SQLite runs. The PostgreSQL run creates its own database (ded_bench_<pid>_<n>)
// and drops it at the end.
#include "BenchSupport.h"
#include "GroupFloors.h"
#include "db/Query.h"
#include "db/Session.h"
#include "driver/Driver.h"
#include "erp_db.h"
#include "maps/Period.h"
#include "maps/Slaughter.h"
#include "maps/SqlMapSection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace ded;
using bench::pdfPageCount;
using bench::Stats;
using bench::stats;
using bench::timed;

struct Options {
    std::string pg; // server conninfo; empty: SQLite only
    int repeat = 5;
    bool large = true;
    QString keepPdf; // folder to keep the PDF files in
    QString cli;     // the command-line tool
};

Options parse(int argc, char **argv)
{
    Options o;
    bench::parseOptions(argc, argv, "bench_slaughter",
                        "usage: bench_slaughter [--pg CONNINFO] [--repeat N] [--no-large] [--keep-pdf DIR]\n"
                        "                       [--cli PATH]\n",
                        {
                            {"--pg", &o.pg},
                            {"--repeat", &o.repeat},
                            {"--no-large", &o.large, false},
                            {"--keep-pdf", &o.keepPdf},
                            {"--cli", &o.cli},
                        },
                        o.pg);
    return o;
}

struct Period {
    QString label;
    QDate first, last;
};

// A demo plant and the periods measured on it.
struct Plant {
    erp::DemoSize size;
    std::vector<Period> periods;
};

std::vector<Plant> plantsFor(const Options &o)
{
    const QDate end(2026, 11, 30); // the demo's slaughter data ends here
    std::vector<Plant> plants{{erp::DemoSize{365, 2000},
                               {{QStringLiteral("empty"), QDate(2020, 1, 1), QDate(2020, 1, 31)},
                                {QStringLiteral("month"), QDate(2026, 11, 1), end},
                                {QStringLiteral("year"), end.addDays(-364), end}}}};
    if (o.large)
        plants.push_back({erp::DemoSize{4320, 2000}, {{QStringLiteral("large"), end.addDays(-4319), end}}});
    return plants;
}

struct Row {
    QString engine;
    QString size;
    int rows = 0;
    int pages = 0;
    Stats floor, query, map, cpu;
    double rssMb = 0; // peak resident memory of the tool, largest of the runs
    qint64 pdfBytes = 0;
    int exitCode = 0;
};

// The floor: every carcass of the period's lots, counted and weighed.
const QStringList kFloorSql = {
    QStringLiteral("select count(*) as n, sum(c.peso1 + c.peso2) as peso"),
    QStringLiteral("  from kelmo_pec.carcaca_pesagem c"),
    QStringLiteral("  join kelmo_pec.lote_abate l on l.id_lote_abate = c.id_lote_abate"),
    QStringLiteral(" where l.data >= :data_inicial and l.data < :data_final_excl"),
};

// Measures every period of a plant whose demo data the database holds;
// connection is the tool's --db PATH or --pg CONNINFO.
void measure(const QString &engineName, const Plant &plant, const QStringList &connection, const Options &o,
             const QString &pdfDir, std::vector<Row> &out)
{
    db::setEmpresa(1);
    for (const Period &period : plant.periods) {
        const report::MapParams p = bench::slaughterParams(period.first, period.last);
        Row row;
        row.engine = engineName;
        row.size = period.label;

        db::Query floorQ;
        floorQ.setSql(kFloorSql);
        floorQ.setFetchMode(db::FetchMode::Forward);
        row.floor = timed(o.repeat, [&] {
            floorQ.close();
            maps::bindPeriod(floorQ, p);
            floorQ.open();
        });

        db::Query mapQ;
        mapQ.setSql(maps::slaughterStatement(maps::loadStatement(QStringLiteral("abate.sql")), p));
        mapQ.setFetchMode(db::FetchMode::Forward);
        row.query = timed(o.repeat, [&] {
            mapQ.close();
            maps::bindSlaughter(mapQ, p);
            mapQ.open();
            int n = 0;
            for (; !mapQ.eof(); mapQ.next())
                ++n;
            row.rows = n;
        });
        mapQ.close();
        bench::GroupRow g{engineName, QStringLiteral("abate"), period.label};
        g.group = bench::timedGroup(o.repeat, bench::kGroupAbate, period.first, period.last, &g.groupRows);
        g.rows = row.rows;
        g.query = row.query;
        bench::groupRows().push_back(g);

        const QString pdf = QDir(pdfDir).filePath(QStringLiteral("abate-%1-%2.pdf").arg(engineName, period.label));
        QFile::remove(pdf);
        const QStringList args = connection + QStringList{QStringLiteral("--map"),     QStringLiteral("abate"),
                                                          QStringLiteral("--empresa"), QStringLiteral("1"),
                                                          QStringLiteral("--inicio"),  p.dataInicialTexto,
                                                          QStringLiteral("--fim"),     p.dataFinalTexto,
                                                          QStringLiteral("--out"),     pdf};
        std::vector<double> times, cpu;
        for (int i = 0; i < o.repeat; ++i) {
            const bench::ProcessRun run = bench::runTool(o.cli, args);
            times.push_back(run.seconds);
            cpu.push_back(run.cpu);
            row.rssMb = std::max(row.rssMb, run.rssMb);
            row.exitCode = run.exitCode;
        }
        row.map = stats(times);
        row.cpu = stats(cpu);
        row.pages = QFileInfo::exists(pdf) ? pdfPageCount(pdf) : 0;
        row.pdfBytes = QFileInfo::exists(pdf) ? QFileInfo(pdf).size() : 0;
        std::fprintf(stderr, "  %s %s: %d rows, floor %.3f s, query %.3f s, map %.3f s (exit %d)\n",
                     engineName.toUtf8().constData(), period.label.toUtf8().constData(), row.rows, row.floor.min,
                     row.query.min, row.map.min, row.exitCode);
        out.push_back(row);
    }
}

void runSqlite(const Options &o, const QString &dir, const QString &pdfDir, std::vector<Row> &out)
{
    for (const Plant &plant : plantsFor(o)) {
        const QString file = QDir(dir).filePath(QStringLiteral("plant-%1.db").arg(plant.size.headPerDay));
        const std::string path = file.toStdString();
        std::fprintf(stderr, "sqlite: building %d days x %d head...\n", plant.size.days, plant.size.headPerDay);
        erp::createSqliteDemo(path, plant.size);

        const auto erpDb = bench::AttachedErp::sqlite(path);
        measure(QStringLiteral("sqlite"), plant, {QStringLiteral("--db"), file}, o, pdfDir, out);
    }
}

void runPg(const Options &o, const QString &pdfDir, std::vector<Row> &out)
{
    const auto scratch = bench::pgScratch(o.pg);
    const std::string conninfo = scratch->conninfo();
    for (const Plant &plant : plantsFor(o)) {
        std::fprintf(stderr, "postgresql: building %d days x %d head...\n", plant.size.days, plant.size.headPerDay);
        erp::createPgDemo(conninfo, plant.size);
        const auto erpDb = bench::AttachedErp::postgres(conninfo);
        measure(QStringLiteral("postgresql"), plant, {QStringLiteral("--pg"), QString::fromStdString(conninfo)}, o,
                pdfDir, out);
    }
}

void printTable(const std::vector<Row> &rows, const Options &o, const QString &loadBefore)
{
    std::printf("\nslaughter map, company 1, all lines; min / median of %d runs; load average %s before, %s after\n",
                o.repeat, loadBefore.toUtf8().constData(), bench::loadAverage().toUtf8().constData());
    std::printf("%-10s %-6s %7s %5s %7s %15s %7s %15s %7s %6s %7s %9s\n", "engine", "size", "rows", "pages", "floor s",
                "query s", "q/floor", "map s (tool)", "m/floor", "cpu s", "RSS MB", "PDF bytes");
    for (const Row &r : rows) {
        const auto ratio = [&](double v) {
            return r.floor.min > 0.0005 ? QString::asprintf("%6.1fx", v / r.floor.min) : QStringLiteral("     -");
        };
        std::printf("%-10s %-6s %7d %5d %7.3f %7.3f/%7.3f %7s %7.3f/%7.3f %7s %6.3f %7.1f %9lld\n",
                    r.engine.toUtf8().constData(), r.size.toUtf8().constData(), r.rows, r.pages, r.floor.min,
                    r.query.min, r.query.median, ratio(r.query.min).toUtf8().constData(), r.map.min, r.map.median,
                    ratio(r.map.min).toUtf8().constData(), r.cpu.min, r.rssMb, static_cast<long long>(r.pdfBytes));
    }
    std::printf("floor: count and weight of the period's carcasses; query: the map's statement, every row fetched;\n"
                "map: the command-line tool as a whole process (wall seconds min/median, its CPU seconds min);\n"
                "ratios: min over the floor's min. The machine is shared: see the load average above.\n");
    bench::printGroupTable();
}

} // namespace

int main(int argc, char **argv)
{
    Options o = parse(argc, argv);
    bench::BenchApp app(argc, argv);
    if (o.cli.isEmpty())
        o.cli = QCoreApplication::applicationDirPath() + QStringLiteral("/../cli/ded063-map");
    if (!QFileInfo(o.cli).isExecutable()) {
        std::fprintf(stderr, "bench_slaughter: the command-line tool is not at %s (use --cli)\n",
                     o.cli.toLocal8Bit().constData());
        return 1;
    }

    bench::WorkFolders folders(o.keepPdf);
    if (!folders.valid()) {
        std::fprintf(stderr, "bench_slaughter: cannot create a temporary folder\n");
        return 1;
    }

    const QString loadBefore = bench::loadAverage();
    std::vector<Row> rows;
    return bench::runEngines(
        "bench_slaughter", o.pg, [&] { runSqlite(o, folders.tmp(), folders.pdf(), rows); },
        [&] { runPg(o, folders.pdf(), rows); }, [&] { printTable(rows, o, loadBefore); });
}
