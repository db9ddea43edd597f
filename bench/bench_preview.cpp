// bench_preview: what the preview holds to page through the slaughter map,
// on SQLite, at a year of a 2,000 head/day plant (8,454 rows, 183 pages) and
// twelve years of it (about 100,000 rows, 2,161 pages). The map runs through
// the driver as it does for the preview window, and its pages are taken in
// one of three ways:
//   count  counted and dropped (statement and layout, nothing kept): the floor
//   pages  every page kept as primitive objects (how the preview held them)
//   store  every page kept encoded and compressed (PageStore, the preview now)
// Each way runs in a process of its own, so that its peak resident memory is
// its own; "over count" is that peak less the floor's, i.e. what holding the
// pages costs without the database's and the layout's own memory. "show" is
// the time to bring one page to the screen: decode it (store) and draw it
// offscreen at a page width of 900 pixels, averaged over pages spread
// through the report. Layout times are CPU seconds: the machine is shared.
// Min and median of --repeat runs.
//
//     bench_preview [--repeat N] [--no-large]
//     bench_preview --child MODE --db PATH --days N      (one measurement)
#include "BenchSupport.h"
#include "db/Session.h"
#include "driver/Driver.h"
#include "driver/MapRegistry.h"
#include "engine/Devices.h"
#include "engine/Layout.h"
#include "engine/PageStore.h"
#include "erp/erp_connect.h"
#include "erp_db.h"
#include "maps/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <malloc.h>
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace ded;

const QDate kEnd(2026, 11, 30); // the demo's slaughter data ends here

// CPU time of this process (the machine is shared: wall time varies with
// the other work on it).
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Bytes the allocator hands out at this moment.
double heapMiB()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

struct Figures {
    int pages = 0;
    double layoutSeconds = 0;
    double rssMiB = 0;
    double heldMiB = 0;    // heap in use after the layout less before it
    double appHeapMiB = 0; // heap in use after the layout, SQLite's own left out
    qint64 storeBytes = 0;
    qint64 memoryBytes = 0; // of storeBytes, those kept in memory
    double showMs = 0;
    double decodeMs = 0; // of showMs, the decoding
};

class CountSink : public engine::PageSink {
public:
    void page(const engine::Document &, engine::Page &&) override { ++count; }
    int count = 0;
};

// Pages spread through the report: up to 60, first and last included.
std::vector<int> samplePages(int count)
{
    std::vector<int> out;
    const int n = std::min(count, 60);
    for (int i = 0; i < n; ++i)
        out.push_back(n == 1 ? 0 : int(qint64(i) * (count - 1) / (n - 1)));
    return out;
}

// Mean milliseconds to bring one page to a 900-pixel-wide image.
template <class GetPage> double showMs(const engine::Document &doc, int count, GetPage getPage)
{
    const double perMm = 900.0 / doc.pageWidth;
    QImage image(900, int(doc.pageHeight * perMm), QImage::Format_ARGB32_Premultiplied);
    const std::vector<int> pages = samplePages(count);
    QElapsedTimer t;
    t.start();
    for (int i : pages) {
        image.fill(Qt::white);
        QPainter painter(&image);
        const engine::Page &page = getPage(i);
        engine::drawPage(painter, doc, page, perMm);
    }
    return pages.empty() ? 0 : double(t.nsecsElapsed()) / 1e6 / double(pages.size());
}

// The driver's ports: the preview takes the pages in the chosen way.
class ChildPorts : public report::MessagePort, public report::FocusPort, public report::OutputPort {
public:
    ChildPorts(QString mode, Figures &out) : m_mode(std::move(mode)), m_out(out) {}
    report::DriverPorts ports() { return report::DriverPorts{*this, *this, *this}; }
    void showMessage(report::MessageKind, const QString &text) override
    {
        std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
    }
    void requestFocus(const QString &) override {}
    void print(engine::Report *, const QString &) override {}
    std::unique_ptr<report::PreviewWindow> createPreview() override { return std::make_unique<Preview>(*this); }

private:
    class Preview : public report::PreviewWindow {
    public:
        explicit Preview(ChildPorts &owner) : m_owner(owner) {}
        void execute(engine::Report *report, const QString &) override { m_owner.take(*report); }

    private:
        ChildPorts &m_owner;
    };

    void take(engine::Report &report)
    {
        const double heapBefore = heapMiB();
        if (m_mode == QLatin1String("count")) {
            CountSink sink;
            const double c0 = cpuSeconds();
            engine::generate(report, sink);
            m_out.layoutSeconds = cpuSeconds() - c0;
            m_out.pages = sink.count;
            m_out.rssMiB = bench::peakRssMiB();
            m_out.heldMiB = heapMiB() - heapBefore;
            m_out.appHeapMiB = heapMiB() - double(sqlite3_memory_used()) / (1024.0 * 1024.0);
        } else if (m_mode == QLatin1String("pages")) {
            const double c0 = cpuSeconds();
            const engine::Document doc = engine::generate(report);
            m_out.layoutSeconds = cpuSeconds() - c0;
            m_out.pages = doc.pageCount();
            m_out.rssMiB = bench::peakRssMiB();
            m_out.heldMiB = heapMiB() - heapBefore;
            m_out.appHeapMiB = heapMiB() - double(sqlite3_memory_used()) / (1024.0 * 1024.0);
            m_out.showMs =
                showMs(doc, doc.pageCount(), [&](int i) -> const engine::Page & { return doc.pages[size_t(i)]; });
        } else {
            engine::PageStore store;
            const double c0 = cpuSeconds();
            engine::generate(report, store);
            m_out.layoutSeconds = cpuSeconds() - c0;
            m_out.pages = store.pageCount();
            m_out.rssMiB = bench::peakRssMiB();
            m_out.heldMiB = heapMiB() - heapBefore;
            m_out.appHeapMiB = heapMiB() - double(sqlite3_memory_used()) / (1024.0 * 1024.0);
            m_out.storeBytes = store.encodedBytes();
            m_out.memoryBytes = store.bytesInMemory();
            engine::Page shown;
            m_out.showMs = showMs(store.document(), store.pageCount(), [&](int i) -> const engine::Page & {
                shown = store.pageAt(i);
                return shown;
            });
            const std::vector<int> sample = samplePages(store.pageCount());
            QElapsedTimer d;
            d.start();
            for (int i : sample)
                shown = store.pageAt(i);
            m_out.decodeMs = double(d.nsecsElapsed()) / 1e6 / double(std::max<size_t>(1, sample.size()));
        }
    }

    QString m_mode;
    Figures &m_out;
};

int child(const QString &mode, const std::string &db, int days)
{
    erp::installConnectionSetup(); // as the module sets up its connection
    const auto erpDb = bench::AttachedErp::sqlite(db);
    db::setEmpresa(1);
    auto maps = maps::makeMapRegistry();
    Figures f;
    ChildPorts ports(mode, f);
    auto driverPorts = ports.ports();
    report::runDriver(bench::slaughterParams(kEnd.addDays(1 - days), kEnd), *maps, driverPorts,
                      report::OutputMode::Preview);
    std::printf("%d %.6f %.3f %.3f %lld %lld %.6f %.6f %.3f\n", f.pages, f.layoutSeconds, f.rssMiB, f.heldMiB,
                static_cast<long long>(f.storeBytes), static_cast<long long>(f.memoryBytes), f.showMs, f.decodeMs,
                f.appHeapMiB);
    return f.pages > 0 ? 0 : 1;
}

Figures runChild(const QString &mode, const QString &db, int days)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, QStringLiteral("--db"), db,
                                                      QStringLiteral("--days"), QString::number(days)});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("the " + mode.toStdString() + " run failed");
    const QList<QByteArray> v = p.readAllStandardOutput().trimmed().split(' ');
    if (v.size() != 9)
        throw std::runtime_error("the " + mode.toStdString() + " run printed no figures");
    Figures f;
    f.pages = v[0].toInt();
    f.layoutSeconds = v[1].toDouble();
    f.rssMiB = v[2].toDouble();
    f.heldMiB = v[3].toDouble();
    f.storeBytes = v[4].toLongLong();
    f.memoryBytes = v[5].toLongLong();
    f.showMs = v[6].toDouble();
    f.decodeMs = v[7].toDouble();
    f.appHeapMiB = v[8].toDouble();
    return f;
}

struct Row {
    QString size;
    QString mode;
    int pages = 0;
    bench::Stats layout, rss, held, appHeap, show, decode;
    qint64 storeBytes = 0, memoryBytes = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::string(argv[1]) == "--child") {
        std::string mode, db;
        int days = 0;
        std::string unusedPg;
        bench::parseOptions(argc, argv, "bench_preview", "usage: bench_preview --child MODE --db PATH --days N\n",
                            {{"--child", &mode}, {"--db", &db}, {"--days", &days}}, unusedPg);
        bench::BenchApp app(argc, argv);
        try {
            return child(QString::fromStdString(mode), db, days);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench_preview: %s\n", e.what());
            return 1;
        }
    }

    int repeat = 3;
    bool large = true;
    std::string unusedPg;
    bench::parseOptions(argc, argv, "bench_preview", "usage: bench_preview [--repeat N] [--no-large]\n",
                        {{"--repeat", &repeat}, {"--no-large", &large, false}}, unusedPg);
    bench::BenchApp app(argc, argv);
    bench::WorkFolders folders{QString()};
    if (!folders.valid()) {
        std::fprintf(stderr, "bench_preview: cannot create a temporary folder\n");
        return 1;
    }
    struct Size {
        QString name;
        erp::DemoSize demo;
        int days;
    };
    std::vector<Size> sizes{{QStringLiteral("year"), erp::DemoSize{365, 2000}, 365}};
    if (large)
        sizes.push_back({QStringLiteral("large"), erp::DemoSize{4320, 2000}, 4320});

    const QString loadBefore = bench::loadAverage();
    std::vector<Row> rows;
    try {
        for (const Size &s : sizes) {
            const QString file = QDir(folders.tmp()).filePath(QStringLiteral("plant-%1.db").arg(s.days));
            std::fprintf(stderr, "sqlite: building %d days x %d head...\n", s.demo.days, s.demo.headPerDay);
            erp::createSqliteDemo(file.toStdString(), s.demo);
            for (const char *mode : {"count", "pages", "store"}) {
                Row row;
                row.size = s.name;
                row.mode = QString::fromLatin1(mode);
                std::vector<double> layout, rss, held, appHeap, show, decode;
                for (int i = 0; i < repeat; ++i) {
                    const Figures f = runChild(row.mode, file, s.days);
                    row.pages = f.pages;
                    row.storeBytes = f.storeBytes;
                    row.memoryBytes = f.memoryBytes;
                    layout.push_back(f.layoutSeconds);
                    rss.push_back(f.rssMiB);
                    held.push_back(f.heldMiB);
                    appHeap.push_back(f.appHeapMiB);
                    show.push_back(f.showMs);
                    decode.push_back(f.decodeMs);
                }
                row.layout = bench::stats(layout);
                row.rss = bench::stats(rss);
                row.held = bench::stats(held);
                row.appHeap = bench::stats(appHeap);
                row.show = bench::stats(show);
                row.decode = bench::stats(decode);
                std::fprintf(stderr, "  %s %s: %d pages, %.3f s, %.1f MiB\n", s.name.toUtf8().constData(), mode,
                             row.pages, row.layout.min, row.rss.median);
                rows.push_back(row);
            }
            QFile::remove(file);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_preview: %s\n", e.what());
        return 1;
    }

    std::map<QString, double> floorRss, floorTime, floorHeld;
    for (const Row &r : rows)
        if (r.mode == QLatin1String("count")) {
            floorRss[r.size] = r.rss.median;
            floorTime[r.size] = r.layout.min;
            floorHeld[r.size] = r.held.median;
        }
    std::printf("\nslaughter map pages held by the preview, SQLite; min / median of %d runs; load average %s before, "
                "%s after\n",
                repeat, loadBefore.toUtf8().constData(), bench::loadAverage().toUtf8().constData());
    std::printf("%-6s %-6s %5s %15s %7s %9s %8s %9s %9s %16s %15s %9s\n", "size", "held", "pages", "layout cpu s",
                "/count", "RSS MiB", "+count", "held MiB", "heap MiB", "store/mem KiB", "show ms/page", "decode ms");
    for (const Row &r : rows) {
        const double ft = floorTime[r.size];
        const QByteArray store = r.storeBytes ? QByteArray::number(double(r.storeBytes) / 1024, 'f', 0) + '/' +
                                                    QByteArray::number(double(r.memoryBytes) / 1024, 'f', 0)
                                              : QByteArray("-");
        std::printf("%-6s %-6s %5d %7.3f/%7.3f %6.2fx %9.1f %8.1f %9.2f %9.2f %16s %7.2f/%7.2f %9.3f\n",
                    r.size.toUtf8().constData(), r.mode.toUtf8().constData(), r.pages, r.layout.min, r.layout.median,
                    ft > 0 ? r.layout.min / ft : 0.0, r.rss.median, r.rss.median - floorRss[r.size],
                    r.held.median - floorHeld[r.size], r.appHeap.median, store.constData(), r.show.min, r.show.median,
                    r.decode.min);
    }
    std::printf("layout: CPU seconds of the statement and the layout with the pages taken as said;\n"
                "RSS: peak resident memory of that process (median), +count: that less the count run's;\n"
                "held: heap in use once the layout is done less before it, less the count run's: the memory\n"
                "of the held pages alone; heap: heap in use then, SQLite's own memory left out (median);\n"
                "store/mem: encoded pages, all and those kept in memory (the rest\n"
                "are in the temporary file); show: one page decoded (store) and drawn at 900 px wide (mean\n"
                "over up to 60 pages spread through the report), wall ms; decode: the decoding alone (min).\n");
    return 0;
}
