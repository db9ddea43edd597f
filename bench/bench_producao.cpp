// bench_producao: the production map on a large plant, on SQLite and (when a
// server is given) PostgreSQL, in one run. For each engine and period it
// times, best of --repeat runs:
//   floor  a plain count/sum scan over the period's production lots and
//          product weighings, the least any statement over those rows can
//          cost;
//   query  the map's statement alone (prepare, bind, open = fetch every row);
//   map    a whole press of the print button through the map driver, the
//          report written to a PDF file (as the command-line tool does);
// and prints query and map as ratios to the floor.
//
//     bench_producao [--days N] [--lots-per-day N] [--weighings-per-day N]
//                    [--pg CONNINFO] [--month] [--repeat N] [--keep-pdf DIR]
//
// Peak memory (resident set) of the process is printed at the end.
//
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
#include "maps/Production.h"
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

// What one run is asked to do. The defaults request 365 x (200 + 5000) = 1,898,000 movements from
// the demo builder. The numeric fields can only be replaced through positive(), so they stay at 1
// or more.
struct Options {
    int days = 365;
    int lotsPerDay = 200;
    int weighingsPerDay = 5000;
    std::string pg;            // server conninfo; empty: SQLite only
    bool pgFromEnv = false;
    bool month = false;        // also the last month of the data
    int repeat = 3;
    QString keepPdf;           // folder to keep the PDF files in
};

// Exits with 2 for a bad command line, where main() returns 1 for a run that failed. Being
// noreturn, it lets positive() and the value lambda call it without a return of their own.
[[noreturn]] void usage(const char *why)
{
    std::fprintf(stderr,
                 "bench_producao: %s\n"
                 "usage: bench_producao [--days N] [--lots-per-day N] [--weighings-per-day N]\n"
                 "                      [--pg CONNINFO] [--month] [--repeat N] [--keep-pdf DIR]\n",
                 why);
    std::exit(2);
}

int positive(const char *text, const char *option)
{
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // *end catches trailing text such as "12x". An empty argument parses as 0 and is refused with
    // the negatives. The upper bound also stops values strtol has clamped on overflow, and keeps
    // the cast to int below exact.
    if (!end || *end || v <= 0 || v > 100000000)
        usage((std::string("--") + option + " needs a positive number").c_str());
    return int(v);
}

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop doesn't read it as
        // an option. With "--days 30" at i = 1 it returns argv[2], leaves i at 2, and the loop
        // goes on at 3. A value that itself starts with "--" is taken as it stands.
        auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                usage((a + " needs a value").c_str());
            return argv[++i];
        };
        if (a == "--days")
            o.days = positive(value(), "days");
        else if (a == "--lots-per-day")
            o.lotsPerDay = positive(value(), "lots-per-day");
        else if (a == "--weighings-per-day")
            o.weighingsPerDay = positive(value(), "weighings-per-day");
        else if (a == "--pg")
            o.pg = value();
        else if (a == "--month")
            o.month = true;
        else if (a == "--repeat")
            o.repeat = positive(value(), "repeat");
        else if (a == "--keep-pdf")
            o.keepPdf = QString::fromLocal8Bit(value());
        else
            usage(("unknown option " + a).c_str());
    }
    // The environment only fills in when the command line gave no server, so --pg wins. A variable
    // that is set but empty counts as unset and leaves the run on SQLite alone.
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
    // libpq allocates the message, so it is copied before PQfreemem releases it. It may also be
    // null, hence the fallback text.
    if (!opts) {
        const std::string msg = err ? err : "invalid conninfo";
        PQfreemem(err);
        throw std::runtime_error("PostgreSQL: " + msg);
    }
    // Quoting for libpq's keyword form: the value goes in single quotes, with a backslash before
    // each quote or backslash inside. A password a'b becomes 'a\'b'. Without it a space or quote
    // in a value would split the string.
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
    // The array ends at a null keyword. Options that were not given have a null value and are left
    // out, so libpq still applies its own defaults to them. "host=db port=5433 dbname=x" comes out
    // as host='db' port='5433' followed by the new dbname, and a URI ends up in the same keyword
    // form.
    for (PQconninfoOption *o = opts; o->keyword; ++o) {
        if (std::strcmp(o->keyword, "dbname") == 0 || !o->val)
            continue;
        out += std::string(o->keyword) + "=" + quoted(o->val) + " ";
    }
    PQconninfoFree(opts);
    return out + "dbname=" + quoted(dbname.c_str());
}

// Runs one statement and throws on failure, dropping any rows it returns. The error text belongs
// to the connection and not to the result, so it can still be read after PQclear.
void pgExec(PGconn *conn, const std::string &sql)
{
    PGresult *r = PQexec(conn, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    if (!ok)
        throw std::runtime_error("PostgreSQL: " + std::string(PQerrorMessage(conn)));
}

// Returns an open connection that the caller must close with PQfinish. A failed attempt still
// yields an object to release, and its message has to be copied before that.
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
    // The process id keeps parallel runs on one host apart. The name holds only lower-case
    // letters, digits and underscores, so it can go into the SQL unquoted.
    explicit PgScratchDatabase(std::string server)
        : m_server(std::move(server)), m_name("ded_bench_" + std::to_string(getpid()))
    {
        PGconn *admin = pgConnect(m_server);
        try {
            // An earlier process with the same id may have left its database behind, which would
            // make CREATE DATABASE fail.
            pgExec(admin, "DROP DATABASE IF EXISTS " + m_name);
            pgExec(admin, "CREATE DATABASE " + m_name);
        } catch (...) {
            // The destructor doesn't run for an object whose constructor threw, so the connection
            // has to be closed here.
            PQfinish(admin);
            throw;
        }
        PQfinish(admin);
        m_created = true;
    }
    // Connects with PQconnectdb and not pgConnect(), because an exception leaving a destructor
    // would end the program. Errors are ignored: if the server can't be reached, the database
    // stays there. FORCE ends sessions still open on it, which would otherwise block the drop.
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
    // One object serves as all three ports, so it must outlive every driver run that uses them.
    report::DriverPorts ports() { return report::DriverPorts{*this, *this, *this}; }

    // Messages go to stderr, which keeps stdout for the result table. Any kind other than Error is
    // labelled a warning.
    void showMessage(report::MessageKind kind, const QString &text) override
    {
        std::fprintf(stderr, "%s: %s\n", kind == report::MessageKind::Error ? "error" : "warning",
                     text.toLocal8Bit().constData());
    }
    void requestFocus(const QString &) override {}

    // A preview without a window: execute() hands the report to the owner's print(), so both
    // output modes end in the same PDF file. It refers to its owner and must not outlive it.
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
        // The device and file name must be set before print(), which takes no arguments. The name
        // is fixed for the life of the object, so repeated runs write to the same path.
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
    // -1 tells a file that can't be read from one in which no page was found, which gives 0.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    const QByteArray key = "/Type /Page";
    int n = 0;
    // Searches the raw bytes without parsing the PDF, so it relies on the writer leaving page
    // objects uncompressed and putting exactly one space between the two names.
    for (qsizetype at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at + key.size())) {
        // The byte after the key decides: the "s" of "/Type /Pages" is alphanumeric and rules the
        // match out, while a line break, a space, a slash or the end of the file counts as a page.
        const qsizetype after = at + key.size();
        if (after >= bytes.size() || !std::isalnum(static_cast<unsigned char>(bytes[after])))
            ++n;
    }
    return n;
}

// Wall-clock time of one call, in seconds. An exception from fn passes straight through, so a
// failed run never yields a time.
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
    // Starts above any real duration, so the first run replaces it; repeat is at least 1. The
    // minimum is kept because other load on the machine can only add time: 0.42, 0.31 and 0.35
    // give 0.31.
    double b = 1e300;
    for (int i = 0; i < repeat; ++i)
        b = std::min(b, seconds(fn));
    return b;
}

// Both dates belong to the period. The label appears in the table and, with its spaces replaced,
// in the PDF file name.
struct Period {
    QString label;
    QDate first, last;
};

// One line of the result table, for one engine and one period. movements is the count the floor
// scan returned, rows the number of records from the map's statement, and the fields ending in S
// are best times in seconds.
struct Row {
    QString engine;
    QString period;
    qint64 movements = 0;
    double floorS = 0;
    int rows = 0;
    double queryS = 0;
    int pages = 0;
    double mapS = 0;
};

// The floor: every lot and weighing of the period, counted and weighed.
const QStringList kFloorSql = {
    QStringLiteral("select count(*) as n, sum(m.peso) as peso"),
    QStringLiteral("  from (select le.peso from kelmo_pcp.lote_entrada le"),
    QStringLiteral("         where le.data_producao >= :data_inicial and le.data_producao < :data_final_excl"),
    QStringLiteral("        union all"),
    QStringLiteral("        select p.peso from kelmo_pcp.pesagem_produto p"),
    QStringLiteral("         where p.data_movimento >= :data_inicial and p.data_movimento < :data_final_excl) m"),
};

// Stands in for a filled-in form: only the production map is ticked, with leftovers shown, for
// company 1. The dates are given both as values and as day/month/year text.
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
void measure(const QString &engineName, const std::vector<Period> &periods, const Options &o,
             const QString &pdfDir, std::vector<Row> &out)
{
    // Must be the same company as codigoEmpresa in paramsFor().
    db::setEmpresa(1);
    for (const Period &period : periods) {
        const report::MapParams p = paramsFor(period);
        Row row;
        row.engine = engineName;
        row.period = period.label;

        db::Query floorQ;
        floorQ.setSql(kFloorSql);
        // Closing first makes each run execute the scan again instead of finding the query already
        // open. Binding is part of the measured time.
        row.floorS = best(o.repeat, [&] {
            floorQ.close();
            maps::bindPeriod(floorQ, p);
            floorQ.open();
        });
        // Reads from the result the last timed run left open, so the query must not be closed
        // before this.
        row.movements = floorQ.asInteger(QStringLiteral("n"));

        db::Query mapQ;
        maps::fillProductionLists(p, nullptr);
        // The statement is loaded and built once, outside the timer, so queryS holds database work
        // only. The map time below covers whatever the driver does to get its own statement.
        mapQ.setSql(maps::productionStatement(maps::loadStatement(QStringLiteral("producao.sql")), p));
        row.queryS = best(o.repeat, [&] {
            mapQ.close();
            mapQ.prepare();
            maps::bindProduction(mapQ, p);
            mapQ.open();
        });
        // Has to be read before close(). The count is complete because open() has fetched every
        // row.
        row.rows = mapQ.recordCount();
        mapQ.close();

        // "365 days" on SQLite gives producao-sqlite-365-days.pdf. The label is copied first
        // because replace() changes the string it is called on.
        const QString pdf = QDir(pdfDir).filePath(
            QStringLiteral("producao-%1-%2.pdf").arg(engineName, QString(period.label).replace(' ', '-')));
        // The registry and ports are set up once and shared by all repeats, so their construction
        // is not part of the map time.
        auto registry = report::makeMapRegistry();
        BenchPorts bench(pdf);
        auto ports = bench.ports();
        // The driver can return without having printed, and that would pass for a very fast map.
        // Requiring exactly one produced map, "producao", keeps such a run out of the figures.
        row.mapS = best(o.repeat, [&] {
            const report::DriverOutcome outcome = report::runDriver(p, *registry, ports, report::OutputMode::Print);
            if (outcome.produced != QStringList{QStringLiteral("producao")})
                throw std::runtime_error("the driver produced no production map");
        });
        row.pages = pdfPageCount(pdf);

        std::fprintf(stderr, "  %s %s: floor %.3f s, query %.3f s, map %.3f s\n",
                     engineName.toUtf8().constData(), period.label.toUtf8().constData(), row.floorS,
                     row.queryS, row.mapS);
        out.push_back(row);
    }
}

std::vector<Period> periodsFor(const Options &o)
{
    const QDate last(2026, 11, 30);          // the demo's production data ends here
    // 1 - days because the last day counts too: 365 days run from 1 December 2025 to 30 November
    // 2026, and 1 day starts and ends on the 30th.
    const QDate first = last.addDays(1 - o.days);
    std::vector<Period> ps{{QStringLiteral("%1 days").arg(o.days), first, last}};
    if (o.month) {
        const QDate monthStart(2026, 11, 1);
        // The month can't start before the data does. With --days 10 the data starts on 21
        // November, so this period covers the same ten days as the first one.
        ps.push_back({QStringLiteral("Nov 2026"), std::max(first, monthStart), last});
    }
    return ps;
}

// Both engines build their demo from the same size, so their rows in the table can be compared.
// Fields not set here keep the defaults of DemoSize.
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
    // Building the data is timed only for the progress line and enters none of the measures.
    const double load = seconds([&] { erp::createSqliteDemo(path, demoSize(o)); });
    std::fprintf(stderr, "sqlite: built in %.1f s\n", load);

    sqlite3 *lite = nullptr;
    char *err = nullptr;
    // SQLite can hand back a handle even when opening fails, so it is closed here too;
    // sqlite3_close accepts null. The message is copied before it is freed.
    if (erp_sqlite_open(path.c_str(), nullptr, 0, &lite, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "cannot open";
        sqlite3_free(err);
        sqlite3_close(lite);
        throw std::runtime_error("SQLite: " + msg);
    }
    // Declared before the Database so that it is destroyed after it: the handle is closed only
    // once nothing is attached to it.
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> guard(lite, sqlite3_close);
    db::Database database(QString::fromLatin1(db::kDataBase));
    database.attachHandle({DED063_ENGINE_SQLITE, lite});
    measure(QStringLiteral("sqlite"), periodsFor(o), o, pdfDir, out);
}

void runPg(const Options &o, const QString &pdfDir, std::vector<Row> &out)
{
    // The order of the locals matters, as they are destroyed in reverse: first the Database, then
    // the connection, and last the scratch database, which is dropped when this run no longer uses
    // it.
    PgScratchDatabase scratch(o.pg);
    const std::string conninfo = scratch.conninfo();
    std::fprintf(stderr, "postgresql: building %d days x %d lots + %d weighings...\n", o.days, o.lotsPerDay,
                 o.weighingsPerDay);
    const double load = seconds([&] { erp::createPgDemo(conninfo, demoSize(o)); });
    std::fprintf(stderr, "postgresql: built in %.1f s\n", load);

    std::unique_ptr<PGconn, void (*)(PGconn *)> conn(pgConnect(conninfo), PQfinish);
    db::Database database(QString::fromLatin1(db::kDataBase));
    database.attachHandle({DED063_ENGINE_POSTGRESQL, conn.get()});
    measure(QStringLiteral("postgresql"), periodsFor(o), o, pdfDir, out);
}

// Prints whatever rows it is given, so main() can also use it for the partial results of a failed
// run.
void printTable(const std::vector<Row> &rows, const Options &o)
{
    std::printf("\nproduction map, %d days x (%d lots + %d weighings)/day, company 1, no filter; best of %d runs\n",
                o.days, o.lotsPerDay, o.weighingsPerDay, o.repeat);
    std::printf("%-10s %-9s %9s %8s %6s %8s %7s %6s %8s %7s\n", "engine", "period", "movements",
                "floor s", "rows", "query s", "q/floor", "pages", "map s", "m/floor");
    // Ratios divide best time by best time: a floor of 0.200 s and a query of 0.500 s print as
    // 2.5x. The temporary byte arrays live until printf returns, so their pointers stay valid.
    for (const Row &r : rows)
        std::printf("%-10s %-9s %9lld %8.3f %6d %8.3f %6.1fx %6d %8.3f %6.1fx\n",
                    r.engine.toUtf8().constData(), r.period.toUtf8().constData(),
                    static_cast<long long>(r.movements), r.floorS, r.rows, r.queryS,
                    r.queryS / r.floorS, r.pages, r.mapS, r.mapS / r.floorS);
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display Qt would fail to start its default platform. This must come before
    // QGuiApplication, which picks the platform when constructed, and a platform chosen by the
    // user is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Parsed before Qt sees the arguments, so a bad command line ends at once and Qt's own
    // options, such as -platform, are refused as unknown.
    const Options o = parse(argc, argv);
    QGuiApplication app(argc, argv);

    // Holds the SQLite file, and the PDFs unless --keep-pdf names another folder. It is deleted
    // with its contents when main() returns.
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        std::fprintf(stderr, "bench_producao: cannot create a temporary folder\n");
        return 1;
    }
    QString pdfDir = tmp.path();
    if (!o.keepPdf.isEmpty()) {
        QDir().mkpath(o.keepPdf);
        pdfDir = o.keepPdf;
    }

    // Lives outside the try block so that periods already measured survive a later failure, such
    // as a PostgreSQL server that can't be reached after SQLite has finished.
    std::vector<Row> rows;
    try {
        runSqlite(o, tmp.path(), pdfDir, rows);
        if (o.pg.empty())
            std::fprintf(stderr, "postgresql: skipped (no --pg and DED063_PG_CONNINFO is unset)\n");
        else
            runPg(o, pdfDir, rows);
    } catch (const ded::SilentAbort &) {
        std::fprintf(stderr, "bench_producao: the driver refused the parameters\n");
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_producao: %s\n", e.what());
        // Shows the periods completed before the error; the exit status still reports failure.
        printTable(rows, o);
        return 1;
    }
    printTable(rows, o);
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    // Linux gives ru_maxrss in kilobytes, so 524288 prints as 512 MB. It is the peak of this
    // process over the whole run, demo building included, and leaves out the PostgreSQL server's
    // memory.
    std::printf("peak resident memory: %.0f MB\n", double(ru.ru_maxrss) / 1024.0);
    if (o.pg.empty())
        std::printf("(SQLite only: pass --pg CONNINFO or set DED063_PG_CONNINFO for PostgreSQL)\n");
    return 0;
}
