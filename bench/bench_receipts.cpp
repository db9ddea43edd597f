// bench_receipts: the receipt maps (interstate and import) on a large plant,
// on SQLite and (when a server is given) PostgreSQL, in one run. For each
// engine, map and period it times, best of --repeat runs:
//   floor  a plain count/sum scan over the period's received items, the least
//          any statement over those rows can cost;
//   query  the map's statement alone (prepare, bind, open = fetch every row);
//   map    a whole press of the print button through the map driver, the
//          report written to a PDF file (as the command-line tool does);
// and prints query and map as ratios to the floor, and the peak memory.
//
//     bench_receipts [--days N] [--items-per-day N] [--pg CONNINFO]
//                    [--repeat N] [--keep-pdf DIR]
//
// The periods are the whole data (a year by default) and its last month.
// Without --pg the server of DED063_PG_CONNINFO is used; without either, only
// SQLite runs. The PostgreSQL run creates its own database (ded_bench_<pid>)
// and drops it at the end.
#include "db/Database.h"
#include "db/Query.h"
#include "db/Session.h"
#include "engine/Model.h"
#include "erp_db.h"
#include "erp_sqlite.h"
#include "forms/Guard.h"
#include "maps/Period.h"
#include "maps/Receipts.h"
#include "maps/SqlMapSection.h"
#include "report/Driver.h"
#include "report/PageHeader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <libpq-fe.h>

#include <QTime>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace ded;

struct Options {
    int days = 365;
    int itemsPerDay = 400;
    std::string pg;            // server conninfo; empty: SQLite only
    bool pgFromEnv = false;
    int repeat = 3;
    QString keepPdf;           // folder to keep the PDF files in
};

[[noreturn]] void usage(const char *why)
{
    std::fprintf(stderr,
                 "bench_receipts: %s\n"
                 "usage: bench_receipts [--days N] [--items-per-day N] [--pg CONNINFO]\n"
                 "                      [--repeat N] [--keep-pdf DIR]\n",
                 why);
    std::exit(2);
}

int positive(const char *text, const char *option)
{
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v <= 0 || v > 100000000)
        usage((std::string("--") + option + " needs a positive number").c_str());
    return int(v);
}

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                usage((a + " needs a value").c_str());
            return argv[++i];
        };
        if (a == "--days")
            o.days = positive(value(), "days");
        else if (a == "--items-per-day")
            o.itemsPerDay = positive(value(), "items-per-day");
        else if (a == "--pg")
            o.pg = value();
        else if (a == "--repeat")
            o.repeat = positive(value(), "repeat");
        else if (a == "--keep-pdf")
            o.keepPdf = QString::fromLocal8Bit(value());
        else
            usage(("unknown option " + a).c_str());
    }
    if (o.pg.empty()) {
        if (const char *env = std::getenv("DED063_PG_CONNINFO"); env && *env) {
            o.pg = env;
            o.pgFromEnv = true;
        }
    }
    return o;
}

// The server's conninfo with another database name (keyword or URI form).
std::string withDatabase(const std::string &conninfo, const std::string &dbname)
{
    char *err = nullptr;
    PQconninfoOption *opts = PQconninfoParse(conninfo.c_str(), &err);
    if (!opts) {
        const std::string msg = err ? err : "invalid conninfo";
        PQfreemem(err);
        throw std::runtime_error("PostgreSQL: " + msg);
    }
    auto quoted = [](const char *v) {
        std::string q = "'";
        for (const char *c = v; *c; ++c) {
            if (*c == '\'' || *c == '\\')
                q += '\\';
            q += *c;
        }
        return q + "'";
    };
    std::string out;
    for (PQconninfoOption *o = opts; o->keyword; ++o) {
        if (std::strcmp(o->keyword, "dbname") == 0 || !o->val)
            continue;
        out += std::string(o->keyword) + "=" + quoted(o->val) + " ";
    }
    PQconninfoFree(opts);
    return out + "dbname=" + quoted(dbname.c_str());
}

void pgExec(PGconn *conn, const std::string &sql)
{
    PGresult *r = PQexec(conn, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    if (!ok)
        throw std::runtime_error("PostgreSQL: " + std::string(PQerrorMessage(conn)));
}

PGconn *pgConnect(const std::string &conninfo)
{
    PGconn *c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("PostgreSQL: " + msg);
    }
    return c;
}

// A database of its own on the server for this run, dropped on the way out.
class PgScratchDatabase {
public:
    explicit PgScratchDatabase(std::string server)
        : m_server(std::move(server)), m_name("ded_bench_" + std::to_string(getpid()))
    {
        PGconn *admin = pgConnect(m_server);
        try {
            pgExec(admin, "DROP DATABASE IF EXISTS " + m_name);
            pgExec(admin, "CREATE DATABASE " + m_name);
        } catch (...) {
            PQfinish(admin);
            throw;
        }
        PQfinish(admin);
        m_created = true;
    }
    ~PgScratchDatabase()
    {
        if (!m_created)
            return;
        PGconn *admin = PQconnectdb(m_server.c_str());
        if (PQstatus(admin) == CONNECTION_OK)
            PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)").c_str()));
        PQfinish(admin);
    }
    std::string conninfo() const { return withDatabase(m_server, m_name); }

private:
    std::string m_server;
    std::string m_name;
    bool m_created = false;
};

// The driver's ports for a run without a window: warnings are kept, errors
// printed, and any output (print or preview) becomes one PDF file.
class BenchPorts : public report::MessagePort, public report::FocusPort, public report::OutputPort {
public:
    explicit BenchPorts(QString pdfFile) : m_pdfFile(std::move(pdfFile)) {}
    report::DriverPorts ports() { return report::DriverPorts{*this, *this, *this}; }

    void showMessage(report::MessageKind kind, const QString &text) override
    {
        std::fprintf(stderr, "%s: %s\n", kind == report::MessageKind::Error ? "error" : "warning",
                     text.toLocal8Bit().constData());
    }
    void requestFocus(const QString &) override {}

    class Preview : public report::PreviewWindow {
    public:
        explicit Preview(BenchPorts &owner) : m_owner(owner) {}
        void execute(engine::Report *report, const QString &name) override { m_owner.print(report, name); }
    private:
        BenchPorts &m_owner;
    };
    std::unique_ptr<report::PreviewWindow> createPreview() override { return std::make_unique<Preview>(*this); }

    void print(engine::Report *report, const QString &reportName) override
    {
        if (!report)
            throw std::runtime_error("report " + reportName.toStdString() + " has no layout");
        report->deviceType = engine::DeviceType::PDFFile;
        report->pdfFileName = m_pdfFile;
        report->print();
    }

private:
    QString m_pdfFile;
};

// Page objects of a PDF file ("/Type /Page", not "/Type /Pages").
int pdfPageCount(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    const QByteArray key = "/Type /Page";
    int n = 0;
    for (qsizetype at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at + key.size())) {
        const qsizetype after = at + key.size();
        if (after >= bytes.size() || !std::isalnum(static_cast<unsigned char>(bytes[after])))
            ++n;
    }
    return n;
}

double seconds(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e9;
}

// Best of `repeat` runs.
double best(int repeat, const std::function<void()> &fn)
{
    double b = 1e300;
    for (int i = 0; i < repeat; ++i)
        b = std::min(b, seconds(fn));
    return b;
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
    double floorS = 0;
    int rows = 0;
    double queryS = 0;
    int pages = 0;
    double mapS = 0;
};

// The floor: every received item of the period, counted and weighed.
const QStringList kFloorSql = {
    QStringLiteral("select count(*) as n, sum(irp.peso) as peso"),
    QStringLiteral("  from kelmo_ven.recepcao_produto rp"),
    QStringLiteral("  join kelmo_ven.item_recepcao_produto irp on irp.id_recepcao_produto = rp.id_recepcao_produto"),
    QStringLiteral(" where rp.data_recepcao >= :data_inicial and rp.data_recepcao < :data_final_excl"),
};

struct BenchMap {
    QString name;          // section name
    QString statement;     // resource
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
void measure(const QString &engineName, const std::vector<Period> &periods, const Options &o,
             const QString &pdfDir, std::vector<Row> &out)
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
            row.floorS = best(o.repeat, [&] {
                floorQ.close();
                maps::bindPeriod(floorQ, p);
                floorQ.open();
            });
            row.items = floorQ.asInteger(QStringLiteral("n"));

            db::Query mapQ;
            mapQ.setSql(maps::loadStatement(map.statement));
            row.queryS = best(o.repeat, [&] {
                mapQ.close();
                mapQ.prepare();
                maps::bindReceipts(mapQ, p);
                mapQ.open();
            });
            row.rows = mapQ.recordCount();
            mapQ.close();

            const QString pdf = QDir(pdfDir).filePath(QStringLiteral("%1-%2-%3.pdf")
                                                          .arg(map.name, engineName,
                                                               QString(period.label).replace(' ', '-')));
            auto registry = report::makeMapRegistry();
            BenchPorts bench(pdf);
            auto ports = bench.ports();
            row.mapS = best(o.repeat, [&] {
                const report::DriverOutcome outcome =
                    report::runDriver(p, *registry, ports, report::OutputMode::Print);
                if (outcome.produced != QStringList{map.name})
                    throw std::runtime_error("the driver produced no " + map.name.toStdString() + " map");
            });
            row.pages = pdfPageCount(pdf);

            std::fprintf(stderr, "  %s %s %s: floor %.3f s, query %.3f s, map %.3f s\n",
                         engineName.toUtf8().constData(), map.name.toUtf8().constData(),
                         period.label.toUtf8().constData(), row.floorS, row.queryS, row.mapS);
            out.push_back(row);
        }
    }
}

std::vector<Period> periodsFor(const Options &o)
{
    const QDate last(2026, 11, 30);          // the demo's receipt data ends here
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

    sqlite3 *lite = nullptr;
    char *err = nullptr;
    if (erp_sqlite_open(path.c_str(), nullptr, 0, &lite, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "cannot open";
        sqlite3_free(err);
        sqlite3_close(lite);
        throw std::runtime_error("SQLite: " + msg);
    }
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> guard(lite, sqlite3_close);
    db::Database database(QString::fromLatin1(db::kDataBase));
    database.attachHandle({DED063_ENGINE_SQLITE, lite});
    measure(QStringLiteral("sqlite"), periodsFor(o), o, pdfDir, out);
}

void runPg(const Options &o, const QString &pdfDir, std::vector<Row> &out)
{
    PgScratchDatabase scratch(o.pg);
    const std::string conninfo = scratch.conninfo();
    std::fprintf(stderr, "postgresql: building %d days x %d items...\n", o.days, o.itemsPerDay);
    const double load = seconds([&] { erp::createPgDemo(conninfo, demoSize(o)); });
    std::fprintf(stderr, "postgresql: built in %.1f s\n", load);

    std::unique_ptr<PGconn, void (*)(PGconn *)> conn(pgConnect(conninfo), PQfinish);
    db::Database database(QString::fromLatin1(db::kDataBase));
    database.attachHandle({DED063_ENGINE_POSTGRESQL, conn.get()});
    measure(QStringLiteral("postgresql"), periodsFor(o), o, pdfDir, out);
}

// Peak resident memory of the process so far, in MiB.
double peakRssMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void printTable(const std::vector<Row> &rows, const Options &o)
{
    std::printf("\nreceipt maps, %d days x %d items/day, company 1, window defaults; best of %d runs\n",
                o.days, o.itemsPerDay, o.repeat);
    std::printf("%-10s %-9s %-9s %7s %8s %6s %8s %7s %6s %8s %7s\n", "engine", "map", "period", "items",
                "floor s", "rows", "query s", "q/floor", "pages", "map s", "m/floor");
    for (const Row &r : rows)
        std::printf("%-10s %-9s %-9s %7lld %8.3f %6d %8.3f %6.1fx %6d %8.3f %6.1fx\n",
                    r.engine.toUtf8().constData(), r.map.toUtf8().constData(), r.period.toUtf8().constData(),
                    static_cast<long long>(r.items), r.floorS, r.rows, r.queryS, r.queryS / r.floorS, r.pages,
                    r.mapS, r.mapS / r.floorS);
    std::printf("peak RSS %.1f MiB\n", peakRssMiB());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const Options o = parse(argc, argv);
    QGuiApplication app(argc, argv);

    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        std::fprintf(stderr, "bench_receipts: cannot create a temporary folder\n");
        return 1;
    }
    QString pdfDir = tmp.path();
    if (!o.keepPdf.isEmpty()) {
        QDir().mkpath(o.keepPdf);
        pdfDir = o.keepPdf;
    }

    std::vector<Row> rows;
    try {
        runSqlite(o, tmp.path(), pdfDir, rows);
        if (o.pg.empty())
            std::fprintf(stderr, "postgresql: skipped (no --pg and DED063_PG_CONNINFO is unset)\n");
        else
            runPg(o, pdfDir, rows);
    } catch (const ded::SilentAbort &) {
        std::fprintf(stderr, "bench_receipts: the driver refused the parameters\n");
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_receipts: %s\n", e.what());
        printTable(rows, o);
        return 1;
    }
    printTable(rows, o);
    if (o.pg.empty())
        std::printf("(SQLite only: pass --pg CONNINFO or set DED063_PG_CONNINFO for PostgreSQL)\n");
    return 0;
}
