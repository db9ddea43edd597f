// bench_stock: the stock map and the product verification listing on a
// large plant, on SQLite and (when a server is given) PostgreSQL, in one run.
// One database holds a year of the five source maps' data at the volumes of
// their own benchmarks (receipts 400 items a day, sales 2,000 items a day,
// production 200 lots and 5,000 weighings a day) and the large catalogue
// (20,000 products). For each engine it times, best and median of --repeat
// runs:
//   sources  each of the five source statements as the stock press opens it
//            (its section opened and every row walked), and their sum;
//   copy     the work-table copy alone (delete, then one insert compiled
//            once for every source row, one unit of work), from rows held
//            in memory;
//   stock    a whole press with the stock map ticked through the driver:
//            the five statements, the copy, the report statement and the
//            report written to a PDF file; its ratio to the sources' sum;
//   scan     a bare scan of the product catalogue (every product, as many
//            values as a listing row, read forward);
//   listing  the verification statement with blank SIF groups, read
//            forward, and the whole listing to PDF; ratios to the scan.
//
//     bench_stock [--days N] [--pg CONNINFO] [--repeat N] [--keep-pdf DIR]
#include "BenchSupport.h"
#include "db/Query.h"
#include "db/Session.h"
#include "driver/Driver.h"
#include "driver/PageHeader.h"
#include "engine/Pipeline.h"
#include "erp_db.h"
#include "maps/Registry.h"
#include "maps/SqlMapSection.h"
#include "maps/Stock.h"
#include "maps/Verification.h"

#include <QDir>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace ded;
using bench::BenchPorts;
using bench::timed;

struct Options {
    int days = 365;
    std::string pg;
    int repeat = 3;
    QString keepPdf;
};

Options parse(int argc, char **argv)
{
    Options o;
    bench::parseOptions(
        argc, argv, "bench_stock", "usage: bench_stock [--days N] [--pg CONNINFO] [--repeat N] [--keep-pdf DIR]\n",
        {{"--days", &o.days}, {"--pg", &o.pg}, {"--repeat", &o.repeat}, {"--keep-pdf", &o.keepPdf}}, o.pg);
    return o;
}

struct Source {
    QString name;
    int rows = 0;
    bench::Stats s;
};

struct Row {
    QString engine;
    std::vector<Source> sources;
    double sourcesMin = 0, sourcesMedian = 0;
    int copied = 0;
    bench::Stats copy;
    int stockRows = 0, stockPages = 0;
    bench::Stats stock;
    int products = 0;
    bench::Stats scan;
    int listingRows = 0, listingPages = 0;
    bench::Stats listingQuery, listing;
};

report::MapParams stockParams(const Options &o)
{
    report::MapParams p;
    p.codigoEmpresa = 1;
    p.empresaTexto = report::empresaTexto(1, QStringLiteral("Frigorífico Um"));
    p.dataFinal = QDate(2026, 11, 30);
    p.dataInicial = p.dataFinal.addDays(1 - o.days);
    p.dataInicialTexto = p.dataInicial.toString(QStringLiteral("dd/MM/yyyy"));
    p.dataFinalTexto = p.dataFinal.toString(QStringLiteral("dd/MM/yyyy"));
    return p;
}

// Every product with as many values as the listing's rows carry (its own
// columns, its description standing in for the category's and the group's).
const QStringList kScanSql = {
    QStringLiteral("select p.sequencial_produto, p.codigo_produto, p.descricao, 'DESBLOQUEADO' as situacao,"),
    QStringLiteral("       p.id_categoria_sif, p.descricao as d2, p.id_inspecao_federal, p.descricao as d3,"),
    QStringLiteral("       p.data_criacao, p.comestivel"),
    QStringLiteral("  from kelmo_ven.produto p"),
};

int walk(engine::RowSource &rows)
{
    int n = 0;
    for (rows.first(); !rows.eof(); rows.next())
        ++n;
    return n;
}

void measure(const QString &engineName, const Options &o, const QString &pdfDir, std::vector<Row> &out)
{
    db::setEmpresa(1);
    Row row;
    row.engine = engineName;

    // The five source statements as the stock press opens them.
    report::MapParams p = stockParams(o);
    auto registry = maps::makeMapRegistry();
    registry->find(QStringLiteral("estoque"))->tick(p);
    const report::HeaderTexts texts = report::headerTexts(p);
    std::vector<std::unique_ptr<engine::MemoryRowSource>> held;
    std::vector<report::StockInput> inputs;
    for (const auto &sp : registry->sections()) {
        const auto feed = sp->stockFeed();
        if (!feed)
            continue;
        report::SectionContext ctx{p, texts, {}, nullptr};
        Source src;
        src.name = sp->name();
        src.s = timed(o.repeat, [&] {
            sp->open(ctx);
            src.rows = walk(sp->rows());
        });
        row.sourcesMin += src.s.min;
        row.sourcesMedian += src.s.median;
        // the rows again, held in memory for the copy alone
        auto mem = std::make_unique<engine::MemoryRowSource>();
        engine::RowSource &rows = sp->rows();
        mem->setFields(rows.fieldNames());
        for (rows.first(); !rows.eof(); rows.next()) {
            QVariantList r;
            for (int i = 0; i < rows.fieldNames().size(); ++i)
                r << rows.value(i);
            mem->addRow(r);
        }
        inputs.push_back({sp->name(), mem.get(), *feed});
        held.push_back(std::move(mem));
        row.sources.push_back(src);
    }
    row.copy = timed(o.repeat, [&] { row.copied = maps::fillStockTable(inputs); });

    const QString stockPdf = QDir(pdfDir).filePath(QStringLiteral("estoque-%1.pdf").arg(engineName));
    {
        BenchPorts ports(stockPdf);
        auto dp = ports.ports();
        row.stock = timed(o.repeat, [&] {
            if (report::runDriver(p, *registry, dp, report::OutputMode::Print).produced !=
                QStringList{QStringLiteral("estoque")})
                throw std::runtime_error("the driver produced no stock map");
        });
        db::Query count;
        // the report's rows: one per day, category and group of the work table
        count.setSql(
            QStringList{QStringLiteral("select count(*) as n from (select 1 as k from kelmo_ven.mapa_sif_ded063_tmp t"),
                        QStringLiteral(" group by t.data, t.id_categoria_sif, t.codigo_inspecao) g")});
        count.open();
        row.stockRows = int(count.asInteger(QStringLiteral("n")));
        row.stockPages = bench::pdfPageCount(stockPdf);
    }

    // The listing over the catalogue.
    db::Query scan;
    scan.setSql(kScanSql);
    scan.setFetchMode(db::FetchMode::Forward);
    row.scan = timed(o.repeat, [&] {
        scan.open();
        int n = 0;
        for (; !scan.eof(); scan.next())
            ++n;
        row.products = n;
    });
    scan.close();

    report::MapParams lp = stockParams(o);
    registry->find(QStringLiteral("verificacao"))->tick(lp);
    lp.numCategoriaProd = 0;
    lp.ckSifBr = true;
    db::Query listQ;
    listQ.setSql(maps::verificationStatement(maps::loadStatement(QStringLiteral("verificacao.sql")), lp));
    listQ.setFetchMode(db::FetchMode::Forward);
    row.listingQuery = timed(o.repeat, [&] {
        listQ.close();
        maps::bindVerification(listQ, lp);
        listQ.open();
        int n = 0;
        for (; !listQ.eof(); listQ.next())
            ++n;
        row.listingRows = n;
    });
    listQ.close();
    const QString listPdf = QDir(pdfDir).filePath(QStringLiteral("verificacao-%1.pdf").arg(engineName));
    BenchPorts ports(listPdf);
    auto dp = ports.ports();
    row.listing = timed(o.repeat, [&] {
        if (report::runDriver(lp, *registry, dp, report::OutputMode::Print).produced !=
            QStringList{QStringLiteral("verificacao")})
            throw std::runtime_error("the driver produced no listing");
    });
    row.listingPages = bench::pdfPageCount(listPdf);

    std::fprintf(stderr, "  %s: sources %.3f s, stock %.3f s, scan %.3f s, listing %.3f s\n",
                 engineName.toUtf8().constData(), row.sourcesMin, row.stock.min, row.scan.min, row.listing.min);
    out.push_back(row);
}

erp::DemoSize sizeFor(const Options &o)
{
    erp::DemoSize size;
    size.days = o.days;
    size.largeCatalog = true;
    size.salesDays = o.days;
    size.salesItemsPerDay = 2000;
    size.receiptDays = o.days;
    size.receiptItemsPerDay = 400;
    size.productionLotsPerDay = 200;
    size.weighingsPerDay = 5000;
    return size;
}

void runSqlite(const Options &o, const QString &dir, const QString &pdfDir, std::vector<Row> &out)
{
    const std::string path = QDir(dir).filePath(QStringLiteral("bench.db")).toStdString();
    std::fprintf(stderr, "sqlite: building %d days of the five source maps...\n", o.days);
    const double load = bench::seconds([&] { erp::createSqliteDemo(path, sizeFor(o)); });
    std::fprintf(stderr, "sqlite: built in %.1f s\n", load);
    const auto erpDb = bench::AttachedErp::sqlite(path);
    measure(QStringLiteral("sqlite"), o, pdfDir, out);
}

void runPg(const Options &o, const QString &pdfDir, std::vector<Row> &out)
{
    const auto scratch = bench::pgScratch(o.pg);
    const std::string conninfo = scratch->conninfo();
    std::fprintf(stderr, "postgresql: building %d days of the five source maps...\n", o.days);
    const double load = bench::seconds([&] { erp::createPgDemo(conninfo, sizeFor(o)); });
    std::fprintf(stderr, "postgresql: built in %.1f s\n", load);
    const auto erpDb = bench::AttachedErp::postgres(conninfo);
    measure(QStringLiteral("postgresql"), o, pdfDir, out);
}

void printTable(const std::vector<Row> &rows, const Options &o, const QString &loadBefore)
{
    std::printf("\nstock map and verification listing, %d days of the five source maps, company 1; best and median"
                " of %d runs; load average %s before, %s after\n",
                o.days, o.repeat, loadBefore.toUtf8().constData(), bench::loadAverage().toUtf8().constData());
    for (const Row &r : rows) {
        std::printf("%s\n", r.engine.toUtf8().constData());
        for (const Source &s : r.sources)
            std::printf("  source %-26s %7d rows %7.3f / %7.3f s\n", s.name.toUtf8().constData(), s.rows, s.s.min,
                        s.s.median);
        std::printf("  sources, sum                               %7.3f / %7.3f s\n", r.sourcesMin, r.sourcesMedian);
        std::printf("  copy alone        %7d rows               %7.3f / %7.3f s\n", r.copied, r.copy.min,
                    r.copy.median);
        std::printf("  stock map to PDF  %7d rows %5d pages     %7.3f / %7.3f s   %.2fx / %.2fx the sources' sum\n",
                    r.stockRows, r.stockPages, r.stock.min, r.stock.median, r.stock.min / r.sourcesMin,
                    r.stock.median / r.sourcesMedian);
        std::printf("  product scan      %7d rows               %7.3f / %7.3f s\n", r.products, r.scan.min,
                    r.scan.median);
        std::printf("  listing statement %7d rows               %7.3f / %7.3f s   %.2fx / %.2fx the scan\n",
                    r.listingRows, r.listingQuery.min, r.listingQuery.median, r.listingQuery.min / r.scan.min,
                    r.listingQuery.median / r.scan.median);
        std::printf("  listing to PDF    %7d rows %5d pages     %7.3f / %7.3f s   %.2fx / %.2fx the scan\n",
                    r.listingRows, r.listingPages, r.listing.min, r.listing.median, r.listing.min / r.scan.min,
                    r.listing.median / r.scan.median);
    }
    std::printf("peak memory (RSS): %.1f MB\n", bench::peakRssMiB());
}

} // namespace

int main(int argc, char **argv)
{
    const Options o = parse(argc, argv);
    bench::BenchApp app(argc, argv);
    bench::WorkFolders folders(o.keepPdf);
    if (!folders.valid()) {
        std::fprintf(stderr, "bench_stock: cannot create a temporary folder\n");
        return 1;
    }
    const QString loadBefore = bench::loadAverage();
    std::vector<Row> rows;
    const int status = bench::runEngines(
        "bench_stock", o.pg, [&] { runSqlite(o, folders.tmp(), folders.pdf(), rows); },
        [&] { runPg(o, folders.pdf(), rows); }, [&] { printTable(rows, o, loadBefore); });
    if (status != 0)
        return status;
    if (o.pg.empty())
        std::printf("(SQLite only: pass --pg CONNINFO or set DED063_PG_CONNINFO for PostgreSQL)\n");
    return 0;
}
