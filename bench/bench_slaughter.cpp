// bench_slaughter: the slaughter map at three sizes on SQLite and (when a
// server is given) PostgreSQL, in one run. For each engine and size it
// measures, min and median of --repeat runs:
//   floor  a plain count/sum scan over the period's carcass rows, the least
//          any statement over those rows can cost;
//   query  the map's statement alone (prepare, bind, open = fetch every row);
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
// SQLite runs. The PostgreSQL run creates its own database (ded_bench_<pid>)
// and drops it at the end.
#include "db/Database.h"
#include "db/Query.h"
#include "db/Session.h"
#include "erp_db.h"
#include "erp_sqlite.h"
#include "maps/Period.h"
#include "maps/Slaughter.h"
#include "maps/SqlMapSection.h"
#include "report/Driver.h"
#include "report/PageHeader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTime>
#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace ded;

struct Options {
    std::string pg;            // server conninfo; empty: SQLite only
    int repeat = 5;
    bool large = true;
    QString keepPdf;           // folder to keep the PDF files in
    QString cli;               // the command-line tool
};

[[noreturn]] void usage(const char *why)
{
    std::fprintf(stderr,
                 "bench_slaughter: %s\n"
                 "usage: bench_slaughter [--pg CONNINFO] [--repeat N] [--no-large] [--keep-pdf DIR]\n"
                 "                       [--cli PATH]\n",
                 why);
    std::exit(2);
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
        if (a == "--pg") {
            o.pg = value();
        } else if (a == "--repeat") {
            o.repeat = std::atoi(value());
            if (o.repeat <= 0 || o.repeat > 1000)
                usage("--repeat needs a positive number");
        } else if (a == "--no-large") {
            o.large = false;
        } else if (a == "--keep-pdf") {
            o.keepPdf = QString::fromLocal8Bit(value());
        } else if (a == "--cli") {
            o.cli = QString::fromLocal8Bit(value());
        } else {
            usage(("unknown option " + a).c_str());
        }
    }
    if (o.pg.empty()) {
        if (const char *env = std::getenv("DED063_PG_CONNINFO"); env && *env)
            o.pg = env;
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

struct Stats {
    double min = 0, median = 0;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2]};
}

Stats timed(int repeat, const std::function<void()> &fn)
{
    std::vector<double> t;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        fn();
        t.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    return stats(t);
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
    const QDate end(2026, 11, 30);           // the demo's slaughter data ends here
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
    double rssMb = 0;          // peak resident memory of the tool, largest of the runs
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

report::MapParams paramsFor(const Period &period)
{
    report::MapParams p;
    p.ckMapaAbate = true;
    p.codigoEmpresa = 1;
    p.empresaTexto = report::empresaTexto(1, QStringLiteral("Frigorífico Um"));
    p.idLinhaProducao = 0;
    p.dataInicial = period.first;
    p.dataFinal = period.last;
    p.dataInicialTexto = period.first.toString(QStringLiteral("dd/MM/yyyy"));
    p.dataFinalTexto = period.last.toString(QStringLiteral("dd/MM/yyyy"));
    return p;
}

// One run of the command-line tool as its own process: wall time, peak RSS
// (MB) and exit code.
struct ProcessRun {
    double seconds = 0;
    double cpu = 0;            // user + system seconds
    double rssMb = 0;
    int exitCode = -1;
};

ProcessRun runTool(const QString &tool, const QStringList &args)
{
    std::vector<std::string> store{tool.toStdString()};
    for (const QString &a : args) store.push_back(a.toStdString());
    std::vector<char *> argv;
    for (auto &s : store) argv.push_back(s.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("cannot start the command-line tool");
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The peak resident memory is read from the tool's own /proc entry while
    // it runs (VmHWM only grows): the rusage of a child forked from this
    // process would count this process's memory at the fork as well.
    double hwmKb = 0;
    int status = 0;
    rusage usage{};
    const QString statusFile = QStringLiteral("/proc/%1/status").arg(pid);
    const QByteArray toolName = QFileInfo(tool).fileName().toLocal8Bit().left(15);   // as the kernel keeps it
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0)
            throw std::runtime_error("lost the command-line tool");
        // Only once the tool runs: before its exec the child is a copy of
        // this process.
        QFile f(statusFile);
        if (f.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = f.readAll().split('\n');
            if (!lines.isEmpty() && lines.first().mid(5).trimmed() == toolName) {
                for (const QByteArray &line : lines)
                    if (line.startsWith("VmHWM:"))
                        hwmKb = std::max(hwmKb, line.mid(6).trimmed().split(' ').value(0).toDouble());
            }
        }
        usleep(2000);
    }
    ProcessRun r;
    r.seconds = double(timer.nsecsElapsed()) / 1e9;
    r.rssMb = hwmKb / 1024.0;
    r.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Measures every period of a plant whose demo data the database holds;
// connection is the tool's --db PATH or --pg CONNINFO.
void measure(const QString &engineName, const Plant &plant, const QStringList &connection, const Options &o,
             const QString &pdfDir, std::vector<Row> &out)
{
    db::setEmpresa(1);
    for (const Period &period : plant.periods) {
        const report::MapParams p = paramsFor(period);
        Row row;
        row.engine = engineName;
        row.size = period.label;

        db::Query floorQ;
        floorQ.setSql(kFloorSql);
        row.floor = timed(o.repeat, [&] {
            floorQ.close();
            maps::bindPeriod(floorQ, p);
            floorQ.open();
        });

        db::Query mapQ;
        mapQ.setSql(maps::slaughterStatement(maps::loadStatement(QStringLiteral("abate.sql")), p));
        row.query = timed(o.repeat, [&] {
            mapQ.close();
            mapQ.prepare();
            maps::bindSlaughter(mapQ, p);
            mapQ.open();
        });
        row.rows = mapQ.recordCount();
        mapQ.close();

        const QString pdf = QDir(pdfDir).filePath(QStringLiteral("abate-%1-%2.pdf").arg(engineName, period.label));
        QFile::remove(pdf);
        const QStringList args = connection + QStringList{
            QStringLiteral("--map"), QStringLiteral("abate"), QStringLiteral("--empresa"), QStringLiteral("1"),
            QStringLiteral("--inicio"), p.dataInicialTexto, QStringLiteral("--fim"), p.dataFinalTexto,
            QStringLiteral("--out"), pdf};
        std::vector<double> times, cpu;
        for (int i = 0; i < o.repeat; ++i) {
            const ProcessRun run = runTool(o.cli, args);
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
        measure(QStringLiteral("sqlite"), plant, {QStringLiteral("--db"), file}, o, pdfDir, out);
    }
}

void runPg(const Options &o, const QString &pdfDir, std::vector<Row> &out)
{
    PgScratchDatabase scratch(o.pg);
    const std::string conninfo = scratch.conninfo();
    for (const Plant &plant : plantsFor(o)) {
        std::fprintf(stderr, "postgresql: building %d days x %d head...\n", plant.size.days, plant.size.headPerDay);
        erp::createPgDemo(conninfo, plant.size);
        std::unique_ptr<PGconn, void (*)(PGconn *)> conn(pgConnect(conninfo), PQfinish);
        db::Database database(QString::fromLatin1(db::kDataBase));
        database.attachHandle({DED063_ENGINE_POSTGRESQL, conn.get()});
        measure(QStringLiteral("postgresql"), plant, {QStringLiteral("--pg"), QString::fromStdString(conninfo)}, o,
                pdfDir, out);
    }
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(' ', 0, 2);
}

void printTable(const std::vector<Row> &rows, const Options &o, const QString &loadBefore)
{
    std::printf("\nslaughter map, company 1, all lines; min / median of %d runs; load average %s before, %s after\n",
                o.repeat, loadBefore.toUtf8().constData(), loadAverage().toUtf8().constData());
    std::printf("%-10s %-6s %7s %5s %7s %15s %7s %15s %7s %6s %7s %9s\n", "engine", "size", "rows", "pages",
                "floor s", "query s", "q/floor", "map s (tool)", "m/floor", "cpu s", "RSS MB", "PDF bytes");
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
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Options o = parse(argc, argv);
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    if (o.cli.isEmpty())
        o.cli = QCoreApplication::applicationDirPath() + QStringLiteral("/../cli/ded063-map");
    if (!QFileInfo(o.cli).isExecutable()) {
        std::fprintf(stderr, "bench_slaughter: the command-line tool is not at %s (use --cli)\n",
                     o.cli.toLocal8Bit().constData());
        return 1;
    }

    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        std::fprintf(stderr, "bench_slaughter: cannot create a temporary folder\n");
        return 1;
    }
    QString pdfDir = tmp.path();
    if (!o.keepPdf.isEmpty()) {
        QDir().mkpath(o.keepPdf);
        pdfDir = o.keepPdf;
    }

    const QString loadBefore = loadAverage();
    std::vector<Row> rows;
    try {
        runSqlite(o, tmp.path(), pdfDir, rows);
        if (o.pg.empty())
            std::fprintf(stderr, "postgresql: skipped (no --pg and DED063_PG_CONNINFO is unset)\n");
        else
            runPg(o, pdfDir, rows);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_slaughter: %s\n", e.what());
        printTable(rows, o, loadBefore);
        return 1;
    }
    printTable(rows, o, loadBefore);
    return 0;
}
