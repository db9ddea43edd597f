// bench_progress: what reporting progress costs a press. The slaughter map of
// a year (8,454 rows / 183 pages) and of twelve years (about 100,000 rows /
// 2,150 pages) of a 2,000 head/day plant, through the driver to a PDF file,
// on SQLite and (when a server is given) PostgreSQL, in one run: each round
// runs the press without a progress token and then with one whose listener
// draws the command-line tool's progress line (to /dev/null, every 100 ms),
// alternating, so that both see the same machine load. Prints min and median
// of both and their ratios (with / without).
//
//     bench_progress [--pg CONNINFO] [--repeat N] [--no-large]
//
// Without --pg the server of DED063_PG_CONNINFO is used; without either, only
// SQLite runs. The PostgreSQL run creates its own database and drops it.
#include "BenchSupport.h"
#include "cli/ProgressLine.h"
#include "core/Progress.h"
#include "db/Session.h"
#include "driver/Driver.h"
#include "driver/MapRegistry.h"
#include "erp_db.h"
#include "maps/Registry.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace ded;

struct Options {
    std::string pg;
    int repeat = 7;
    bool large = true;
};

struct Plant {
    QString label;
    erp::DemoSize size;
};

std::vector<Plant> plantsFor(const Options &o)
{
    std::vector<Plant> plants{{QStringLiteral("year"), erp::DemoSize{365, 2000}}};
    if (o.large)
        plants.push_back({QStringLiteral("large"), erp::DemoSize{4320, 2000}});
    return plants;
}

struct Row {
    QString engine, size;
    qint64 rows = 0;
    int pages = 0;
    bench::Stats off, on;
};

// One press of the slaughter map over the whole demo period of the plant.
double press(const erp::DemoSize &size, const QString &pdf, Progress *progress)
{
    const QDate last(2026, 11, 30);
    const report::MapParams p = bench::slaughterParams(last.addDays(1 - size.days), last);
    auto registry = maps::makeMapRegistry();
    bench::BenchPorts out(pdf);
    auto ports = out.ports();
    return bench::seconds([&] {
        std::optional<ProgressScope> scope;
        if (progress)
            scope.emplace(*progress);
        report::runDriver(p, *registry, ports, report::OutputMode::Print);
    });
}

void measure(const QString &engine, const Plant &plant, const Options &o, const QString &dir, std::vector<Row> &out)
{
    db::setEmpresa(1);
    const QString pdf = QDir(dir).filePath(QStringLiteral("abate-%1-%2.pdf").arg(engine, plant.label));
    FILE *devNull = std::fopen("/dev/null", "w");
    Row row;
    row.engine = engine;
    row.size = plant.label;
    press(plant.size, pdf, nullptr); // warm-up: caches, fonts
    std::vector<double> off, on;
    for (int i = 0; i < o.repeat; ++i) {
        off.push_back(press(plant.size, pdf, nullptr));
        cli::ProgressLine line(devNull, true);
        Progress progress(&line);
        on.push_back(press(plant.size, pdf, &progress));
        row.rows = progress.rows();
        row.pages = progress.pages();
    }
    std::fclose(devNull);
    row.off = bench::stats(off);
    row.on = bench::stats(on);
    std::fprintf(stderr, "  %s %s: %lld rows, %d pages, off %.3f s, on %.3f s\n", engine.toUtf8().constData(),
                 plant.label.toUtf8().constData(), static_cast<long long>(row.rows), row.pages, row.off.min,
                 row.on.min);
    out.push_back(row);
}

void printTable(const std::vector<Row> &rows, const Options &o, const QString &loadBefore)
{
    std::printf("\nslaughter map to PDF through the driver, without / with progress, alternating; min / median of %d "
                "rounds; load average %s before, %s after\n",
                o.repeat, loadBefore.toUtf8().constData(), bench::loadAverage().toUtf8().constData());
    std::printf("%-10s %-6s %7s %5s %17s %17s %9s %9s\n", "engine", "size", "rows", "pages", "off s min/med",
                "on s min/med", "on/off min", "on/off med");
    for (const Row &r : rows)
        std::printf("%-10s %-6s %7lld %5d %8.3f/%8.3f %8.3f/%8.3f %9.3f %9.3f\n", r.engine.toUtf8().constData(),
                    r.size.toUtf8().constData(), static_cast<long long>(r.rows), r.pages, r.off.min, r.off.median,
                    r.on.min, r.on.median, r.on.min / r.off.min, r.on.median / r.off.median);
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    bench::parseOptions(argc, argv, "bench_progress",
                        "usage: bench_progress [--pg CONNINFO] [--repeat N] [--no-large]\n",
                        {{"--pg", &o.pg}, {"--repeat", &o.repeat}, {"--no-large", &o.large, false}}, o.pg);
    bench::BenchApp app(argc, argv);
    bench::WorkFolders folders(QString{});
    if (!folders.valid()) {
        std::fprintf(stderr, "bench_progress: cannot create a temporary folder\n");
        return 1;
    }
    const QString loadBefore = bench::loadAverage();
    std::vector<Row> rows;
    return bench::runEngines(
        "bench_progress", o.pg,
        [&] {
            for (const Plant &plant : plantsFor(o)) {
                const QString file = QDir(folders.tmp()).filePath(QStringLiteral("plant-%1.db").arg(plant.label));
                std::fprintf(stderr, "sqlite: building %d days x %d head...\n", plant.size.days, plant.size.headPerDay);
                erp::createSqliteDemo(file.toStdString(), plant.size);
                const auto erpDb = bench::AttachedErp::sqlite(file.toStdString());
                measure(QStringLiteral("sqlite"), plant, o, folders.tmp(), rows);
            }
        },
        [&] {
            const auto scratch = bench::pgScratch(o.pg);
            for (const Plant &plant : plantsFor(o)) {
                std::fprintf(stderr, "postgresql: building %d days x %d head...\n", plant.size.days,
                             plant.size.headPerDay);
                erp::createPgDemo(scratch->conninfo(), plant.size);
                const auto erpDb = bench::AttachedErp::postgres(scratch->conninfo());
                measure(QStringLiteral("postgresql"), plant, o, folders.tmp(), rows);
            }
        },
        [&] { printTable(rows, o, loadBefore); });
}
