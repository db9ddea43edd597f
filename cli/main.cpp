// ded063-map: produces a SIGSIF map without a window, through the same driver
// as the report window, as a PDF file or as its data (CSV, XLSX). Meant for
// schedulers: one summary line on success, one line per failure, an exit code
// that tells the outcomes apart.
#include "CliPorts.h"
#include "LazyLibpq.h"
#include "ProgressLine.h"

#include "core/Error.h"
#include "core/Progress.h"
#include "core/SilentAbort.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Kelmo.h"
#include "db/Query.h"
#include "db/Session.h"
#include "driver/CodeTable.h"
#include "driver/Driver.h"
#include "driver/MapOption.h"
#include "driver/MapRegistry.h"
#include "driver/PageHeader.h"
#include "driver/ParamRules.h"
#include "erp/erp_connect.h"
#include "export/AtomicFile.h"
#include "maps/Registry.h"

#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

using ded::cli::OutputFormat;
using ded::report::MapParams;
using ded::report::MapRegistry;
using ded::report::MapSection;

enum ExitCode {
    kOk = 0,            // the file was written
    kNoData = 1,        // the map had no rows (its warning is printed)
    kBadOptions = 2,    // unknown option or map, missing value, invalid company, line, SIF group,
                        // SIF category, destination, date or format,
                        // --out naming a database file
    kDbError = 3,       // database or output failure
    kRejected = 4,      // the driver refused the parameters (message printed)
    kInterrupted = 130, // stopped by SIGINT (128 + the signal's number)
    kTerminated = 143,  // stopped by SIGTERM
};

// The tool's SQLite memory. SQLite sizes each sorter's working memory by the
// main file's page cache (the ERP's tables are in the attached schema files,
// so the main file's cache bounds only the sorters: 256 KiB each, the rest
// goes to temporary files); each attached schema file is read through a
// cache of the same size. What is left are the temporary tables of a large
// statement's grouped subqueries, each with a cache of SQLite's default
// size: past the soft limit below SQLite gives their clean pages back. The
// limit sits above what a year of any map needs (the production year peaks
// at about 17 MB of SQLite memory), so that no year pays for pages given back
// and read again (at 4 MiB the production year took a tenth longer), while
// twelve years of slaughter stay about 15 MB below their unbounded peak.
constexpr int kSqliteCacheKiB = 256;
constexpr sqlite3_int64 kSqliteSoftHeapLimit = 12 * 1024 * 1024;

const char *kHelp =
    "Generates a SIGSIF map as a PDF file, or its rows as CSV or XLSX.\n"
    "\n"
    "Exit codes:\n"
    "  0  the file was written (one line on stdout: map, rows, pages, file)\n"
    "  1  no rows for the chosen period (\"... - Nenhuma informação encontrada!\")\n"
    "  2  invalid options: unknown option, map or format, missing value; unknown company or line;\n"
    "     unknown SIF group, SIF category or destination (state or country); unknown --situacao or\n"
    "     --tipos value; unknown lot, family, group, yield family, sales line or production order;\n"
    "     invalid or reversed dates; --out naming a file of the database\n"
    "  3  database or output error (an earlier file at --out is left as it was)\n"
    "  4  the parameters were refused by the map driver (message printed)\n"
    "  130, 143  stopped by SIGINT (Ctrl+C) or SIGTERM: the running statement is cancelled on the\n"
    "     server, an earlier file at --out is left as it was and no temporary file remains\n"
    "\n"
    "On a terminal, one progress line on stderr (phase, rows, pages, elapsed time) is redrawn in place\n"
    "and erased at the end; none with --quiet or when stderr is not a terminal.";

// A failure that ends the run: its exit code and its one line.
struct Failure {
    int code;
    QString text;
};

[[noreturn]] void fail(int code, const QString &text)
{
    throw Failure{code, text};
}

// The first line that holds text; a message's own trailing blanks are kept.
QString firstLine(const QString &text)
{
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (!line.trimmed().isEmpty())
            return line;
    }
    return QString();
}

void printLine(FILE *to, const QString &text)
{
    ded::cli::eraseProgressLine();
    std::fprintf(to, "%s\n", text.toLocal8Bit().constData());
}

// Qt's own diagnostics (platform plugin, runtime folder, fonts, image codecs)
// are not the user's business: the tool reports its failures in its own
// words. DED063_QT_MESSAGES=1 lets them through for debugging.
void quietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    static const bool show = qEnvironmentVariableIntValue("DED063_QT_MESSAGES") != 0;
    if (show || type == QtFatalMsg)
        printLine(stderr, QStringLiteral("ded063-map: Qt: %1").arg(firstLine(text)));
    if (type == QtFatalMsg)
        std::abort();
}

// What a failure of each kind ends the run with, and the words before its message.
int exitCodeFor(ded::ErrorKind kind)
{
    return kind == ded::ErrorKind::InvalidInput ? kBadOptions : kDbError;
}

QString errorPrefix(ded::ErrorKind kind)
{
    switch (kind) {
    case ded::ErrorKind::Database:
    case ded::ErrorKind::ConnectionLost:
        return QStringLiteral("erro do banco de dados: ");
    case ded::ErrorKind::Report:
        return QStringLiteral("erro ao gerar o relatório: ");
    case ded::ErrorKind::Output:
    case ded::ErrorKind::InvalidInput:
        break;
    }
    return QString();
}

// A check of a map's option against the database, with the option's text.
struct OptionCheck {
    std::function<void(MapParams &, const QString &)> check;
    QString text;
};

struct Options {
    QString db, pg, user, out;
    bool quiet = false;
    // --all: every map into this folder, one file each
    bool all = false;
    QString outDir;
    QString empresaText;             // --empresa as typed
    std::vector<OptionCheck> checks; // in the order the maps declare them
    MapSection *map = nullptr;
    OutputFormat format = OutputFormat::Pdf;
    MapParams params;
};

QDate parseDate(const QString &text, const char *option)
{
    const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        fail(kBadOptions,
             QStringLiteral("data inválida em --%1: \"%2\" (use dd/mm/aaaa)").arg(QLatin1String(option), text));
    return d;
}

// --format, or the output file's extension.
OutputFormat parseFormat(const QString &given, const QString &out)
{
    const QString name = given.isEmpty() ? QFileInfo(out).suffix().toLower() : given.toLower();
    if (name == QLatin1String("pdf"))
        return OutputFormat::Pdf;
    if (name == QLatin1String("csv"))
        return OutputFormat::Csv;
    if (name == QLatin1String("xlsx"))
        return OutputFormat::Xlsx;
    if (given.isEmpty())
        fail(kBadOptions, QStringLiteral("formato de %1 desconhecido (use --format pdf|csv|xlsx)").arg(out));
    fail(kBadOptions, QStringLiteral("formato desconhecido: \"%1\" (use pdf, csv ou xlsx)").arg(given));
}

QString mapNames(const MapRegistry &maps)
{
    QStringList names;
    for (const auto &s : maps.sections())
        names << s->name();
    return names.join(QStringLiteral(", "));
}

// The map chosen by name, with its check boxes ticked in the snapshot.
MapSection *chooseMap(const MapRegistry &maps, const QString &name, MapParams &p)
{
    MapSection *section = name.isEmpty() && !maps.sections().empty() ? maps.sections().front().get() : maps.find(name);
    if (!section)
        fail(kBadOptions, QStringLiteral("mapa desconhecido: \"%1\" (disponível: %2)").arg(name, mapNames(maps)));
    section->tick(p);
    if (!section->ticked(p))
        fail(kBadOptions, QStringLiteral("o mapa %1 não pode ser gerado pela linha de comando").arg(section->name()));
    return section;
}

void listMaps(const MapRegistry &maps)
{
    for (const auto &s : maps.sections())
        printLine(stdout, s->name() + QLatin1Char('\t') + s->caption());
}

// The tool's own options, then the options the maps declare (each once).
struct CommandLine {
    QCommandLineParser parser;
    QCommandLineOption db{"db", "SQLite ERP database (main file).", "PATH", QStringLiteral("build/demo/demo.db")};
    QCommandLineOption pg{"pg", "PostgreSQL connection string instead of --db.", "CONNINFO"};
    QCommandLineOption map{"map", "Map to produce (see --list-maps); default: the first.", "MAP"};
    QCommandLineOption listMaps{"list-maps", "Lists the maps: name and caption."};
    QCommandLineOption empresa{"empresa", "Company code.", "N"};
    QCommandLineOption inicio{"inicio", "First day, dd/mm/yyyy.", "DATE"};
    QCommandLineOption fim{"fim", "Last day, dd/mm/yyyy (counted whole).", "DATE"};
    QCommandLineOption out{"out", "File to write; replaced only when the new one is complete.", "FILE"};
    QCommandLineOption format{"format", "pdf, csv or xlsx; default: the extension of --out.", "FORMAT"};
    QCommandLineOption user{"user", "Database user (SQLite session user; PostgreSQL login).", "NAME"};
    QCommandLineOption quiet{"quiet", "No progress line on the terminal."};
    QCommandLineOption all{"all", "Every map that has rows for the period, one file each into --out-dir."};
    QCommandLineOption outDir{"out-dir", "Folder of --all: mapa-<map>.<format> for each map.", "DIR"};
    QList<ded::report::MapOption> mapOptions;

    explicit CommandLine(const MapRegistry &maps) : mapOptions(ded::report::registryOptions(maps))
    {
        parser.setApplicationDescription(QString::fromUtf8(kHelp));
        parser.addHelpOption();
        parser.addOptions({db, pg, map, listMaps, empresa, inicio, fim, out, format, user, quiet, all, outDir});
        for (const auto &o : mapOptions) {
            if (o.value == ded::report::OptionValue::Flag)
                parser.addOption(QCommandLineOption(o.name, o.help));
            else
                parser.addOption(QCommandLineOption(o.name, o.help, o.valueName, o.defaultValue));
        }
    }

    // The option's text: its value, or "1" / "" for a flag.
    QString text(const ded::report::MapOption &o) const
    {
        if (o.value == ded::report::OptionValue::Flag)
            return parser.isSet(o.name) ? QStringLiteral("1") : QString();
        return parser.value(o.name);
    }
};

// Reads the command line. Empty when it was answered already (--list-maps).
std::optional<Options> parseOptions(const QStringList &args, const MapRegistry &maps)
{
    CommandLine cl(maps);
    if (!cl.parser.parse(args)) {
        const QStringList unknown = cl.parser.unknownOptionNames();
        fail(kBadOptions,
             unknown.isEmpty() ? cl.parser.errorText() : QStringLiteral("opção desconhecida: %1").arg(unknown.first()));
    }
    if (cl.parser.isSet(QStringLiteral("help")))
        cl.parser.showHelp(kOk);
    if (cl.parser.isSet(cl.listMaps)) {
        listMaps(maps);
        return std::nullopt;
    }
    if (!cl.parser.positionalArguments().isEmpty())
        fail(kBadOptions, QStringLiteral("argumento inesperado: %1").arg(cl.parser.positionalArguments().first()));
    Options o;
    o.all = cl.parser.isSet(cl.all);
    o.outDir = cl.parser.value(cl.outDir);
    if (o.all && o.outDir.isEmpty())
        fail(kBadOptions, QStringLiteral("--all pede --out-dir"));
    if (!o.all && cl.parser.isSet(cl.outDir))
        fail(kBadOptions, QStringLiteral("--out-dir só vale com --all"));
    if (o.all && (cl.parser.isSet(cl.map) || cl.parser.isSet(cl.out)))
        fail(kBadOptions, QStringLiteral("--all não aceita --map nem --out (use --out-dir)"));
    for (const auto *opt : {&cl.empresa, &cl.inicio, &cl.fim, &cl.out})
        if (!(o.all && opt == &cl.out) && !cl.parser.isSet(*opt))
            fail(kBadOptions, QStringLiteral("falta a opção --%1").arg(opt->names().first()));

    o.db = cl.parser.value(cl.db);
    o.pg = cl.parser.isSet(cl.pg) ? cl.parser.value(cl.pg) : QString();
    o.user = cl.parser.value(cl.user);
    o.out = cl.parser.value(cl.out);
    o.quiet = cl.parser.isSet(cl.quiet);
    if (o.all)
        o.format = cl.parser.isSet(cl.format) ? parseFormat(cl.parser.value(cl.format), QString()) : OutputFormat::Pdf;
    else
        o.format = parseFormat(cl.parser.value(cl.format), o.out);
    MapParams &p = o.params;
    if (!o.all)
        o.map = chooseMap(maps, cl.parser.value(cl.map), p);
    o.empresaText = cl.parser.value(cl.empresa);
    p.codigoEmpresa = ded::report::parseCode(o.empresaText, QStringLiteral("empresa"));
    for (const auto &option : cl.mapOptions) {
        const QString text = cl.text(option);
        option.set(p, text);
        if (option.check)
            o.checks.push_back({option.check, text});
    }
    p.dataInicial = parseDate(cl.parser.value(cl.inicio), "inicio");
    p.dataFinal = parseDate(cl.parser.value(cl.fim), "fim");
    p.dataInicialTexto = p.dataInicial.toString(QStringLiteral("dd/MM/yyyy"));
    p.dataFinalTexto = p.dataFinal.toString(QStringLiteral("dd/MM/yyyy"));
    if (p.dataInicial > p.dataFinal)
        fail(kBadOptions, QStringLiteral("Data Final menor que a Data Inicial! "));
    // The stock map runs both sales maps with the one destination.
    if (const QString problem = ded::report::stockDestinationProblem(p); !problem.isEmpty())
        fail(kBadOptions, QStringLiteral("--destino: ") + problem);
    return o;
}

// The tool opens the ERP database as the ERP would and hands it over. The
// messages never quote the connection string or a password.
std::unique_ptr<ded::erp::NativeConnection> openPostgres(const Options &o)
{
    ded::erp::ConnectOptions c;
    c.engine = ded::db::Engine::PostgreSql;
    c.where = o.pg;
    c.user = o.user; // its own keyword, never spliced into the string
    // The session is begun once, by the connection setup when the
    // connection is attached to the database layer.
    c.beginSession = false;
    try {
        return ded::erp::openNative(c);
    } catch (const ded::db::DbError &e) {
        fail(kDbError, QStringLiteral("não foi possível conectar: %1").arg(firstLine(e.message())));
    }
}

std::unique_ptr<ded::erp::NativeConnection> openSqlite(const Options &o)
{
    if (!QFileInfo(o.db).isFile())
        fail(kDbError, QStringLiteral("banco de dados não encontrado: %1").arg(o.db));
    ded::erp::ConnectOptions c;
    c.where = o.db;
    c.user = o.user;
    try {
        return ded::erp::openNative(c);
    } catch (const ded::db::DbError &e) {
        fail(kDbError, QStringLiteral("não foi possível abrir o banco de dados: %1").arg(firstLine(e.message())));
    }
}

// Files of the SQLite connection: the main file and every attached schema file.
QStringList databaseFiles(sqlite3 *db)
{
    QStringList files;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &st, nullptr) != SQLITE_OK)
        fail(kDbError, QStringLiteral("não foi possível ler os arquivos do banco de dados"));
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto *f = reinterpret_cast<const char *>(sqlite3_column_text(st, 2));
        if (f && *f)
            files << QFile::decodeName(f);
    }
    sqlite3_finalize(st);
    return files;
}

// Every schema of the SQLite connection, the main one included, gets a page
// cache of kSqliteCacheKiB. A hint: a failure changes nothing.
void boundPageCaches(sqlite3 *db)
{
    QStringList schemas;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            if (const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(st, 1)))
                schemas << QString::fromUtf8(name);
    sqlite3_finalize(st);
    for (QString schema : schemas) {
        schema.replace(QLatin1Char('"'), QLatin1String("\"\""));
        const QByteArray pragma =
            QStringLiteral("PRAGMA \"%1\".cache_size = -%2").arg(schema).arg(kSqliteCacheKiB).toUtf8();
        sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
    }
}

// The output never replaces an input: compared by canonical path, so that a
// link or a relative path to the database is caught as well.
void refuseInputAsOutput(const QString &out, const QStringList &inputs)
{
    const QString target = QFileInfo(out).canonicalFilePath();
    if (target.isEmpty())
        return; // does not exist yet, so it is no input
    for (const QString &in : inputs)
        if (QFileInfo(in).canonicalFilePath() == target)
            fail(kBadOptions,
                 QStringLiteral("--out %1 é um arquivo do banco de dados; escolha outro arquivo").arg(out));
}

// The company must be one the user may see, as in the window's list.
void checkCompany(MapParams &p, const QString &typed)
{
    ded::db::Query q;
    q.setSql(ded::report::companyStatement(true));
    q.setFloat(QStringLiteral("codigo_empresa"), p.codigoEmpresa);
    q.open();
    if (q.isEmpty())
        fail(kBadOptions, QStringLiteral("empresa %1 não encontrada ou sem permissão").arg(typed.trimmed()));
    p.empresaTexto = ded::report::empresaTexto(p.codigoEmpresa, q.asString(QStringLiteral("razao_social")));
}

QString summary(const ded::cli::Written &w, OutputFormat format, const QString &out)
{
    QString line = QStringLiteral("%1: %2 %3").arg(w.map).arg(w.rows).arg(w.rows == 1 ? "linha" : "linhas");
    if (format == OutputFormat::Pdf)
        line += QStringLiteral(", %1 %2").arg(w.pages).arg(w.pages == 1 ? "página" : "páginas");
    return line + QStringLiteral(", gravado em ") + out;
}

// Qt's GUI application (the offscreen platform, fonts), created when the
// first page is laid out: a run that ends before that (no rows, refused
// options, CSV or XLSX output) loads neither the platform plugin nor the
// font configuration (roughly a quarter of the CPU time of a run without
// rows).
class GuiOnDemand {
public:
    GuiOnDemand(int &argc, char **argv) : m_argc(argc), m_argv(argv) {}
    void ensure()
    {
        if (m_app)
            return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
    }

private:
    int &m_argc;
    char **m_argv;
    std::unique_ptr<QGuiApplication> m_app;
};

// The checks of the maps' options against the database, in the order the
// maps declare them (descriptions into the snapshot).
void runChecks(const Options &o, MapParams &p)
{
    for (const OptionCheck &c : o.checks)
        c.check(p, c.text);
}

int produceOne(const MapParams &params, MapSection &map, MapRegistry &maps, OutputFormat format, const QString &out,
               GuiOnDemand &gui)
{
    ded::cli::CliPorts cliPorts(out, format, map.name(), [&gui] { gui.ensure(); });
    auto ports = cliPorts.ports();
    ded::report::DriverOutcome outcome;
    try {
        outcome = ded::report::runDriver(params, maps, ports, ded::report::OutputMode::Print);
    } catch (const ded::SilentAbort &) {
        // The stock map ends the press silently after its no-data warning.
        if (map.abortsWhenEmpty() && cliPorts.warnings().contains(map.noDataWarning()))
            return kNoData;
        throw;
    }
    if (!outcome.produced.contains(map.name()))
        return kNoData;
    printLine(stdout, summary(cliPorts.written(), format, out));
    return kOk;
}

QString extension(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Csv:
        return QStringLiteral("csv");
    case OutputFormat::Xlsx:
        return QStringLiteral("xlsx");
    case OutputFormat::Pdf:
        break;
    }
    return QStringLiteral("pdf");
}

// --all: every map of the registry with the same options, one file each in
// --out-dir; one line per map. A failing map does not stop the others; the
// exit code is 0 when every map was written or had no rows, else the code
// of the first failure.
int produceAll(Options &o, MapRegistry &maps, GuiOnDemand &gui)
{
    QDir dir(o.outDir);
    if (!dir.exists() && !QDir().mkpath(o.outDir))
        fail(kDbError, QStringLiteral("não foi possível criar a pasta %1").arg(o.outDir));
    int result = kOk;
    for (const auto &sp : maps.sections()) {
        MapSection &map = *sp;
        MapParams p = o.params;
        map.tick(p);
        if (!map.ticked(p))
            continue;
        const QString out = dir.filePath(QStringLiteral("mapa-%1.%2").arg(map.name(), extension(o.format)));
        int code = kOk;
        QString problem;
        try {
            // A check that depends on the map (the sales destination) is
            // the map's own failure, not the batch's.
            runChecks(o, p);
            code = produceOne(p, map, maps, o.format, out, gui);
        } catch (const Failure &f) {
            code = f.code;
            problem = firstLine(f.text);
        } catch (const ded::Cancelled &) {
            throw; // SIGINT or SIGTERM ends the whole batch
        } catch (const ded::SilentAbort &) {
            code = kRejected;
            problem = QStringLiteral("recusado pelo gerador de mapas");
        } catch (const ded::Error &e) {
            code = exitCodeFor(e.kind());
            problem = errorPrefix(e.kind()) + firstLine(e.message());
        } catch (const std::exception &e) {
            code = kDbError;
            problem = firstLine(QString::fromUtf8(e.what()));
        }
        if (code == kNoData)
            printLine(stdout, map.name() + QStringLiteral(": sem dados"));
        else if (code != kOk)
            printLine(stdout, map.name() + QStringLiteral(": falhou: ") + problem);
        if (code != kOk && code != kNoData && result == kOk)
            result = code;
    }
    return result;
}

// Checks the parameters against the database and runs the driver over the
// chosen map (or every map, --all); returns the exit code.
int produce(Options &o, MapRegistry &maps, GuiOnDemand &gui)
{
    ded::erp::installConnectionSetup();
    std::unique_ptr<ded::erp::NativeConnection> conn;
    if (o.pg.isEmpty()) {
        conn = openSqlite(o);
        if (!o.all)
            refuseInputAsOutput(o.out, databaseFiles(conn->lite()));
        boundPageCaches(conn->lite());
    } else {
        conn = openPostgres(o);
    }
    ded::db::Database database(QString::fromLatin1(ded::db::kDataBase));
    database.attachHandle(conn->dbHandle());

    checkCompany(o.params, o.empresaText);
    if (!o.all)
        runChecks(o, o.params);
    // The logo follows the session's company.
    ded::db::setEmpresa(o.params.codigoEmpresa);

    if (o.all)
        return produceAll(o, maps, gui);
    return produceOne(o.params, *o.map, maps, o.format, o.out, gui);
}

// produce() with the progress line on a terminal; SIGINT and SIGTERM cancel
// the press, and whatever a stopped statement gives ends the run as cancelled.
int produceWithProgress(Options &o, MapRegistry &maps, GuiOnDemand &gui)
{
    ded::cli::ProgressLine line(stderr, !o.quiet && ded::cli::isTerminal(stderr));
    ded::Progress progress(&line);
    ded::ProgressScope scope(progress);
    ded::cli::CancelOnSignals cancelOnSignals(progress);
    try {
        return produce(o, maps, gui);
    } catch (...) {
        if (progress.cancelRequested())
            throw ded::Cancelled();
        throw;
    }
}

int run(const QStringList &args, GuiOnDemand &gui)
{
    try {
        auto maps = ded::maps::makeMapRegistry();
        // The help text names the program through the application object.
        if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h")) ||
            args.contains(QStringLiteral("-?")))
            gui.ensure();
        std::optional<Options> options = parseOptions(args, *maps);
        if (!options)
            return kOk;
        return produceWithProgress(*options, *maps, gui);
    } catch (const Failure &f) {
        printLine(stderr, QStringLiteral("ded063-map: ") + firstLine(f.text));
        return f.code;
    } catch (const ded::Cancelled &) {
        return ded::cli::CancelOnSignals::signalReceived() == SIGTERM ? kTerminated : kInterrupted;
    } catch (const ded::SilentAbort &) {
        return kRejected;
    } catch (const ded::Error &e) {
        printLine(stderr, QStringLiteral("ded063-map: ") + errorPrefix(e.kind()) + firstLine(e.message()));
        return exitCodeFor(e.kind());
    } catch (const std::exception &e) {
        printLine(stderr, QStringLiteral("ded063-map: ") + firstLine(QString::fromUtf8(e.what())));
        return kDbError;
    }
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietQtMessages);
    // A soft limit only makes SQLite recycle pages sooner: nothing fails at
    // it. The tool owns its process; the module, loaded by a host, sets none.
    sqlite3_soft_heap_limit64(kSqliteSoftHeapLimit);
    QCoreApplication::setApplicationName(QStringLiteral("ded063-map"));
    // A run ended by a signal leaves no temporary file beside --out.
    ded::exporter::removeTempFileOnTermination();
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // A run on PostgreSQL loads libpq while the options and the maps are
    // read, rather than when it connects.
    for (const QString &a : args)
        if (a == QLatin1String("--pg") || a.startsWith(QLatin1String("--pg="))) {
            ded::cli::loadLibpqAhead();
            break;
        }
    GuiOnDemand gui(argc, argv);
    return run(args, gui);
}
