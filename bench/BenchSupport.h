#pragma once
// What every map benchmark shares: the process set-up, the demo database
// attached as the module's Data_Base on either engine, a PostgreSQL database
// of the run's own, timing, the command-line tool run as its own process,
// the driver's ports for a run without a window, and the figures printed
// beside the tables (peak memory, load average, PDF pages).
#include "db/Database.h"
#include "driver/MapParams.h"
#include "driver/Ports.h"
#include "erp/erp_connect.h"

#include <QDate>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace ded::bench {

// The offscreen platform (when no display is set), a private runtime folder
// and the Qt application the layout needs. Keep it alive for the whole run.
class BenchApp {
public:
    BenchApp(int &argc, char **argv);

private:
    QTemporaryDir m_runtime;
    std::unique_ptr<QGuiApplication> m_app;
};

// DED063_PG_CONNINFO, or empty when it is unset.
std::string pgServerFromEnvironment();

// A whole positive decimal number up to 100,000,000; false for anything else.
bool parsePositive(const char *text, int &value);

// One command-line option of a benchmark and where its value goes: a whole
// positive number, a flag (set to `flag`), or a text.
struct Option {
    const char *name; // "--days"
    std::variant<int *, bool *, std::string *, QString *> target;
    bool flag = true;
};

// Reads argv into the options' targets. An unknown option, a missing value
// or a number that is not positive prints "program: why" and the usage text
// and exits with 2. A server left unset by "--pg" comes from the environment.
void parseOptions(int argc, char **argv, const char *program, const char *usageText, const std::vector<Option> &options,
                  std::string &pgServer);

// The run's temporary folder, and the folder the PDF files go to: keepPdf
// when given (created), else the temporary folder.
class WorkFolders {
public:
    explicit WorkFolders(const QString &keepPdf);
    bool valid() const { return m_tmp.isValid(); }
    QString tmp() const { return m_tmp.path(); }
    QString pdf() const { return m_pdf; }

private:
    QTemporaryDir m_tmp;
    QString m_pdf;
};

// An ERP database attached as the module's Data_Base while this object lives.
class AttachedErp {
public:
    static std::unique_ptr<AttachedErp> sqlite(const std::string &path);
    static std::unique_ptr<AttachedErp> postgres(const std::string &conninfo);
    explicit AttachedErp(std::unique_ptr<erp::NativeConnection> conn);

private:
    std::unique_ptr<erp::NativeConnection> m_conn; // outlives the Database below
    db::Database m_database;
};

// A PostgreSQL database of the run's own (ded_bench_<pid>_<n>), dropped at the end.
std::unique_ptr<erp::PgScratchDatabase> pgScratch(const std::string &server);

// The slaughter map's window parameters for the demo plant: company 1, every
// line, from `first` to `last`.
report::MapParams slaughterParams(const QDate &first, const QDate &last);

struct Stats {
    double min = 0, median = 0;
};

Stats stats(std::vector<double> v);
double seconds(const std::function<void()> &fn);
// min and median of `repeat` runs.
Stats timed(int repeat, const std::function<void()> &fn);

// One run of a program as its own process, its output discarded: wall time,
// user + system CPU, peak resident memory (MB) and exit code (-1 when it did
// not exit normally).
struct ProcessRun {
    double seconds = 0;
    double cpu = 0;
    double rssMb = 0;
    int exitCode = -1;
};
ProcessRun runTool(const QString &tool, const QStringList &args);

// Page objects of a PDF file ("/Type /Page", not "/Type /Pages"); -1 when it
// cannot be read.
int pdfPageCount(const QString &file);

// Peak resident memory of this process so far, in MiB.
double peakRssMiB();

// The first three fields of /proc/loadavg, "?" when unreadable.
QString loadAverage();

// Runs the SQLite part, then the PostgreSQL part when a server is given, then
// prints the table (also after an error, with the rows measured so far).
// Returns the process's exit code.
int runEngines(const char *program, const std::string &pgServer, const std::function<void()> &sqlitePart,
               const std::function<void()> &pgPart, const std::function<void()> &printTable);

// The driver's ports for a run without a window: warnings and errors are
// printed, and any output (print or preview) becomes one PDF file.
class BenchPorts : public report::MessagePort, public report::FocusPort, public report::OutputPort {
public:
    explicit BenchPorts(QString pdfFile) : m_pdfFile(std::move(pdfFile)) {}
    report::DriverPorts ports() { return report::DriverPorts{*this, *this, *this}; }

    void showMessage(report::MessageKind kind, const QString &text) override;
    void requestFocus(const QString &) override {}
    std::unique_ptr<report::PreviewWindow> createPreview() override;
    void print(engine::Report *report, const QString &reportName) override;

private:
    QString m_pdfFile;
};

} // namespace ded::bench
