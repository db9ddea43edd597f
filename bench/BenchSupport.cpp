/*
 * Prepares a benchmark's process, reads its options, opens its databases, measures work done in
 * the process or by a child program, and turns report output into a PDF file. BenchApp has to
 * exist before anything is laid out, and an AttachedErp has to stay alive while queries run. Work
 * passed to timed goes through seconds and then stats, while runTool measures a separate program.
 * runEngines wraps the whole run and turns exceptions into messages and an exit code, so the
 * helpers here simply throw.
 */
#include "BenchSupport.h"

#include "core/SilentAbort.h"
#include "driver/PageHeader.h"
#include "engine/Model.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ded::bench {

// The environment is filled in before the application is constructed, because Qt picks its
// platform plugin in that constructor. m_runtime is declared ahead of m_app, so the folder exists
// first and is removed last.
BenchApp::BenchApp(int &argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // If the temporary folder could not be created, the variable stays unset instead of naming a
    // folder that does not exist.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && m_runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    m_app = std::make_unique<QGuiApplication>(argc, argv);
}

std::string pgServerFromEnvironment()
{
    const char *env = std::getenv("DED063_PG_CONNINFO");
    return env ? std::string(env) : std::string();
}

bool parsePositive(const char *text, int &value)
{
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Each test rejects one case: no digits at all, trailing text ("12x" stops at the x), zero or
    // less, and too large. The upper bound also catches overflow, where strtol returns the largest
    // long, and keeps the cast to int in range. On failure value is left untouched.
    if (!end || end == text || *end || v <= 0 || v > 100000000)
        return false;
    value = int(v);
    return true;
}

void parseOptions(int argc, char **argv, const char *program, const char *usageText, const std::vector<Option> &options,
                  std::string &pgServer)
{
    // This never returns, and the code after each call depends on that: the iterator is
    // dereferenced right after the unknown-option check.
    auto usage = [&](const std::string &why) {
        std::fprintf(stderr, "%s: %s\n%s", program, why.c_str(), usageText);
        std::exit(2);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto option = std::find_if(options.begin(), options.end(), [&](const Option &o) { return a == o.name; });
        if (option == options.end())
            usage("unknown option " + a);
        // The variant holds a pointer to the caller's variable and get_if returns a pointer to
        // that pointer, hence the double dereference. A flag takes no value, so the next argument
        // is read as an option.
        if (bool *const *flag = std::get_if<bool *>(&option->target)) {
            **flag = option->flag;
            continue;
        }
        if (i + 1 >= argc)
            usage(a + " needs a value");
        // The next argument is taken as the value even if it looks like an option: after a text
        // option, "--pg" becomes its text.
        const char *value = argv[++i];
        if (int *const *number = std::get_if<int *>(&option->target)) {
            if (!parsePositive(value, **number))
                usage(a + " needs a positive number");
        } else if (std::string *const *text = std::get_if<std::string *>(&option->target)) {
            **text = value;
        } else {
            *std::get<QString *>(option->target) = QString::fromLocal8Bit(value);
        }
    }
    // The command line wins over the environment; an empty text given for the server also falls
    // through to it.
    if (pgServer.empty())
        pgServer = pgServerFromEnvironment();
}

// m_tmp is declared before m_pdf, so its path is ready here. The temporary folder is deleted with
// this object, so PDF files outlive the run only in keepPdf.
WorkFolders::WorkFolders(const QString &keepPdf) : m_pdf(m_tmp.path())
{
    if (!keepPdf.isEmpty()) {
        QDir().mkpath(keepPdf);
        m_pdf = keepPdf;
    }
}

AttachedErp::AttachedErp(std::unique_ptr<erp::NativeConnection> conn)
    : m_conn(std::move(conn)), m_database(QString::fromLatin1(db::kDataBase))
{
    // The handle comes from m_conn because the parameter is empty after the move.
    m_database.attachHandle(m_conn->dbHandle());
}

std::unique_ptr<AttachedErp> AttachedErp::sqlite(const std::string &path)
{
    erp::ConnectOptions o;
    o.engine = db::Engine::Sqlite;
    // The meaning of this field follows the engine: a file path here, a connection string for
    // PostgreSQL.
    o.where = QString::fromStdString(path);
    return std::make_unique<AttachedErp>(erp::openNative(o));
}

std::unique_ptr<AttachedErp> AttachedErp::postgres(const std::string &conninfo)
{
    erp::ConnectOptions o;
    o.engine = db::Engine::PostgreSql;
    o.where = QString::fromStdString(conninfo);
    return std::make_unique<AttachedErp>(erp::openNative(o));
}

std::unique_ptr<erp::PgScratchDatabase> pgScratch(const std::string &server)
{
    return std::make_unique<erp::PgScratchDatabase>(server, "ded_bench");
}

report::MapParams slaughterParams(const QDate &first, const QDate &last)
{
    report::MapParams p;
    p.ckMapaAbate = true;
    p.codigoEmpresa = 1;
    p.empresaTexto = report::empresaTexto(1, QStringLiteral("Frigorífico Um"));
    p.idLinhaProducao = 0;
    p.dataInicial = first;
    p.dataFinal = last;
    p.dataInicialTexto = first.toString(QStringLiteral("dd/MM/yyyy"));
    p.dataFinalTexto = last.toString(QStringLiteral("dd/MM/yyyy"));
    return p;
}

// Takes a copy so that sorting leaves the caller's order alone. The list must not be empty. With
// an even count the median is the upper middle value: 1, 2, 3, 4 gives index 2, which is 3.
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2]};
}

double seconds(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e9;
}

// repeat must be at least 1, since stats reads the first element.
Stats timed(int repeat, const std::function<void()> &fn)
{
    std::vector<double> t;
    for (int i = 0; i < repeat; ++i)
        t.push_back(seconds(fn));
    return stats(t);
}

ProcessRun runTool(const QString &tool, const QStringList &args)
{
    std::vector<std::string> store{tool.toStdString()};
    for (const QString &a : args)
        store.push_back(a.toStdString());
    // Pointers are taken only once store is complete, because a later push_back could move the
    // strings they point into.
    std::vector<char *> argv;
    for (auto &s : store)
        argv.push_back(s.data());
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
        // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which would otherwise run or be written twice; the caller sees exit
        // code 127.
        _exit(127);
    }
    // The peak resident memory is read from the tool's own /proc entry while
    // it runs (VmHWM only grows): the rusage of a child forked from this
    // process would count this process's memory at the fork as well.
    double hwmKb = 0;
    int status = 0;
    rusage usage{};
    const QString statusFile = QStringLiteral("/proc/%1/status").arg(pid);
    const QByteArray toolName = QFileInfo(tool).fileName().toLocal8Bit().left(15); // as the kernel keeps it
    // Polls every 2 ms instead of blocking, so that memory can be sampled while the tool runs. A
    // tool that ends before the first matching sample reports 0 MB.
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
            // The first line reads "Name:" followed by a tab and the name, so five characters are
            // dropped and the tab is trimmed.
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
        // The character after the key separates a page from the page tree: "/Type /Pages" is
        // followed by a letter and is skipped. The cast is needed because isalnum is undefined for
        // negative values.
        if (after >= bytes.size() || !std::isalnum(static_cast<unsigned char>(bytes[after])))
            ++n;
    }
    return n;
}

double peakRssMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux gives this figure in KiB. It never falls, so it covers everything the process did
    // earlier.
    return double(u.ru_maxrss) / 1024.0;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(' ', 0, 2);
}

int runEngines(const char *program, const std::string &pgServer, const std::function<void()> &sqlitePart,
               const std::function<void()> &pgPart, const std::function<void()> &printTable)
{
    try {
        sqlitePart();
        if (pgServer.empty())
            std::fprintf(stderr, "postgresql: skipped (no --pg and DED063_PG_CONNINFO is unset)\n");
        else
            pgPart();
    } catch (const SilentAbort &) {
        std::fprintf(stderr, "%s: the driver refused the parameters\n", program);
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        printTable();
        return 1;
    }
    printTable();
    return 0;
}

namespace {

// Makes a preview behave as a print: execute hands the report back to the ports that created it.
// It keeps a reference, so those ports must outlive it.
class PdfPreview : public report::PreviewWindow {
public:
    explicit PdfPreview(BenchPorts &owner) : m_owner(owner) {}
    void execute(engine::Report *report, const QString &name) override { m_owner.print(report, name); }

private:
    BenchPorts &m_owner;
};

} // namespace

void BenchPorts::showMessage(report::MessageKind kind, const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", kind == report::MessageKind::Error ? "error" : "warning",
                 text.toLocal8Bit().constData());
}

std::unique_ptr<report::PreviewWindow> BenchPorts::createPreview()
{
    return std::make_unique<PdfPreview>(*this);
}

void BenchPorts::print(engine::Report *report, const QString &reportName)
{
    if (!report)
        throw std::runtime_error("report " + reportName.toStdString() + " has no layout");
    // Device and file name must be set before print() starts. Each report goes to the same path.
    report->deviceType = engine::DeviceType::PDFFile;
    report->pdfFileName = m_pdfFile;
    report->print();
}

} // namespace ded::bench
