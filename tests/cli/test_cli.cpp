// ded063-map as a scheduler runs it: a separate process over the demo
// database, judged by its exit code, its one line of output or of error, and
// the file it writes (or leaves alone).
#include "erp/erp_connect.h"
#include "erp/erp_db.h"
#include "maps/Registry.h"
#include "support/ErpTestDb.h"
#include "support/FullFileSystem.h"
#include "support/PgEnv.h"
#include "support/XlsxReader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Outcome of one run. exitCode stays -1 when the tool timed out or died by a signal. No expected
// code has that value, so a test that compares with 0 to 4 fails on such a run.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// How a run is started besides its arguments.
struct Launch {
    QString shellSetup;     // shell commands before the tool starts (ulimit, trap)
    bool runtimeDir = true; // XDG_RUNTIME_DIR set
    // Empty keeps the working directory of the test process; a case that names a file by a
    // relative path sets it.
    QString workingDir;
    // Switched off for runs that name their own database with --db or --pg, and for runs such as
    // --help that need none.
    bool withDb = true; // --db demo.db first
};

// A file that cannot be opened gives the marker text instead of an empty array, so a comparison
// with expected content fails, and an empty file stays distinguishable from an absent one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Hashes the content and not the timestamps, so a database file that was opened but not changed
// compares equal. A file that cannot be opened hashes the marker text of readAll().
QByteArray md5(const QString &path)
{
    return QCryptographicHash::hash(readAll(path), QCryptographicHash::Md5).toHex();
}

// Everything in a folder, hidden files included.
QStringList entries(const QString &folder)
{
    // QDir::System adds entries that are neither plain files nor folders, such as the FIFO in the
    // failed-write test. Sorting by name lets callers compare the list with a fixed one.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The -layout switch keeps the parts of a printed line on one text line, and the final "-" sends
// the text to stdout. If the conversion fails the result is empty, so a caller that looks for an
// expected text fails.
QString pdfText(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", pdf, "-"});
    text.waitForFinished(60000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

// Returns -1 when pdfinfo rejects the file or prints no page count. A caller that checks for more
// than 0 or more than 1 page therefore also checks that the PDF can be read.
int pdfPages(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(60000);
    if (info.exitCode() != 0)
        return -1;
    // Takes the digits after the label: a line "Pages:           3" gives 3.
    const auto m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Both tools are asked for together because pdfText() and pdfPages() each start one of them
// without checking that it exists.
bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

// Company 1 and the demo's month, used as the base of many command lines. Tests append to it, and
// an option given twice takes the later value: kNovember followed by "--empresa 2147483648" is
// expected to complain about 2147483648, not to run for company 1.
const QStringList kNovember = {"--empresa", "1", "--inicio", "01/11/2026", "--fim", "30/11/2026"};

// Suite-wide fixture. One temporary folder holds the demo database and all outputs, and the tests
// start the real executable on it. demo.db is shared, so tests must leave it unchanged; those that
// need other rows build a database of their own beside it.
class CliTool : public testing::Test {
protected:
    // Runs once before the first test of the suite. A failed ASSERT here leaves the databases
    // unbuilt, so the set-up stays small and ordered: folder first, then the files in it.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        // Besides demo.db the writer leaves schema files named after it in the same folder, such
        // as demo.kelmo_pec.db and demo.kelmo_fis.db. Later tests address them by these names.
        ded::erp::createSqliteDemo(path(QStringLiteral("demo.db")).toStdString());
        QFile broken(path(QStringLiteral("broken.db")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // The 20-byte line repeated 300 times gives 6000 bytes without a SQLite header. The
        // content matters, because SQLite opens an empty file as a new, valid database.
        broken.write(QByteArray("this is no database\n").repeated(300));
    }
    // Destroying the QTemporaryDir deletes the folder with the databases and every output in it.
    // Done here rather than at static destruction, when the order of destructors across files is
    // not fixed.
    static void TearDownTestSuite() { s_dir.reset(); }

    // Only valid between suite set-up and tear-down, since it goes through s_dir. It builds a name
    // and creates nothing.
    static QString path(const QString &name) { return s_dir->filePath(name); }

    // A fresh folder for one case, so that leftovers are easy to see.
    static QString folder(const QString &name)
    {
        const QString f = path(name);
        // An existing folder is accepted and keeps its files, so a folder is only fresh under a
        // name not used before. The refusal test relies on this the other way round: all its cases
        // share one folder, which is inspected at the end.
        QDir().mkpath(f);
        return f;
    }

    // Starts from the caller's environment, then fixes what could change a result. The offscreen
    // platform allows pages to be laid out without a display, and DED063_QT_MESSAGES is removed so
    // that a value set in the caller's shell does not reach the tool.
    static QProcessEnvironment environment(bool runtimeDir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DED063_QT_MESSAGES"));
        if (runtimeDir)
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), s_dir->path());
        else
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        return env;
    }

    // Starts the tool and returns at once. run() adds the waiting and collects the result; the
    // kill test calls this directly because it has to act while the tool is still working.
    static void start(QProcess &p, const QStringList &args, const Launch &how = {})
    {
        p.setProcessEnvironment(environment(how.runtimeDir));
        if (!how.workingDir.isEmpty())
            p.setWorkingDirectory(how.workingDir);
        // The default database comes before the test's own arguments, so a --db among them is the
        // later one and takes effect. The cases with none.db and broken.db depend on that order.
        const QStringList all = (how.withDb ? QStringList{"--db", path("demo.db")} : QStringList{}) + args;
        if (how.shellSetup.isEmpty()) {
            p.start(QStringLiteral(DED063_MAP_EXE), all);
        } else {
            // After "sh -c script" the next argument becomes $0 and the rest "$@", so the tool's
            // path and arguments pass through without any quoting. exec replaces the shell by the
            // tool: limits, ignored signals and exported variables carry over, and the exit code
            // is the tool's own.
            p.start(QStringLiteral("/bin/sh"),
                    QStringList{"-c", how.shellSetup + QStringLiteral("; exec \"$0\" \"$@\""), DED063_MAP_EXE} + all);
        }
    }

    // One complete run with its texts decoded as UTF-8. Standard output and error are kept apart,
    // because the tests demand that a refusal writes nothing on the first and a success nothing on
    // the second.
    static ToolRun run(const QStringList &args, const Launch &how = {})
    {
        QProcess p;
        start(p, args, how);
        ToolRun r;
        // A run that exceeds 120 seconds or ends by a signal returns the defaults, exitCode -1
        // with empty texts, and not a half-read result. A process still running at that point is
        // killed when p is destroyed.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
            return r;
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
};

std::unique_ptr<QTemporaryDir> CliTool::s_dir;

// One command line that must be refused. The label goes into the failure trace, and args are put
// after --out and the engine's options, so a case may end in an option that lacks its value.
struct CliCase {
    const char *what;
    QStringList args; // besides --db and --out
    int exitCode;
    // A fragment and not the whole line, since the tool may put its own name or further words
    // around it.
    QString message; // expected on stderr
    // An extension that names a format, so the cases that are about something else are not refused
    // for their output name. Only the refused.txt case replaces it to provoke that refusal.
    QString out = QStringLiteral("refused.pdf");
    // Text that must not appear on stderr: the schema name "kelmo" for the damaged main file, or
    // "e+" for a sixteen-digit code printed in exponent form. Empty means no such check.
    QString notInMessage = {};
    bool sqliteOnly = false; // a case about the SQLite file or its users
};

// One line, nothing else: no Qt warning, no database detail lines.
void expectOneLine(const ToolRun &r)
{
    // An empty stderr passes as well, so the same check serves successful runs. Whether a message
    // had to be there is left to the caller.
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), r.err.isEmpty() ? 0 : 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty() || r.err.endsWith(QLatin1Char('\n')));
}

} // namespace

// Every refused run of the tool, on SQLite and (when a server is given) on
// PostgreSQL over the same demo data: its exit code, its one line, nothing on
// stdout and no file.
TEST_F(CliTool, RefusedRunsExitWithTheirCodeAndOneLineAndWriteNoFile)
{
    // The three bases name the map whose options a case tries, because options such as --lote,
    // --tipos or a country in --destino are checked for that map.
    const QStringList prod = kNovember + QStringList{"--map", "producao"};
    const QStringList est = kNovember + QStringList{"--map", "recebimento-interestadual"};
    const QStringList intl = kNovember + QStringList{"--map", "vendas-internacional"};
    // Exit codes expected here: 1 for a period without rows, 2 for a refused option or unknown
    // code, 3 for a database file that cannot be used, 4 for the driver's own date message. The
    // large numbers sit on limits. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it
    // is an invalid code; 9007199254740992 is 2^53, passes as a code and fails only in the lookup.
    // 2147483648 is 2^31, one more than a signed 32-bit column holds, and must end as "not found"
    // rather than as a database error.
    const std::vector<CliCase> cases = {
        // common options
        {"unknown company",
         {"--empresa", "99", "--inicio", "01/11/2026", "--fim", "30/11/2026"},
         2,
         "empresa 99 não encontrada ou sem permissão"},
        {"company the user may not see",
         {"--empresa", "2", "--user", "OPERADOR", "--inicio", "01/11/2026", "--fim", "30/11/2026"},
         2,
         "empresa 2 não encontrada ou sem permissão",
         "refused.pdf",
         {},
         true},
        {"reversed dates",
         {"--empresa", "1", "--inicio", "30/11/2026", "--fim", "01/11/2026"},
         2,
         "Data Final menor que a Data Inicial! "},
        {"final day whose next day has five digits",
         {"--empresa", "1", "--inicio", "01/11/2026", "--fim", "31/12/9999"},
         4,
         "Data Inicial ou Data Final Inválida!"},
        {"date that does not exist",
         {"--empresa", "1", "--inicio", "31/02/2026", "--fim", "30/11/2026"},
         2,
         "data inválida em --inicio: \"31/02/2026\""},
        {"period without slaughter",
         {"--empresa", "1", "--inicio", "01/01/2020", "--fim", "31/01/2020"},
         1,
         "Aviso: Mapa de Abate - Nenhuma informação encontrada!"},
        {"unknown option", kNovember + QStringList{"--bogus"}, 2, "opção desconhecida: bogus"},
        {"missing value", kNovember + QStringList{"--empresa"}, 2, "--empresa"},
        {"unknown map", kNovember + QStringList{"--map", "estoquex"}, 2,
         "mapa desconhecido: \"estoquex\" (disponível: abate"},
        {"unknown format", kNovember + QStringList{"--format", "doc"}, 2, "formato desconhecido: \"doc\""},
        {"extension that names no format", kNovember, 2, "use --format pdf|csv|xlsx", "refused.txt"},
        {"database file that does not exist",
         kNovember + QStringList{"--db", "none.db"},
         3,
         "banco de dados não encontrado: none.db",
         "refused.pdf",
         {},
         true},
        {"damaged main database file", kNovember + QStringList{"--db", "broken.db"}, 3, "broken.db", "refused.pdf",
         "kelmo", true},
        // codes: a whole number a double holds exactly, bound as a number, printed as typed
        {"negative SIF group", est + QStringList{"--grupo-sif", "-1"}, 2, "código inválido em --grupo-sif"},
        {"company past 2^53", kNovember + QStringList{"--empresa", "9007199254740993"}, 2,
         "código inválido em --empresa: \"9007199254740993\""},
        {"lot past 2^53", prod + QStringList{"--lote", "9007199254740993"}, 2,
         "código inválido em --lote: \"9007199254740993\""},
        {"code past every 64-bit number", prod + QStringList{"--ordem", "99999999999999999999"}, 2,
         "código inválido em --ordem: \"99999999999999999999\""},
        {"company 2^53, held exactly", kNovember + QStringList{"--empresa", "9007199254740992"}, 2,
         "empresa 9007199254740992 não encontrada ou sem permissão"},
        {"company past a 32-bit column", kNovember + QStringList{"--empresa", "2147483648"}, 2,
         "empresa 2147483648 não encontrada ou sem permissão"},
        {"slaughter line past a 32-bit column", kNovember + QStringList{"--linha", "2147483648"}, 2,
         "linha de produção 2147483648 não encontrada para a empresa 1"},
        {"lot past a 32-bit column", prod + QStringList{"--lote", "2147483648"}, 2,
         "lote 2147483648 não encontrado(a)"},
        {"lot of sixteen digits, printed as typed", prod + QStringList{"--lote", "1000000000000000"}, 2,
         "lote 1000000000000000 não encontrado(a)", "refused.pdf", "e+"},
        {"family past a 32-bit column", prod + QStringList{"--familia", "2147483648"}, 2,
         "família 2147483648 não encontrado(a)"},
        {"order past a 32-bit column", prod + QStringList{"--ordem", "2147483648"}, 2,
         "ordem de produção 2147483648 não encontrado(a)"},
        {"yield family past a 32-bit column", prod + QStringList{"--familia-rendimento", "2147483648"}, 2,
         "família de rendimento 2147483648 não encontrado(a)"},
        {"sales line past a 32-bit column", prod + QStringList{"--linha-venda", "2147483648"}, 2,
         "linha 2147483648 não encontrado(a)"},
        {"SIF group past a 32-bit column", est + QStringList{"--grupo-sif", "2147483648"}, 2,
         "O Grupo SIF não foi encontrado!"},
        {"category past a 32-bit column", est + QStringList{"--categoria", "99999999999"}, 2,
         "Categoria SIF não encontrada!"},
        {"country past a 32-bit column", intl + QStringList{"--destino", "2147483648"}, 2, "País não encontrado!"},
        // production map
        {"unknown lot", prod + QStringList{"--lote", "999"}, 2, "lote 999 não encontrado(a)"},
        {"group without its family", prod + QStringList{"--grupo", "1"}, 2, "--grupo pede --familia"},
        {"unknown by-product source", prod + QStringList{"--tipo-producao", "semi"}, 2,
         "valor inválido em --tipo-producao: \"semi\""},
        {"list item that is no code", prod + QStringList{"--linhas-producao", "601,x"}, 2,
         "código inválido em --linhas-producao: \"x\""},
        {"production map, SIF group that does not exist", prod + QStringList{"--grupo-sif", "4"}, 2,
         "O Grupo SIF não foi encontrado!"},
        // receipt maps
        {"unknown receipt type", est + QStringList{"--tipos", "C,Q"}, 2, "tipo de recepção inválido em --tipos: \"Q\""},
        {"unknown closing state", est + QStringList{"--situacao", "fechados"}, 2,
         "situação inválida em --situacao: \"fechados\""},
        {"receipts, SIF group that does not exist", est + QStringList{"--grupo-sif", "999"}, 2,
         "O Grupo SIF não foi encontrado!"},
        {"receipts, category that does not exist", est + QStringList{"--categoria", "77"}, 2,
         "Categoria SIF não encontrada!"},
        {"import map, period without receipts",
         {"--empresa", "1", "--inicio", "01/01/2020", "--fim", "31/01/2020", "--map", "recebimento-importacao"},
         1,
         "Aviso: Mapa de Recebimentos Importação - Nenhuma informação encontrada!"},
        // sales maps
        {"unknown state", kNovember + QStringList{"--map", "vendas-interestadual", "--destino", "XX"}, 2,
         "Estado não encontrado!"},
        {"country given as a state", intl + QStringList{"--destino", "SP"}, 2, "País não encontrado!"},
        {"unknown country", intl + QStringList{"--destino", "9"}, 2, "País não encontrado!"},
        {"sales, SIF group that does not exist",
         kNovember + QStringList{"--map", "vendas-interestadual", "--grupo-sif", "9999"}, 2,
         "O Grupo SIF não foi encontrado!"},
        {"sales, category that does not exist", intl + QStringList{"--categoria", "999"}, 2,
         "Categoria SIF não encontrada!"},
    };
    // Declared outside the condition so that the PostgreSQL database object lives until the loop
    // has run all its cases.
    std::unique_ptr<ded::test::ErpTestDb> pgDemo;
    // The empty list does double duty below: it adds no engine arguments, and it is what the
    // SQLite-only filter and withDb test for.
    std::vector<QStringList> engines = {{}}; // SQLite: --db demo.db
    // ADD_FAILURE records the missing server without leaving the test, so the SQLite cases still
    // run and report.
    if (ded::test::pgConninfo().empty() && ded::test::pgRequired())
        ADD_FAILURE() << "DED063_PG_CONNINFO is not set";
    if (!ded::test::pgConninfo().empty()) {
        pgDemo = std::make_unique<ded::test::ErpTestDb>(ded::db::Engine::PostgreSql, /*withSchema=*/false);
        ded::erp::createPgDemo(pgDemo->where().toStdString());
        engines.push_back({"--pg", pgDemo->where()});
    }
    for (const QStringList &engine : engines) {
        SCOPED_TRACE(engine.isEmpty() ? "SQLite" : "PostgreSQL");
        for (const auto &c : cases) {
            if (c.sqliteOnly && !engine.isEmpty())
                continue;
            SCOPED_TRACE(c.what);
            // The path is the same for every case that keeps the default name, which works because
            // no case may leave a file there.
            const QString out = folder(QStringLiteral("refused")) + QLatin1Char('/') + c.out;
            // --out first, so that a case can end the line with an option lacking its value.
            const ToolRun r = run(QStringList{"--out", out} + engine + c.args,
                                  Launch{.workingDir = s_dir->path(), .withDb = engine.isEmpty()});
            EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
            if (!c.notInMessage.isEmpty())
                EXPECT_FALSE(r.err.contains(c.notInMessage)) << r.err.toStdString();
            expectOneLine(r);
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
            // Checked after each case, so that the trace names the case that wrote the file and
            // not a later one.
            EXPECT_FALSE(QFile::exists(out));
        }
    }
    // Catches what the check by name cannot: a temporary file with some other name, hidden ones
    // included.
    EXPECT_TRUE(entries(path(QStringLiteral("refused"))).isEmpty()) << entries(path("refused")).join(' ').toStdString();
}

// Only laying out pages needs Qt's display platform and fonts: a run that
// ends before (no rows, refused options, data output) never starts them, so
// it runs even where no platform plugin can be loaded.
TEST_F(CliTool, RunsThatLayOutNoPageNeedNoDisplayPlatform)
{
    // The export happens in the shell, after environment() has set offscreen, and so replaces it.
    // Loading a platform plugin then fails in each of these runs, whatever is installed.
    Launch noPlatform;
    noPlatform.shellSetup = QStringLiteral("export QT_QPA_PLATFORM=no-such-platform");
    const QString dir = folder(QStringLiteral("no-platform"));
    struct Case {
        const char *what;
        QStringList args;
        int exitCode;
    };
    const Case cases[] = {
        {"no rows",
         {"--empresa", "1", "--inicio", "01/01/2020", "--fim", "31/01/2020", "--out", dir + "/vazio.pdf"},
         1},
        {"refused option", kNovember + QStringList{"--bogus", "--out", dir + "/x.pdf"}, 2},
        {"CSV", kNovember + QStringList{"--out", dir + "/abate.csv"}, 0},
        {"XLSX", kNovember + QStringList{"--out", dir + "/abate.xlsx"}, 0},
    };
    // The cases cover a run with no rows, one refused before any query, and both data formats.
    // expectOneLine() also makes sure that Qt adds no complaint about the platform.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = run(c.args, noPlatform);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        expectOneLine(r);
    }
    // The platform is really out of reach: a PDF with pages cannot be made.
    EXPECT_NE(run(kNovember + QStringList{"--out", dir + "/abate.pdf"}, noPlatform).exitCode, 0);
}

// A production order is looked up by its number alone, whatever its company,
// as the window does: an order of another company is no refusal.
TEST_F(CliTool, AnOrderOfAnotherCompanyIsNoRefusal)
{
    // A database of its own, so the extra order does not reach the tests that share demo.db.
    const QString db = path(QStringLiteral("orders.db"));
    ded::erp::createSqliteDemo(db.toStdString());
    sqlite3 *pcp = nullptr;
    // The order table lives in the schema file beside orders.db, so the row is inserted there
    // directly and not through the main file.
    ASSERT_EQ(sqlite3_open(path(QStringLiteral("orders.kelmo_pcp.db")).toUtf8().constData(), &pcp), SQLITE_OK);
    // The order belongs to company 2, while kNovember asks for company 1. The high number keeps
    // clear of the demo's own orders, and a clash would show as a failed insert if the id is a
    // key.
    ASSERT_EQ(sqlite3_exec(pcp,
                           "INSERT INTO tabela_pcp (id_tabela_pcp, codigo_empresa, descricao) "
                           "VALUES (999999, 2, 'OP de outra empresa')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(pcp);
    // Closed before the tool starts, so that no handle of the test holds the file during the run.
    sqlite3_close(pcp);
    const QString out = folder(QStringLiteral("orders")) + QStringLiteral("/o.csv");
    const ToolRun r = run(kNovember + QStringList{"--db", db, "--map", "producao", "--ordem", "999999", "--out", out},
                          Launch{.withDb = false});
    // A refusal would give 2 and a map without rows 1, so 0 shows that the order was accepted and
    // that there was something to write.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(out));
}

// The production map's options (their refusals are in the table above): the
// lists and the by-product source reach the report header and the rows.
TEST_F(CliTool, ProductionOptionsReachTheMap)
{
    const QStringList prod = kNovember + QStringList{"--map", "producao"};
    const QString csv = folder(QStringLiteral("prod")) + QStringLiteral("/p.csv");
    const ToolRun manual = run(QStringList{"--out", csv} + prod +
                               QStringList{"--tipo-producao", "manual", "--linhas-producao", "603", "--nao-grupos-sif",
                                           "6166,6167", "--lote", "601"});
    ASSERT_EQ(manual.exitCode, 0) << manual.err.toStdString();
    const QString rows = QString::fromUtf8(readAll(csv));
    // The checks for present texts are needed beside those for absent ones: an empty file would
    // satisfy the absent ones alone.
    EXPECT_TRUE(rows.contains(QStringLiteral("Fígado bovino"))) << rows.toStdString();
    EXPECT_FALSE(rows.contains(QStringLiteral("Picanha")));      // line 601
    EXPECT_FALSE(rows.contains(QStringLiteral("Tripa bovina"))); // SIF group 6166 not listed
    EXPECT_TRUE(rows.contains(QStringLiteral("Bexiga bovina"))); // by-product of an order item

    // The CSV half has already been checked at this point, so a machine without poppler loses only
    // the PDF half.
    if (!havePoppler())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString pdf = folder(QStringLiteral("prod")) + QStringLiteral("/p.pdf");
    // The PDF shows what the CSV does not carry: the header's texts for the source, the exclusions
    // and the family, and the title of the leftover column that --sobras turns on.
    const ToolRun r =
        run(QStringList{"--out", pdf} + prod +
            QStringList{"--tipo-producao", "manual", "--nao-linhas-producao", "602", "--familia", "601", "--sobras"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = pdfText(pdf);
    // The texts stand, in order, for the map's title, the manual source, the list of exclusions,
    // the family's name and the leftover column.
    for (const char *t : {"Mapa de Produção", "Manual", "Não Listar:", "Carnes Bovinas", "Sobra (Kg)"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("(suíno resfriado)")));
}

// The help names every option a map declares, with its help text, and each
// such option is accepted.
TEST_F(CliTool, HelpAndParsingComeFromTheMapsOptions)
{
    // No database is passed: the help has to come before any check that one was given.
    const ToolRun help = run({"--help"}, Launch{.withDb = false});
    ASSERT_EQ(help.exitCode, 0) << help.err.toStdString();
    // The expected options are read from the map registry and not listed here, so an option added
    // to a map is covered without touching this test.
    auto maps = ded::maps::makeMapRegistry();
    const QList<ded::report::MapOption> options = ded::report::registryOptions(*maps);
    // Guards the loop below, which would pass without checking anything if the registry declared
    // no options.
    ASSERT_FALSE(options.isEmpty());
    // simplified() turns line breaks and runs of blanks into single spaces. A help text that was
    // wrapped over several lines can then be found as one string.
    const QString flat = help.out.simplified();
    for (const auto &o : options) {
        SCOPED_TRACE(o.name.toStdString());
        EXPECT_TRUE(help.out.contains(QStringLiteral("--") + o.name)) << help.out.toStdString();
        // The first 30 characters are enough to recognise a text. They are collapsed in the same
        // way as the output, or a double blank in the source would prevent the match.
        EXPECT_TRUE(flat.contains(o.help.left(30).simplified())) << help.out.toStdString();
    }
}

// Fixes the form that scripts read: one line for each map, made of its name, a tab and its
// caption. No database is needed for it.
TEST_F(CliTool, ListMapsPrintsTheRegisteredMapsWithTheirCaptions)
{
    const ToolRun r = run({"--list-maps"}, Launch{.withDb = false});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // The slaughter map comes first here, as it does in the output of --all.
    EXPECT_EQ(lines.first(), QStringLiteral("abate\tMapa de Abate"));
    // With exactly one tab in a line a script can split name from caption without any quoting
    // rule.
    for (const QString &l : lines)
        EXPECT_EQ(l.count(QLatin1Char('\t')), 1) << l.toStdString();
}

// Two rules are checked: the extension decides the format whatever its case, and --format
// overrides it, also when the extension names another format.
TEST_F(CliTool, FormatFollowsTheExtensionUnlessGiven)
{
    struct Case {
        const char *what;
        QString out;
        QStringList format;
        // First bytes that identify the content. "%PDF" opens a PDF, "PK" opens the zip container
        // of a workbook, and "data;" is the first column name of the slaughter map's CSV.
        QByteArray starts;
    };
    // The last case is the telling one: n.pdf must hold a workbook, because the given format wins
    // over the extension. Its value in capitals also shows that --format is read in any case.
    const Case cases[] = {
        {"pdf", "m.pdf", {}, "%PDF"},
        {"csv, extension in capitals", "m.CSV", {}, "data;"},
        {"xlsx (a zip file)", "m.xlsx", {}, "PK"},
        {"csv given, extension of no format", "m.dat", {"--format", "csv"}, "data;"},
        {"xlsx given over the .pdf extension", "n.pdf", {"--format", "XLSX"}, "PK"},
    };
    const QString dir = folder(QStringLiteral("formats"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = dir + QLatin1Char('/') + c.out;
        const ToolRun r = run(kNovember + c.format + QStringList{"--out", out});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(readAll(out).startsWith(c.starts));
    }
}

// Takes the number of rows from a CSV run and the number of pages from pdfinfo, then demands that
// the summary line of the PDF run states both. Neither number is written into the test, so the
// demo data may change.
TEST_F(CliTool, PdfRunIsQuietAndItsLineSaysMapRowsPagesAndFile)
{
    if (!havePoppler())
        GTEST_SKIP() << "pdftotext/pdfinfo (poppler-utils) are not installed";
    const QString dir = folder(QStringLiteral("summary"));
    const QString csv = dir + QStringLiteral("/abate.csv"), pdf = dir + QStringLiteral("/abate.pdf");
    ASSERT_EQ(run(kNovember + QStringList{"--out", csv}).exitCode, 0);
    // Each line of the CSV ends in CRLF, the last one included, so line ends less the header give
    // the rows: 13 line ends mean 12 rows.
    const int rows = int(readAll(csv).count("\r\n")) - 1;
    ASSERT_GT(rows, 0);

    // Without XDG_RUNTIME_DIR Qt would warn about it: nothing may reach stderr.
    const ToolRun r = run(kNovember + QStringList{"--out", pdf}, Launch{.runtimeDir = false});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Compared with an empty string instead of using expectOneLine(), because a successful run may
    // not print even one line here.
    EXPECT_EQ(r.err, QString());
    const int pages = pdfPages(pdf);
    ASSERT_GT(pages, 0);
    // The whole line is compared, singular and plural included: "1 linha" but "2 linhas", "1
    // página" but "2 páginas". The path is repeated exactly as it was given.
    EXPECT_EQ(r.out, QStringLiteral("abate: %1 %2, %3 %4, gravado em %5\n")
                         .arg(rows)
                         .arg(rows == 1 ? "linha" : "linhas")
                         .arg(pages)
                         .arg(pages == 1 ? "página" : "páginas")
                         .arg(pdf));

    // The title is read from the PDF's metadata, which a viewer shows as the window or tab name.
    // It is not part of the page text that pdfText() returns.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {"-enc", "UTF-8", pdf});
    info.waitForFinished(60000);
    // (?m) makes ^ and $ match at each line, so the capture stops at the end of the Title line.
    const auto title = QRegularExpression(QStringLiteral("(?m)^Title:\\s+(.*)$"))
                           .match(QString::fromUtf8(info.readAllStandardOutput()));
    EXPECT_EQ(title.captured(1).trimmed(), QStringLiteral("Mapa de Abate - 01/11/2026 à 30/11/2026"));

    // The page must carry the map's title, the company with its two-digit code, the period, the
    // SIF number and the user. These come from different sources, so one missing text points at
    // the source that failed.
    const QString page = pdfText(pdf);
    for (const QString &expected :
         {QStringLiteral("Mapa de Abate"), QStringLiteral("01 - Frigorífico São João Ltda"),
          QStringLiteral("01/11/2026 à 30/11/2026"), QStringLiteral("SIF: 1234"), QStringLiteral("Usuário: KELMO")})
        EXPECT_TRUE(page.contains(expected)) << expected.toStdString();

    // A data file has no pages, so its summary line leaves the page count out and is otherwise the
    // same.
    const ToolRun c = run(kNovember + QStringList{"--out", csv});
    EXPECT_EQ(c.out,
              QStringLiteral("abate: %1 %2, gravado em %3\n").arg(rows).arg(rows == 1 ? "linha" : "linhas").arg(csv));
}

namespace {

// "13058857" thousandths as the report prints it: "13.058,857".
QString ptBrThousandths(qint64 thousandths)
{
    // 13058857 / 1000 gives "13058". The loop starts at index 5 - 3 = 2 and inserts one point
    // there, giving "13.058"; the next index is -1 and ends it. A whole part of up to three digits
    // gets no point, since the start index is then 0 or less.
    QString whole = QString::number(thousandths / 1000);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char('.'));
    // The remainder is padded to three digits: 857 gives ",857" and 7 gives ",007". Without the
    // padding 7 thousandths would read as 7 tenths. The sum is expected not to be negative.
    return whole + QLatin1Char(',') + QStringLiteral("%1").arg(thousandths % 1000, 3, 10, QLatin1Char('0'));
}

// Row 0 is the header. Empty lines are dropped, which removes the piece after the last CRLF, but
// empty fields are kept, so a field's index still tells its column.
QList<QStringList> csvRows(const QByteArray &bytes)
{
    QList<QStringList> rows;
    for (const QString &line : QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        rows << line.split(QLatin1Char(';')); // the demo's texts hold no ';' nor quotes
    return rows;
}

// Spreadsheet day number of an ISO date ("2026-11-30 15:30:00").
double serialOf(const QString &iso)
{
    // The first ten characters are the date; a longer text has a time after one separating
    // character.
    const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
    // Day 0 is 30/12/1899, the base that spreadsheets count from. 2026-11-30 is day 46356.
    double serial = double(QDate(1899, 12, 30).daysTo(d));
    if (iso.size() > 10) {
        const QTime t = QTime::fromString(iso.mid(11), QStringLiteral("HH:mm:ss"));
        // The time is added as a fraction of the day: 15:30 is 55800000 of 86400000 ms, or
        // 0.645833, so "2026-11-30 15:30:00" gives 46356.645833.
        serial += t.msecsSinceStartOfDay() / 86400000.0;
    }
    return serial;
}

} // namespace

// Writes the same map as CSV and as PDF, checks the form of each CSV field, and adds up heads and
// weights to compare them with the grand total the report prints.
TEST_F(CliTool, CsvHoldsTheRowsTheReportPrintsWithTheirTotals)
{
    if (!havePoppler())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString dir = folder(QStringLiteral("csv"));
    const QString csv = dir + QStringLiteral("/abate.csv"), pdf = dir + QStringLiteral("/abate.pdf");
    ASSERT_EQ(run(kNovember + QStringList{"--out", csv}).exitCode, 0);
    ASSERT_EQ(run(kNovember + QStringList{"--out", pdf}).exitCode, 0);

    const QList<QStringList> rows = csvRows(readAll(csv));
    ASSERT_GT(rows.size(), 1);
    // Scripts address the columns by these names and this order, so the header is compared as a
    // whole.
    EXPECT_EQ(rows.first().join(';'),
              QStringLiteral("data;sequencia;cidade;sexo;quantidade;peso_total;qt_morto;numero_gta;serie"));
    // The time is optional. A date at midnight must be written without it, which the check on the
    // size of the field enforces in the loop.
    const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}:\\d{2})?$"));
    // Exactly three decimals after a point. The sum below depends on it, because it drops the
    // point and reads the digits as thousandths.
    const QRegularExpression weight(QStringLiteral("^\\d+\\.\\d{3}$")), whole(QStringLiteral("^\\d+$"));
    // Sums are kept as whole numbers, so adding many weights brings no rounding and the result can
    // be compared exactly with the printed total.
    qint64 thousandths = 0, head = 0;
    QString previousDay;
    // Starts at 1 to pass over the header.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList &r = rows[i];
        SCOPED_TRACE(r.join(';').toStdString());
        // An ASSERT, because the fields are read by index after it and a shorter row would be read
        // past its end.
        ASSERT_EQ(r.size(), 9);
        EXPECT_TRUE(date.match(r[0]).hasMatch());
        EXPECT_TRUE(r[0].size() == 10 || !r[0].endsWith(QLatin1String("00:00:00"))) << "midnight is not written";
        // Dates in this form sort as text in the order of time, so comparing strings is enough. A
        // date without a time sorts before the same date with one, being its prefix.
        EXPECT_GE(r[0], previousDay) << "rows keep the report's order";
        previousDay = r[0];
        EXPECT_TRUE(whole.match(r[4]).hasMatch());
        EXPECT_TRUE(weight.match(r[5]).hasMatch()) << "weights at three decimals, no binary residue";
        // "2872.242" becomes "2872242" and adds 2872242 thousandths. The copy is needed because
        // remove() changes the string it is called on.
        thousandths += QString(r[5]).remove(QLatin1Char('.')).toLongLong();
        head += r[4].toLongLong();
    }
    // The rows are the ones the report sums: its grand total line holds the
    // same head count and weight.
    const QString text = pdfText(pdf);
    // Reads the two words after the first TOTAL in the text as head count and weight. -layout
    // keeps the line together, so the words follow the label in the printed order.
    const QRegularExpression total(QStringLiteral("TOTAL\\s+(\\S+)\\s+(\\S+)"));
    const auto m = total.match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    EXPECT_EQ(m.captured(1), QString::number(head));
    EXPECT_EQ(m.captured(2), ptBrThousandths(thousandths));
}

// The order switch reaches the statement from the command line: within each
// day the rows follow the municipality instead of the lot.
TEST_F(CliTool, MunicipalityOrderSortsEachDayByMunicipality)
{
    // Two runs that differ in one option only, so a difference in the order of rows can only come
    // from that option.
    const QString dir = folder(QStringLiteral("order"));
    const QString byLot = dir + QStringLiteral("/lote.csv"), byCity = dir + QStringLiteral("/municipio.csv");
    ASSERT_EQ(run(kNovember + QStringList{"--out", byLot}).exitCode, 0);
    ASSERT_EQ(run(kNovember + QStringList{"--ordenar-municipio", "--out", byCity}).exitCode, 0);
    const QList<QStringList> lot = csvRows(readAll(byLot)), city = csvRows(readAll(byCity));
    // The switch may change the order but not the selection. An ASSERT, because the loop reads
    // both lists with the same index.
    ASSERT_EQ(lot.size(), city.size());
    bool differs = false;
    // Starts at 2: row 0 is the header, and each row is compared with the one before it.
    for (qsizetype i = 2; i < city.size(); ++i) {
        SCOPED_TRACE(city[i].join(';').toStdString());
        // Both orders put the date first, so it may not go back in either file.
        EXPECT_LE(lot[i - 1][0], lot[i][0]);
        EXPECT_LE(city[i - 1][0], city[i][0]);
        // Lots are compared only within one date, and as numbers: as text, "10" would come before
        // "9".
        if (lot[i - 1][0] == lot[i][0])
            EXPECT_LE(lot[i - 1][1].toInt(), lot[i][1].toInt()) << "lots in order within the day";
        // Column 2 is the municipality. The names are compared as plain strings, by character code
        // and without a locale.
        if (city[i - 1][0] == city[i][0])
            EXPECT_LE(city[i - 1][2], city[i][2]) << "municipalities in order within the day";
        differs = differs || lot[i] != city[i];
    }
    // Without such a day the checks above would also pass if the switch did nothing.
    EXPECT_TRUE(differs) << "the demo month has a day whose lot and municipality orders differ";
}

// The workbook is for people: its header row holds the printed map's column
// titles, its columns are the printed ones in the printed order (a column the
// report hides is left out, a text printed on every row is kept), its rows
// those of the CSV, which keeps the statement's names for scripts.
TEST_F(CliTool, XlsxHoldsThePrintedColumnsUnderTheirTitlesAndTheCsvsRows)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    struct Case {
        const char *what;
        QStringList args;
        // The CSV's header, compared in full. It must contain each column name used in fromCsv.
        QStringList csvHeader;
        QStringList titles;
        QStringList fromCsv; // the CSV column of each sheet column; 'TEXT': that text on every row
    };
    // Shared by the two production cases, because the CSV holds peso_sobra whether or not the
    // report shows the leftover. Only the workbook follows the report in this.
    const QStringList prodCsv = {"id_local_producao", "data_producao",   "data_etiqueta", "id_categoria_sif",
                                 "descricao",         "codigo_inspecao", "desc_sif",      "comestivel",
                                 "quantidade",        "peso_sobra"};
    // titles and fromCsv run in parallel, one entry for each sheet column from the left. In the
    // slaughter case the third entries are "GTA Número" and "numero_gta": sheet column C takes its
    // values from the eighth CSV column. A CSV column that no entry names, such as
    // id_categoria_sif in the production cases, has no place in the sheet.
    const Case cases[] = {
        {"slaughter: the day's date first, the GTA's columns titled with it",
         QStringList{"--map", "abate"},
         {"data", "sequencia", "cidade", "sexo", "quantidade", "peso_total", "qt_morto", "numero_gta", "serie"},
         {"Data Abate", "Lote", "GTA Número", "GTA Série", "Municipio - UF", "Categoria", "Cabeças", "Peso",
          "Mortos no Estabelecimento"},
         {"data", "sequencia", "numero_gta", "serie", "cidade", "sexo", "quantidade", "peso_total", "qt_morto"}},
        {"production with the leftover shown",
         QStringList{"--map", "producao", "--sobras"},
         prodCsv,
         {"Categoria", "Grupo SIF", "Descrição", "Comestível", "Sobra (Kg)", "Peso (Kg)"},
         {"descricao", "codigo_inspecao", "desc_sif", "comestivel", "peso_sobra", "quantidade"}},
        {"production with the leftover hidden: no leftover column",
         QStringList{"--map", "producao"},
         prodCsv,
         {"Categoria", "Grupo SIF", "Descrição", "Comestível", "Peso (Kg)"},
         {"descricao", "codigo_inspecao", "desc_sif", "comestivel", "quantidade"}},
        {"interstate receipts",
         QStringList{"--map", "recebimento-interestadual"},
         {"data_recepcao", "id_categoria_sif", "descricao", "codigo_inspecao", "desc_sif", "comestivel",
          "tipo_procedencia", "sif", "municipio", "uf", "quantidade"},
         {"Categoria", "Grupo SIF", "Descrição", "Comestível", "Tipo de Procedência", "SIF Origem", "Município", "UF",
          "Peso (Kg)"},
         {"descricao", "codigo_inspecao", "desc_sif", "comestivel", "tipo_procedencia", "sif", "municipio", "uf",
          "quantidade"}},
        {"import receipts",
         QStringList{"--map", "recebimento-importacao"},
         {"data_recepcao", "id_categoria_sif", "descricao", "codigo_inspecao", "desc_sif", "comestivel",
          "tipo_procedencia", "sif", "pais", "quantidade"},
         {"Categoria", "Grupo SIF", "Descrição", "Comestível", "Tipo de Procedência", "SIF Origem", "Pais",
          "Peso (Kg)"},
         {"descricao", "codigo_inspecao", "desc_sif", "comestivel", "tipo_procedencia", "sif", "pais", "quantidade"}},
        {"interstate sales",
         QStringList{"--map", "vendas-interestadual"},
         {"data_faturamento", "id_categoria_sif", "descricao", "codigo_inspecao", "desc_sif", "uf", "comestivel",
          "quantidade"},
         {"Categoria", "Grupo SIF", "Descrição", "Comestível", "UF Destino", "Peso (Kg)"},
         {"descricao", "codigo_inspecao", "desc_sif", "comestivel", "uf", "quantidade"}},
        {"international sales",
         QStringList{"--map", "vendas-internacional"},
         {"data_faturamento", "id_categoria_sif", "descricao", "codigo_inspecao", "desc_sif", "pais_desc", "sif",
          "comestivel", "quantidade"},
         {"Categoria", "Grupo SIF", "Descrição", "Comestível", "Pais Destino", "Origem (SIF)", "Peso (Kg)"},
         {"descricao", "codigo_inspecao", "desc_sif", "comestivel", "pais_desc", "sif", "quantidade"}},
        {"stock: the day's date first, the destination type printed on every row",
         QStringList{"--map", "estoque"},
         {"data", "id_categoria_sif", "descricao", "codigo_inspecao", "descricao_sif", "comestivel", "peso"},
         {"Data Movimento", "Categoria", "Grupo SIF", "Descrição", "Tipo Destino", "Comestível", "Peso (Kg)"},
         {"data", "descricao", "codigo_inspecao", "descricao_sif", "'ESTOQUE'", "comestivel", "peso"}},
        {"verification listing: both descriptions titled as printed, each beside its code",
         QStringList{"--map", "verificacao", "--categoria-prod", "0", "--sif-em-branco"},
         {"sequencial_produto", "codigo_produto", "desc_prod", "situacao", "id_categoria_sif", "desc_cat_sif",
          "codigo_inspecao", "desc_insp_sif", "data_criacao", "comestivel"},
         {"Código", "Descrição", "Grupo SIF", "Categoria", "Descrição", "Comestível"},
         {"codigo_produto", "desc_prod", "codigo_inspecao", "id_categoria_sif", "desc_cat_sif", "comestivel"}},
    };
    // Picks out the CSV fields that are dates. The sheet stores them as day numbers, so they need
    // a comparison of their own.
    const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}:\\d{2})?$"));
    const QString dir = folder(QStringLiteral("xlsx"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The two names are the same for each case, so every case after the first also writes over
        // existing files.
        const QString csv = dir + QStringLiteral("/map.csv"), xlsx = dir + QStringLiteral("/map.xlsx");
        ASSERT_EQ(run(kNovember + c.args + QStringList{"--out", csv}).exitCode, 0);
        const ToolRun r = run(kNovember + c.args + QStringList{"--out", xlsx});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

        const QList<QStringList> rows = csvRows(readAll(csv));
        // The header alone is not enough: without data rows the loop below would compare nothing.
        ASSERT_GT(rows.size(), 1);
        EXPECT_EQ(rows[0], c.csvHeader);
        const ded::test::Sheet sheet = ded::test::readXlsx(xlsx);
        EXPECT_EQ(sheet.pane, QStringLiteral("1"));
        QStringList titles;
        for (qsizetype col = 0; col < c.titles.size(); ++col) {
            // Column 0 is A, so the title of column 2 is looked for in C1. Adding to the letter
            // works for up to 26 columns, more than any printed map in the table has.
            const QString ref = QChar(char16_t(u'A' + col)) + QStringLiteral("1");
            // An absent cell gives an empty title. The comparison of the lists then shows where it
            // is lacking, while at() would throw.
            titles << (sheet.cells.count(ref) ? sheet.cells.at(ref).value : QString());
            EXPECT_TRUE(sheet.cells.count(ref) && sheet.cells.at(ref).bold) << ref.toStdString();
        }
        EXPECT_EQ(titles, c.titles);
        // Counts the cells that have to exist, the titles first and then each field that is not
        // empty. The total is compared with the sheet's at the end, which finds any cell the loops
        // did not ask for.
        size_t cells = size_t(c.titles.size());
        for (qsizetype i = 1; i < rows.size(); ++i) {
            for (qsizetype col = 0; col < c.fromCsv.size(); ++col) {
                // The sheet counts rows from 1 and the list from 0, and both begin with the
                // header, so list row 1 is sheet row 2: its first field is in A2.
                const QString ref = QChar(char16_t(u'A' + col)) + QString::number(i + 1);
                const QString &from = c.fromCsv[col];
                const bool fixed = from.startsWith('\'');
                // A fixed text loses its two quotes: 'ESTOQUE' has 9 characters, and mid(1, 7)
                // gives ESTOQUE. Any other entry is looked up by name in the CSV's header.
                // indexOf() gives -1 for a name that is not there, so an entry must be spelt as in
                // the header.
                const QString want = fixed ? from.mid(1, from.size() - 2) : rows[i][rows[0].indexOf(from)];
                SCOPED_TRACE(ref.toStdString() + " " + want.toStdString());
                // An empty field has no cell at all in the sheet, not a cell with an empty text.
                // It is not counted either.
                if (want.isEmpty()) {
                    EXPECT_EQ(sheet.cells.count(ref), 0u);
                    continue;
                }
                // Stops here if the cell is absent, since at() below would throw.
                ASSERT_EQ(sheet.cells.count(ref), 1u);
                ++cells;
                const auto &cell = sheet.cells.at(ref);
                EXPECT_FALSE(cell.bold);
                // Both sides must parse as numbers to be compared as such; otherwise the texts
                // must be equal. The number route is needed because the same value may be written
                // differently, as in "2872.000" and "2872".
                bool wantNumber = false, haveNumber = false;
                const double w = want.toDouble(&wantNumber), h = cell.value.toDouble(&haveNumber);
                if (isoDate.match(want).hasMatch()) {
                    // A millionth of a day is 0.0864 seconds. This absorbs the rounding of the
                    // fraction and still tells one second from the next.
                    EXPECT_NEAR(h, serialOf(want), 1e-6);
                    // Only the start of the format is fixed, which leaves room for a time after
                    // the date.
                    EXPECT_TRUE(cell.format.startsWith(QLatin1String("dd/mm/yyyy"))) << cell.format.toStdString();
                } else if (wantNumber && haveNumber) {
                    EXPECT_DOUBLE_EQ(h, w);
                    // Weight columns are recognised by their title: "(Kg)" in the other maps,
                    // plain "Peso" in the slaughter map. They show three decimals and a thousands
                    // separator, for negative numbers too.
                    if (c.titles[col].contains("(Kg)") || c.titles[col] == "Peso")
                        EXPECT_EQ(cell.format, QStringLiteral("#,0.000;-#,0.000"));
                } else {
                    EXPECT_EQ(cell.value, want);
                }
            }
        }
        EXPECT_EQ(cells, sheet.cells.size()) << "no cell beyond the printed columns";
    }
}

// The tool has to compare files and not names: the same database file is offered by its own path,
// through a symbolic link and by a relative path with a detour.
TEST_F(CliTool, OutputNamingAnInputDatabaseFileIsRefusedAndTheFileKept)
{
    const QString link = path(QStringLiteral("link-to-demo.csv"));
    // QFile::link() does not replace an existing entry, so one that is already there goes first.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("demo.kelmo_pec.db")), link));
    struct Case {
        const char *what;
        QString out;
        QString file;
    };
    // A name ending in .db tells no format, so the runs below also give --format csv. Without it
    // the refusal could come from the extension, with the same exit code, and would say nothing
    // about the database check.
    const Case cases[] = {
        {"the main file", path("demo.db"), path("demo.db")},
        {"an attached schema file", path("demo.kelmo_fis.db"), path("demo.kelmo_fis.db")},
        {"a link to a schema file", link, path("demo.kelmo_pec.db")},
        {"the main file by a relative path", QStringLiteral("./sub/../demo.db"), path("demo.db")},
    };
    // The folder must exist, or the system cannot resolve "./sub/../demo.db".
    QDir().mkpath(path(QStringLiteral("sub")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before each run, because the exit code alone does not tell whether the file was
        // touched. For the link it is the target that is hashed.
        const QByteArray before = md5(c.file);
        const ToolRun r =
            run(kNovember + QStringList{"--format", "csv", "--out", c.out}, Launch{.workingDir = s_dir->path()});
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("é um arquivo do banco de dados"))) << r.err.toStdString();
        expectOneLine(r);
        EXPECT_EQ(md5(c.file), before);
    }
    // A tool that replaces its output by renaming would have put a plain file in place of the link
    // and left the target as it was, which the hash would not show.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The database still works.
    EXPECT_EQ(run(kNovember + QStringList{"--out", path(QStringLiteral("after.csv"))}).exitCode, 0);
}

TEST_F(CliTool, FailedWriteExitsThreeAndLeavesTheEarlierFileAndNoTemporary)
{
    // The kind decides what stands at --out before the run, and so what must still stand there
    // after it.
    enum Kind { DiskFull, Folder, Fifo };
    struct Failure {
        const char *what;
        Kind kind;
        QString shellSetup;
    };
    // A file size limit of 0 makes every write fail as on a full disk; the
    // signal it raises is ignored, so the write reports the error.
    const Failure failures[] = {
        {"disk full while writing", DiskFull, QStringLiteral("trap '' XFSZ; ulimit -f 0")},
        {"target is a folder", Folder, {}},
        {"target is not a regular file (like /dev/full)", Fifo, {}},
    };
    // Numbers a folder for each combination of 3 formats and 3 failures, fail1 to fail9. The list
    // of entries then shows the leftovers of one run only.
    int n = 0;
    for (const QString ext : {"pdf", "csv", "xlsx"}) {
        for (const Failure &f : failures) {
            SCOPED_TRACE(std::string(f.what) + " ." + ext.toStdString());
            const QString dir = folder(QStringLiteral("fail%1").arg(++n));
            const QString out = dir + QStringLiteral("/mapa.") + ext;
            // Filled only for the full disk, the one case that starts from an earlier regular
            // file.
            QByteArray earlier;
            if (f.kind == Folder) {
                // An empty folder, so nothing but its type can keep the tool from replacing it.
                ASSERT_TRUE(QDir().mkdir(out));
            } else if (f.kind == Fifo) {
                // Mode 0600 lets the test's user write, so the refusal is about the type and not
                // about permission. Nothing reads from the FIFO: a tool that opened it for writing
                // could wait until run() gives up, and the exit code would be -1.
                ASSERT_EQ(::mkfifo(QFile::encodeName(out).constData(), 0600), 0);
            } else {
                earlier = "the earlier map\n";
                QFile e(out);
                ASSERT_TRUE(e.open(QIODevice::WriteOnly));
                e.write(earlier);
            }
            const ToolRun r = run(kNovember + QStringList{"--out", out}, Launch{.shellSetup = f.shellSetup});
            EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
            // Compared up to the path, because the reason that follows it differs between the
            // failures.
            EXPECT_TRUE(r.err.startsWith(QStringLiteral("ded063-map: não foi possível gravar ") + out))
                << r.err.toStdString();
            expectOneLine(r);
            EXPECT_TRUE(r.out.isEmpty());
            // The target's own name must be the only entry: it is still there, and no temporary
            // file stands beside it.
            EXPECT_EQ(entries(dir), QStringList{"mapa." + ext}) << "no temporary file left";
            if (f.kind == DiskFull)
                EXPECT_EQ(readAll(out), earlier);
            else if (f.kind == Folder)
                EXPECT_TRUE(QFileInfo(out).isDir());
            else {
                // stat() reads the type without opening the FIFO, since opening it would wait for
                // a process at the other end.
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &st), 0);
                EXPECT_TRUE(S_ISFIFO(st.st_mode));
            }
        }
    }
}

// A full disk and a file the user made read-only: every format says why in
// Portuguese and names the file; the earlier file stays as it was.
TEST_F(CliTool, FullDiskAndReadOnlyTargetExitThreeNamingTheFileAndKeepingIt)
{
    const QByteArray earlier = "the earlier map\n";
    for (const QString ext : {"pdf", "csv", "xlsx"}) {
        for (const bool full : {true, false}) {
            SCOPED_TRACE((full ? "full disk ." : "read-only target .") + ext.toStdString());
            ded::test::FullFileSystem fs;
            if (full && !fs.isMounted())
                GTEST_SKIP() << "a small file system cannot be mounted here (needs root)";
            // The read-only case needs no mounted file system and uses an ordinary folder for each
            // format.
            const QString dir = full ? fs.path() : folder(QStringLiteral("ro-") + ext);
            const QString out = dir + QStringLiteral("/mapa.") + ext;
            {
                QFile e(out);
                ASSERT_TRUE(e.open(QIODevice::WriteOnly));
                e.write(earlier);
            }
            // The earlier map is written before this, because a full file system would have no
            // room for it.
            if (full)
                fs.fill();
            else
                ASSERT_EQ(::chmod(QFile::encodeName(out).constData(), 0444), 0);
            // In the read-only case the folder stays writable, and renaming a temporary file over
            // the target needs no more than that. So the run can only stop if the target's own
            // mode is looked at.
            const ToolRun r = run(kNovember + QStringList{"--out", out});
            EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
            // The whole line is compared here, because the reason is the point: "disco cheio" for
            // the full disk, "arquivo somente leitura" for the mode.
            EXPECT_EQ(r.err,
                      QStringLiteral("ded063-map: não foi possível gravar %1: %2\n")
                          .arg(out, full ? QStringLiteral("disco cheio") : QStringLiteral("arquivo somente leitura")));
            EXPECT_EQ(readAll(out), earlier);
            // entries() lists hidden files and sorts by name, so the .filler that fills the disk
            // comes before the map.
            QStringList expected{"mapa." + ext};
            if (full)
                expected.prepend(".filler");
            EXPECT_EQ(entries(dir), expected);
        }
    }
}

// A 250-character name (the system takes 255) is written, new and over an
// earlier file, in every format.
TEST_F(CliTool, OutputNameNearTheSystemsLimitIsWritten)
{
    const QString dir = folder(QStringLiteral("long"));
    for (const QString ext : {"pdf", "csv", "xlsx"}) {
        // For pdf the name has 250 - 1 - 3 = 246 letters, then the dot and the extension; for xlsx
        // it has 245. Each comes to 250, so a temporary name that adds more than five characters
        // to it would exceed the limit.
        const QString name = QString(250 - 1 - ext.size(), QLatin1Char('m')) + QLatin1Char('.') + ext;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(ext.toStdString() + (round ? " over the earlier file" : " new"));
            const ToolRun r = run(kNovember + QStringList{"--out", dir + QLatin1Char('/') + name});
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_TRUE(QFileInfo(dir + QLatin1Char('/') + name).size() > 0);
        }
    }
    // One file for each format: the second round replaced the first and neither left anything else
    // behind.
    EXPECT_EQ(entries(dir).size(), 3) << entries(dir).join(' ').toStdString();
}

// SIGTERM and SIGKILL at points spread over a run that writes a larger map over an older
// file: the target is always the older file or a complete new PDF.
TEST_F(CliTool, KilledWhileWritingLeavesTheOldFileOrACompleteNewOne)
{
    if (!havePoppler())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    // A larger database makes the run long enough for the kill points to fall into different
    // stages of it.
    const QString big = path(QStringLiteral("big.db"));
    if (!QFile::exists(big))
        ded::erp::createSqliteDemo(big.toStdString(), ded::erp::DemoSize{1500, 20});
    const QString dir = folder(QStringLiteral("killed"));
    const QString out = dir + QStringLiteral("/mapa.pdf");
    // The period starts in 2020 to take in more of the larger database, which gives the PDF the
    // several pages that the checks below ask for.
    const QStringList args =
        QStringList{"--db", big, "--empresa", "1", "--inicio", "01/01/2020", "--fim", "30/11/2026", "--out", out};
    // A content that the tool cannot produce, so comparing the bytes tells the kept file from a
    // new one.
    const QByteArray older = "%PDF-older map\n";
    // Returns nothing, as ASSERT_TRUE requires. A failed ASSERT leaves the lambda only; the test
    // goes on with the failure recorded.
    auto writeOlder = [&] {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(older);
    };

    // How long a whole run takes, to spread the kill points over it.
    writeOlder();
    // Measures one undisturbed run on this machine, so the kill points fit its speed instead of
    // being fixed times.
    QElapsedTimer clock;
    clock.start();
    const ToolRun whole = run(args, Launch{.withDb = false});
    const qint64 runMs = clock.elapsed();
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    // Shows that a complete map has more than one page, the bound that a file found after a kill
    // has to pass as well.
    ASSERT_GT(pdfPages(out), 1);

    int keptOlder = 0, complete = 0;
    // Twelve points divide the measured time into 13 equal parts. With a run of 1300 ms the
    // signals come after 100, 200 and so on up to 1200 ms.
    const int points = 12;
    for (int i = 0; i < points; ++i) {
        SCOPED_TRACE("kill point " + std::to_string(i));
        // Puts the older content back, because the round before may have ended with a new map.
        writeOlder();
        QProcess p;
        // Started directly and without a shell, so the process id used below is the tool's own.
        start(p, args, Launch{.withDb = false});
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(runMs * (i + 1) / (points + 1));
        // Every other kill is SIGKILL: no handler runs, and still no file is left.
        ::kill(pid_t(p.processId()), i % 2 ? SIGKILL : SIGTERM);
        // A tool that had finished before its signal simply leaves its new file, which the branch
        // below counts as complete.
        p.waitForFinished(60000);
        const QByteArray now = readAll(out);
        if (now == older) {
            ++keptOlder;
        } else {
            EXPECT_GT(pdfPages(out), 1) << "a new file must be a complete PDF";
            // "%%EOF" is the last line of a PDF, so its presence shows that the end was written
            // too. trimmed() takes off the line break after it.
            EXPECT_TRUE(now.trimmed().endsWith("%%EOF"));
            ++complete;
        }
        EXPECT_EQ(entries(dir), QStringList{"mapa.pdf"}) << "no temporary file left";
    }
    // If each run had finished first, the loop would have said nothing about an interrupted write.
    EXPECT_GT(keptOlder, 0) << "no kill landed before the end of the run";
}

// The same map from the demo database on SQLite and on PostgreSQL: the CSV
// files are the same bytes, the workbooks the same cells.
TEST_F(CliTool, DataOutputIsTheSameOnSqliteAndPostgres)
{
    DED_REQUIRE_PG();
    const ded::test::ErpTestDb erp(ded::db::Engine::PostgreSql, /*withSchema=*/false);
    const std::string conninfo = erp.where().toStdString();
    ded::erp::createPgDemo(conninfo);

    const QString dir = folder(QStringLiteral("engines"));
    for (const QString ext : {"csv", "xlsx"}) {
        SCOPED_TRACE(ext.toStdString());
        const QString lite = dir + QStringLiteral("/sqlite.") + ext, pg = dir + QStringLiteral("/pg.") + ext;
        ASSERT_EQ(run(kNovember + QStringList{"--out", lite}).exitCode, 0);
        // The default --db is left out, so PostgreSQL is the only database on this command line.
        const ToolRun r = run(kNovember + QStringList{"--pg", QString::fromStdString(conninfo), "--out", pg},
                              Launch{.withDb = false});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        if (ext == QLatin1String("csv")) {
            // Compared as text, so that a difference is reported as readable lines.
            EXPECT_EQ(QString::fromUtf8(readAll(pg)), QString::fromUtf8(readAll(lite)));
        } else if (!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
            // Workbooks are compared cell by cell, because the bytes of a zip file can differ with
            // the same content, for example by the times stored in it.
            const auto a = ded::test::readXlsx(lite), b = ded::test::readXlsx(pg);
            // With equal counts, and each cell of the first found in the second below, the second
            // cannot hold an extra one.
            ASSERT_EQ(a.cells.size(), b.cells.size());
            for (const auto &[ref, cell] : a.cells) {
                SCOPED_TRACE(ref.toStdString());
                ASSERT_EQ(b.cells.count(ref), 1u);
                EXPECT_EQ(b.cells.at(ref).value, cell.value);
                EXPECT_EQ(b.cells.at(ref).format, cell.format);
            }
            EXPECT_EQ(a.widths, b.widths);
        }
    }
}

// The demo database writer is as quiet: its one line and nothing on stderr,
// even without XDG_RUNTIME_DIR.
TEST_F(CliTool, DemoWriterPrintsItsLineAndNothingElse)
{
    // Started by hand, since start() would run the map tool and add --db.
    QProcess p;
    p.setProcessEnvironment(environment(false));
    p.start(QStringLiteral(DED063_DEMO_DB_EXE), {"--sqlite", path(QStringLiteral("quiet.db"))});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0);
    // The complete output is compared, so a second line or a progress message would fail here.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("demo database created\n"));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), QString());
}

// The receipt maps' options: refused values exit 2 with one line, an empty
// period exits 1 with the map's own warning.
// The closing-state, type and group options reach the statement: open plus
// closed receipts weigh what both states ticked weigh, a subset of types
// weighs less than every type, and a SIF group keeps only its rows and
// prints its description in the header.
TEST_F(CliTool, ReceiptOptionsReachTheStatement)
{
    const QString dir = folder(QStringLiteral("receipts"));
    // Runs the interstate receipts with the given options and returns the sum of the weights in
    // thousandths. It checks with EXPECT, because ASSERT cannot be used where a value is returned.
    // If the run writes no file, the marker text of readAll() counts as the header and the sum is
    // 0.
    auto total = [&](const QStringList &options, const QString &name) -> qint64 {
        const QString csv = dir + QLatin1Char('/') + name + QStringLiteral(".csv");
        const ToolRun r = run(kNovember + QStringList{"--map", "recebimento-interestadual", "--out", csv} + options);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QList<QStringList> rows = csvRows(readAll(csv));
        qint64 thousandths = 0;
        for (qsizetype i = 1; i < rows.size(); ++i)
            thousandths += QString(rows[i].last()).remove(QLatin1Char('.')).toLongLong();
        return thousandths;
    };
    // Without --situacao the map holds the closed receipts only, so this total is the reference
    // for the others. Each run gets a name of its own, which keeps the files apart.
    const qint64 closed = total({}, "closed"), open = total({"--situacao", "abertos"}, "open");
    // Both parts must weigh something, or the sums below would also be right if the option had no
    // effect.
    EXPECT_GT(open, 0);
    EXPECT_GT(closed, 0);
    EXPECT_EQ(total({"--situacao", "abertos,encerrados"}, "both"), open + closed);
    // No state at all works like both states: the condition is dropped, instead of leaving no
    // rows.
    EXPECT_EQ(total({"--situacao", "nenhuma"}, "neither"), open + closed);
    // The same holds for the types. With none ticked the total is that of the default run.
    EXPECT_EQ(total({"--tipos", "nenhum"}, "no-types"), closed);
    // The two runs divide the six types into C and the other five. Each closed receipt must fall
    // into exactly one part, so the two weights add up to the closed total.
    const qint64 purchases = total({"--tipos", "C"}, "purchases"), others = total({"--tipos", "E,N,X,A,R"}, "others");
    EXPECT_GT(purchases, 0);
    EXPECT_EQ(purchases + others, closed);

    const QString csv = dir + QStringLiteral("/group.csv");
    ASSERT_EQ(
        run(kNovember + QStringList{"--map", "recebimento-interestadual", "--grupo-sif", "201", "--out", csv}).exitCode,
        0);
    const QList<QStringList> rows = csvRows(readAll(csv));
    ASSERT_GT(rows.size(), 1);
    EXPECT_EQ(rows.first().join(';'),
              QStringLiteral("data_recepcao;id_categoria_sif;descricao;codigo_inspecao;"
                             "desc_sif;comestivel;tipo_procedencia;sif;municipio;uf;quantidade"));
    // Column 3 is codigo_inspecao, as the header compared above shows. Each row must carry the
    // group asked for.
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i][3], QStringLiteral("201")) << rows[i].join(';').toStdString();

    if (!havePoppler())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The header prints the group's code together with its description, a text the CSV has no
    // place for.
    const QString pdf = dir + QStringLiteral("/group.pdf");
    ASSERT_EQ(
        run(kNovember + QStringList{"--map", "recebimento-interestadual", "--grupo-sif", "201", "--out", pdf}).exitCode,
        0);
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("201 - Miúdos comestíveis")));
}

// The user as typed on SQLite, lower case: his lines and his name in the
// footer are found in the ERP's upper case.
TEST_F(CliTool, UserInAnyCaseFindsHisLineAndSignsTheFooter)
{
    // Only pdftotext is used here, so it is looked for alone and not through havePoppler().
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString pdf = path(QStringLiteral("operador.pdf"));
    // --linha 1 makes the run depend on the user's own lines: if the lower-case name were not
    // matched, the line would not be found and the run refused.
    const ToolRun r = run({"--user", "operador", "--empresa", "1", "--linha", "1", "--inicio", "01/11/2026", "--fim",
                           "30/11/2026", "--out", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QProcess text;
    text.start(pdftotext, {"-enc", "UTF-8", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Usuário: OPERADOR")));
}

// In São Paulo's zone, 04/11/2018 has no local midnight: a period starting
// (or ending) on such a day still finds the lots inside it.
TEST_F(CliTool, PeriodOnADaylightSavingDayFindsItsLots)
{
    // The first period starts on the day without a midnight. The second is the usual demo month in
    // the same zone and serves as the comparison.
    const struct {
        const char *inicio, *fim;
    } periods[] = {{"04/11/2018", "30/11/2026"}, {"01/11/2026", "30/11/2026"}};
    Launch saoPaulo;
    // Set in the shell, so the zone applies to the tool and not to the test process.
    saoPaulo.shellSetup = QStringLiteral("export TZ=America/Sao_Paulo");
    for (const auto &c : periods) {
        SCOPED_TRACE(c.inicio);
        const QString pdf = path(QStringLiteral("horario-verao.pdf"));
        const ToolRun r = run({"--empresa", "1", "--inicio", c.inicio, "--fim", c.fim, "--out", pdf}, saoPaulo);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(QFile::exists(pdf));
        // Removed so that the next period's check cannot pass on this period's file.
        QFile::remove(pdf);
    }
}

// On PostgreSQL the login is lower case (postgres); the ERP's grants are
// stored as POSTGRES: the line is found and the footer names the user as on
// SQLite.
TEST_F(CliTool, PostgresLoginFindsItsLineAndSignsTheFooter)
{
    DED_REQUIRE_PG();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const ded::test::ErpTestDb erp(ded::db::Engine::PostgreSql, /*withSchema=*/false);
    ded::erp::createPgDemo(erp.where().toStdString());
    const QString pdf = path(QStringLiteral("pg-linha.pdf"));
    // No --user is given, so the name in the footer has to come from the connection's login. The
    // default --db demo.db is still on this command line, which means that --pg has to take
    // precedence over it.
    const ToolRun r = run({"--pg", erp.where(), "--empresa", "1", "--linha", "1", "--inicio", "01/11/2026", "--fim",
                           "30/11/2026", "--out", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QProcess text;
    text.start(pdftotext, {"-enc", "UTF-8", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    // Expects a server whose connection text logs in as postgres; the upper case is the form the
    // ERP stores.
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Usuário: POSTGRES")));
}

namespace {

// A server that accepts connections and never answers.
struct SilentServer {
    // The port stays 0 if any of the socket calls fails, and the test checks for that before it
    // uses the server.
    int fd = -1;
    int port = 0;
    SilentServer()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // Loopback only. The port is left at 0 in the zeroed address, so the system picks a free
        // one and no fixed number can clash.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // listen() without accept() is enough: the kernel completes the TCP connection, and the
        // client then waits for an answer that is not sent. getsockname() writes the chosen port
        // into the same address.
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&a), len) == 0 && ::listen(fd, 4) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    // Also ends the connections still waiting in the queue.
    ~SilentServer() { ::close(fd); }
};

} // namespace

// A connection that fails is a database error (exit 3) with one line that
// never quotes the connection text or its password.
TEST_F(CliTool, ConnectionFailuresExitThreeWithoutTheConnectionText)
{
    SilentServer silent;
    ASSERT_NE(silent.port, 0);
    // Four ways to fail: a URL whose bracket is not closed, a password with an unquoted blank that
    // breaks the key=value form, a well-formed text for a port where normally nothing listens, and
    // the silent server with a limit of 2 seconds. Each password contains "Secret", so one check
    // finds a leak in all four.
    const struct {
        QString conninfo;
        QString message;
    } cases[] = {
        {"postgresql://u:Secret@[::1", "não foi possível conectar"},
        {"host=127.0.0.1 port=1 user=u password=my Secret dbname=d", "não foi possível conectar"},
        {"host=127.0.0.1 port=1 user=u password='my Secret' dbname=d", "não foi possível conectar"},
        {QStringLiteral("host=127.0.0.1 port=%1 user=u password=Secret dbname=d connect_timeout=2").arg(silent.port),
         "timeout"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.conninfo.toStdString());
        const QString pdf = path(QStringLiteral("conexao.pdf"));
        const ToolRun r =
            run({"--pg", c.conninfo, "--empresa", "1", "--inicio", "01/11/2026", "--fim", "30/11/2026", "--out", pdf});
        EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("Secret")) << r.err.toStdString();
        // Finding no password is not enough: a message that quotes the text with the password
        // masked would still show host and user. This check catches the text quoted in full.
        EXPECT_FALSE(r.err.contains(c.conninfo)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// The tests below this function run as well. TEST_F registers them during static initialisation,
// before main starts.
int main(int argc, char **argv)
{
    // A core application is enough, because pages are laid out in the tool's process and not in
    // this one.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The sales maps from the command line: the destination, SIF group and SIF
// category filters reach the statements and the page header; codes that do
// not exist are refused with the window's messages.
TEST_F(CliTool, SalesMapsTakeTheirFilters)
{
    const QString dir = folder(QStringLiteral("sales"));
    // a state typed in lower case is the window's upper-case text
    const QString est = dir + QStringLiteral("/est.csv");
    ASSERT_EQ(run(kNovember + QStringList{"--map", "vendas-interestadual", "--destino", "sc", "--out", est}).exitCode,
              0);
    const QList<QStringList> estRows = csvRows(readAll(est));
    ASSERT_GT(estRows.size(), 1);
    EXPECT_EQ(estRows.first().join(';'),
              QStringLiteral(
                  "data_faturamento;id_categoria_sif;descricao;codigo_inspecao;desc_sif;uf;comestivel;quantidade"));
    // Column 5 is uf. The filter was typed as "sc", and the rows hold the upper-case code.
    for (qsizetype i = 1; i < estRows.size(); ++i)
        EXPECT_EQ(estRows[i][5], QStringLiteral("SC")) << estRows[i].join(';').toStdString();

    const QString intl = dir + QStringLiteral("/int.csv");
    // Two filters at once: destination 3999, which the rows show as "Japão", and SIF group 1012.
    ASSERT_EQ(run(kNovember + QStringList{"--map", "vendas-internacional", "--destino", "3999", "--grupo-sif", "1012",
                                          "--out", intl})
                  .exitCode,
              0);
    const QList<QStringList> intRows = csvRows(readAll(intl));
    ASSERT_GT(intRows.size(), 1);
    for (qsizetype i = 1; i < intRows.size(); ++i) {
        SCOPED_TRACE(intRows[i].join(';').toStdString());
        // Columns 3, 5 and 6 are codigo_inspecao, pais_desc and sif. Column 5 holds the country's
        // name here, while the interstate map has the state in that place. 1234 is also the SIF
        // number that the page header prints for company 1.
        EXPECT_EQ(intRows[i][3], QStringLiteral("1012"));
        EXPECT_EQ(intRows[i][5], QStringLiteral("Japão"));
        EXPECT_EQ(intRows[i][6], QStringLiteral("1234"));
    }

    if (!havePoppler())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString pdf = dir + QStringLiteral("/int.pdf");
    ASSERT_EQ(run(kNovember + QStringList{"--map", "vendas-internacional", "--destino", "3999", "--grupo-sif", "1012",
                                          "--out", pdf})
                  .exitCode,
              0);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Mapa de Vendas Internacional"))) << text.toStdString();
    // \s+ allows for the gap that -layout leaves between a label and its value.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Destino:\\s+Japão")))) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("Grupo SIF:\\s+1012 - Cortes bovinos desossados congelados"))))
        << text.toStdString();
}

// The stock map and the verification listing by name, with their options,
// their "no data" and their refused destination.
TEST_F(CliTool, StockMapAndListingRunByName)
{
    const QString dir = folder(QStringLiteral("stock"));
    struct Case {
        const char *what;
        QStringList args;
        int exitCode;
        QString inErr; // on stderr
        // Fragments that the file must and must not hold. One that begins and ends with a line
        // break fixes a whole row, as the row of 2026-11-03 with 2872.242 does. ";0.000" before a
        // line break shows that rows weighing nothing are kept.
        QStringList inCsv, notInCsv;
    } cases[] = {
        {"stock map of the demo month",
         {"--map", "estoque"},
         0,
         {},
         {"data;id_categoria_sif;descricao;codigo_inspecao;descricao_sif;comestivel;peso\r\n",
          // four receipts of the day at four different times, one row
          "\r\n2026-11-03;1;Carne bovina in natura;101;Carcaças e cortes bovinos;SIM;2872.242\r\n", ";0.000\r\n"},
         {" 06:14:00;"}},
        {"stock map of a month without movements",
         {"--map", "estoque", "--inicio", "01/01/2020", "--fim", "31/01/2020"},
         1,
         "Aviso: Mapa de Estoque - Nenhuma informação encontrada!",
         {},
         {}},
        {"stock map with a destination", {"--map", "estoque", "--destino", "sp"}, 2, "--destino", {}, {}},
        {"listing with the window's default category",
         {"--map", "verificacao"},
         1,
         "Aviso: Listagem de Produtos - Nenhuma informação encontrada!",
         {},
         {}},
        {"listing with blank SIF groups",
         {"--map", "verificacao", "--categoria-prod", "0", "--sif-em-branco"},
         0,
         {},
         {"sequencial_produto;codigo_produto;desc_prod;situacao;id_categoria_sif;desc_cat_sif;codigo_inspecao;"
          "desc_insp_sif;data_criacao;comestivel\r\n",
          ";Cupim bovino (sem grupo SIF);", ";9991;Ágata - produto genérico com grupo;"},
         {"Produto genérico de balanço"}},
        {"plain listing of one group",
         {"--map", "verificacao", "--categoria-prod", "0", "--grupo-sif-prod", "102"},
         0,
         {},
         {";Lombo suíno temperado;"},
         {"Cupim", ";Acém bovino resfriado;"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = dir + QStringLiteral("/m.csv");
        // The name is the same for each case, so an earlier file goes first; otherwise the check
        // that a refused run writes none would see it.
        QFile::remove(out);
        const ToolRun r = run(kNovember + c.args + QStringList{"--out", out});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        expectOneLine(r);
        if (!c.inErr.isEmpty())
            EXPECT_TRUE(r.err.contains(c.inErr)) << r.err.toStdString();
        // Without a file this is the marker text of readAll(). The cases that fail have empty
        // lists, so nothing is looked for in it.
        const QString csv = QString::fromUtf8(readAll(out));
        // Works in both directions: a successful run must leave a file, and one without rows or
        // with a refused option must not.
        EXPECT_EQ(QFileInfo::exists(out), c.exitCode == 0);
        for (const QString &t : c.inCsv)
            EXPECT_TRUE(csv.contains(t)) << t.toStdString();
        for (const QString &t : c.notInCsv)
            EXPECT_FALSE(csv.contains(t)) << t.toStdString();
    }
}

// --all: one file per map that has rows, one line per map, and an exit code
// that tells whether any map failed.
TEST_F(CliTool, AllWritesEveryMapWithRowsIntoTheFolder)
{
    // Only the name is built here. The tool has to create the folder, and its parent "all" with
    // it.
    const QString dir = path(QStringLiteral("all/novembro"));
    const ToolRun r = run(kNovember + QStringList{"--all", "--out-dir", dir, "--format", "csv"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // In the order in which the tool prints its lines, because the loop pairs line and map by
    // index.
    const QStringList maps = {"abate",
                              "recebimento-interestadual",
                              "recebimento-importacao",
                              "vendas-interestadual",
                              "vendas-internacional",
                              "producao",
                              "estoque",
                              "verificacao"};
    // An ASSERT, since the loop reads one line for each map.
    ASSERT_EQ(lines.size(), maps.size()) << r.out.toStdString();
    for (int i = 0; i < maps.size(); ++i) {
        SCOPED_TRACE(maps[i].toStdString());
        const QString file = dir + QStringLiteral("/mapa-") + maps[i] + QStringLiteral(".csv");
        // The listing has no rows for its default category and exits 1 when run alone. Under --all
        // it is reported as "sem dados" and does not change the exit code 0.
        if (maps[i] == QLatin1String("verificacao")) {
            EXPECT_EQ(lines[i], "verificacao: sem dados");
            EXPECT_FALSE(QFileInfo::exists(file));
        } else {
            EXPECT_TRUE(lines[i].startsWith(maps[i] + ": ") && lines[i].endsWith("gravado em " + file))
                << lines[i].toStdString();
            // More than one line end means the header and at least one row.
            EXPECT_GT(readAll(file).count('\n'), 1);
        }
    }

    // maps that fail: the others are still written, the exit code is the
    // first failure's (a state is no country for the international map)
    const QString refused = path(QStringLiteral("all/destino"));
    // SP suits the interstate sales, is no country for the international ones, and is refused by
    // the stock map, which takes no destination. Both failures carry code 2.
    const ToolRun d = run(kNovember + QStringList{"--all", "--out-dir", refused, "--format", "csv", "--destino", "SP"});
    EXPECT_EQ(d.exitCode, 2) << d.out.toStdString();
    // Under --all a failure is reported in the map's own line on stdout, next to the lines of the
    // maps that were written.
    EXPECT_TRUE(d.out.contains("vendas-internacional: falhou: País não encontrado!")) << d.out.toStdString();
    EXPECT_TRUE(d.out.contains("estoque: falhou")) << d.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(refused + "/mapa-vendas-interestadual.csv"));
    EXPECT_FALSE(QFileInfo::exists(refused + "/mapa-estoque.csv"));

    // --all without a folder to write to is a refused option, as is --all together with --map on
    // the next line.
    EXPECT_EQ(run(kNovember + QStringList{"--all"}).exitCode, 2);
    EXPECT_EQ(run(kNovember + QStringList{"--all", "--out-dir", dir, "--map", "abate"}).exitCode, 2);
}

// The stock map and the listing give the same bytes on both engines.
TEST_F(CliTool, StockMapAndListingAreTheSameOnSqliteAndPostgres)
{
    DED_REQUIRE_PG();
    const ded::test::ErpTestDb erp(ded::db::Engine::PostgreSql, /*withSchema=*/false);
    const std::string conninfo = erp.where().toStdString();
    ded::erp::createPgDemo(conninfo);
    const QString dir = folder(QStringLiteral("stock-engines"));
    // The listing gets category 0 and the blank SIF groups, because its default category has no
    // rows and the run would exit 1 without a file to compare.
    const QStringList runs[] = {{"--map", "estoque"},
                                {"--map", "verificacao", "--categoria-prod", "0", "--sif-em-branco"}};
    for (const QStringList &args : runs) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const QString lite = dir + QStringLiteral("/sqlite.csv"), pg = dir + QStringLiteral("/pg.csv");
        ASSERT_EQ(run(kNovember + args + QStringList{"--out", lite}).exitCode, 0);
        const ToolRun r = run(kNovember + args + QStringList{"--pg", QString::fromStdString(conninfo), "--out", pg},
                              Launch{.withDb = false});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(readAll(pg)), QString::fromUtf8(readAll(lite)));
        // Two files that hold little more than a header would be equal without showing much.
        EXPECT_GT(readAll(lite).count('\n'), 10);
    }
}

namespace {

// A database error while the stock map copies its five sources into its work
// table ends the run as a database error (exit 3, the database's own words),
// never as an empty success; an earlier file at --out stays as it was.
TEST_F(CliTool, StockCopyFailureExitsThreeAndKeepsTheEarlierFile)
{
    DED_REQUIRE_PG();
    const ded::test::ErpTestDb erp(ded::db::Engine::PostgreSql, /*withSchema=*/false);
    const std::string conninfo = erp.where().toStdString();
    ded::erp::createPgDemo(conninfo);
    {
        // Every session of this database gets a work table that refuses any weight.
        auto conn = erp.connect(QString(), /*beginSession=*/false);
        // Takes the text of the routine that sets up a session, changes one column of the work
        // table in it and stores it again. The tool's own session then gets the changed table
        // without any change to the tool.
        QString routine = QString::fromUtf8(ded::erp::pgSessionStartRoutine());
        // The demo database already holds the function, and a plain CREATE would fail on it.
        routine.replace(QStringLiteral("CREATE FUNCTION"), QStringLiteral("CREATE OR REPLACE FUNCTION"));
        // The condition refuses any weight that is not null. Creating the table still works, so
        // the failure comes at the first insert that carries a weight.
        routine.replace(QStringLiteral("peso numeric);"), QStringLiteral("peso numeric CHECK (peso IS NULL));"));
        // The replacement depends on the exact wording of the routine. If that changes, the test
        // stops here instead of running against an unchanged table.
        ASSERT_TRUE(routine.contains(QStringLiteral("CHECK (peso IS NULL)")));
        ded::test::exec(*conn, routine);
    }
    const QString dir = folder(QStringLiteral("stock-copy-fails"));
    const QString out = dir + QStringLiteral("/estoque.pdf");
    {
        QFile earlier(out);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    const ToolRun r =
        run(kNovember + QStringList{"--map", "estoque", "--pg", QString::fromStdString(conninfo), "--out", out},
            Launch{.withDb = false});
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    // Only the tool's own words are fixed; what follows is the server's message.
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("ded063-map: erro do banco de dados: "))) << r.err.toStdString();
    // The insert of the copy is what failed, not the session or a source map.
    EXPECT_TRUE(r.err.contains(QStringLiteral("mapa_sif_ded063_tmp"))) << r.err.toStdString();
    // PostgreSQL can add detail and context lines to an error. A single line break shows that they
    // are left out.
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    // The failure comes before any page is complete, so the earlier content must still be there
    // and no temporary file beside it.
    EXPECT_EQ(readAll(out), QByteArray("earlier"));
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("estoque.pdf")});
}

} // namespace
