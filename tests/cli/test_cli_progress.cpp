// ded063-map's progress line and its stop on a signal: the line only on a
// terminal (a pseudo-terminal here) and never on stdout; SIGINT and SIGTERM
// while the statement runs on the server end the run with 130 and 143 and
// leave the earlier file at --out as it was, with nothing beside it.
#include "erp/erp_connect.h"
#include "erp/erp_db.h"
#include "support/PgEnv.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

struct ToolRun {
    int exitCode = -1;
    QByteArray terminal; // what reached the pseudo-terminal (stderr)
    QByteArray out;      // stdout, a pipe
    QByteArray err;      // stderr when it is a pipe
};

std::vector<std::string> toolArgs(const QStringList &args)
{
    std::vector<std::string> v{DED063_MAP_EXE};
    for (const QString &a : args)
        v.push_back(a.toStdString());
    return v;
}

[[noreturn]] void execTool(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execv(argv[0], argv.data());
    _exit(127);
}

// Reads every fd until all are closed; `whileRunning` is called between reads.
void drain(std::vector<std::pair<int, QByteArray *>> fds, const std::function<void()> &whileRunning)
{
    while (!fds.empty()) {
        std::vector<pollfd> p;
        for (auto &[fd, _] : fds)
            p.push_back({fd, POLLIN, 0});
        ::poll(p.data(), nfds_t(p.size()), 20);
        for (size_t i = p.size(); i-- > 0;) {
            if (!p[i].revents)
                continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].first, buf, sizeof buf);
            if (n > 0) {
                fds[i].second->append(buf, n);
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].first); // EOF, or EIO once the terminal's last writer is gone
                fds.erase(fds.begin() + std::ptrdiff_t(i));
            }
        }
        if (whileRunning)
            whileRunning();
    }
}

int waitExit(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tool with stderr on a pseudo-terminal and stdout on a pipe.
ToolRun onTerminal(const QStringList &args, const std::function<void(pid_t)> &whileRunning = {})
{
    ToolRun r;
    int out[2];
    if (pipe(out) != 0)
        return r;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        execTool(toolArgs(args));
    }
    ::close(out[1]);
    drain({{master, &r.terminal}, {out[0], &r.out}}, [&] {
        if (whileRunning)
            whileRunning(pid);
    });
    r.exitCode = waitExit(pid);
    return r;
}

// The tool with stdout and stderr on pipes, as a scheduler runs it.
ToolRun onPipes(const QStringList &args, const std::function<void(pid_t)> &whileRunning = {})
{
    ToolRun r;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return r;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {out[0], out[1], err[0], err[1]})
            ::close(fd);
        execTool(toolArgs(args));
    }
    ::close(out[1]);
    ::close(err[1]);
    drain({{out[0], &r.out}, {err[0], &r.err}}, [&] {
        if (whileRunning)
            whileRunning(pid);
    });
    r.exitCode = waitExit(pid);
    return r;
}

class CliProgress : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        // A plant of 2,000 head a day: November gives some twenty pages.
        ded::erp::createSqliteDemo(s_dir->filePath(QStringLiteral("demo.db")).toStdString(),
                                   ded::erp::DemoSize{40, 2000});
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QStringList november(const QString &out)
    {
        return {"--db",      s_dir->filePath(QStringLiteral("demo.db")),
                "--map",     "abate",
                "--empresa", "1",
                "--inicio",  "01/11/2026",
                "--fim",     "30/11/2026",
                "--out",     out};
    }
    static inline QTemporaryDir *s_dir = nullptr;
};

const QRegularExpression kSummary(QStringLiteral("^abate: \\d+ linhas?, \\d+ páginas?, gravado em .*abate\\.pdf\\n$"));

TEST_F(CliProgress, LineIsDrawnInPlaceOnATerminalAndErasedAndStdoutStaysOneLine)
{
    const QString out = s_dir->filePath(QStringLiteral("terminal/abate.pdf"));
    QDir().mkpath(QFileInfo(out).path());
    const ToolRun r = onTerminal(november(out));
    ASSERT_EQ(r.exitCode, 0) << r.terminal.toStdString();
    EXPECT_TRUE(kSummary.match(QString::fromUtf8(r.out)).hasMatch()) << r.out.toStdString();

    // Every drawing starts at the line's start and clears what an earlier,
    // longer one left; the last thing on the terminal erases the line, and
    // nothing but progress lines came before it.
    const QByteArray erase = "\r\033[K";
    ASSERT_TRUE(r.terminal.endsWith(erase)) << r.terminal.toStdString();
    const QByteArray drawn = r.terminal.chopped(erase.size());
    const QList<QByteArray> lines = drawn.split('\r');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.first().isEmpty());
    QStringList phases;
    const QRegularExpression line(
        QStringLiteral("^ded063-map: ([^,]+), (\\d+) linhas?, (\\d+) páginas?, \\d+,\\d s\\033\\[K$"));
    int lastRows = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(lines[i]));
        ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
        EXPECT_FALSE(lines[i].contains('\n'));
        if (phases.isEmpty() || phases.last() != m.captured(1))
            phases << m.captured(1);
        EXPECT_GE(m.captured(2).toInt(), lastRows);
        lastRows = m.captured(2).toInt();
    }
    EXPECT_TRUE(phases.contains(QStringLiteral("Lendo os dados"))) << phases.join('|').toStdString();
    EXPECT_TRUE(phases.contains(QStringLiteral("Montando as páginas"))) << phases.join('|').toStdString();
    // The last line drawn has the figures of the summary.
    const QRegularExpressionMatch sum =
        QRegularExpression(QStringLiteral("^abate: (\\d+) linhas?, (\\d+) páginas?")).match(QString::fromUtf8(r.out));
    const QRegularExpressionMatch last = line.match(QString::fromUtf8(lines.last()));
    EXPECT_EQ(last.captured(2), sum.captured(1));
    EXPECT_EQ(last.captured(3), sum.captured(2));
}

TEST_F(CliProgress, NoLineWithQuietOrWhenStderrIsNoTerminal)
{
    const QString out = s_dir->filePath(QStringLiteral("quiet/abate.pdf"));
    QDir().mkpath(QFileInfo(out).path());
    const ToolRun quiet = onTerminal(november(out) << "--quiet");
    ASSERT_EQ(quiet.exitCode, 0) << quiet.terminal.toStdString();
    EXPECT_EQ(quiet.terminal, QByteArray());
    EXPECT_TRUE(kSummary.match(QString::fromUtf8(quiet.out)).hasMatch()) << quiet.out.toStdString();

    const ToolRun piped = onPipes(november(out));
    ASSERT_EQ(piped.exitCode, 0) << piped.err.toStdString();
    EXPECT_EQ(piped.err, QByteArray());
    EXPECT_TRUE(kSummary.match(QString::fromUtf8(piped.out)).hasMatch()) << piped.out.toStdString();
}

TEST_F(CliProgress, HelpNamesTheSignalExitCodesAndQuiet)
{
    const ToolRun r = onPipes({"--help"});
    ASSERT_EQ(r.exitCode, 0);
    const QString help = QString::fromUtf8(r.out);
    EXPECT_TRUE(help.contains(QStringLiteral("130, 143  stopped by SIGINT (Ctrl+C) or SIGTERM")))
        << r.out.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("--quiet"))) << r.out.toStdString();
}

// The run's statement waits for a lock that another session holds, so the
// signal comes while the statement runs on the server.
TEST_F(CliProgress, SignalWhileTheStatementRunsCancelsItAndKeepsTheEarlierFile)
{
    DED_REQUIRE_PG();
    ded::erp::PgScratchDatabase scratch(ded::test::pgConninfo(), "ded_cli_progress");
    ded::erp::createPgDemo(scratch.conninfo());
    PGconn *holder = PQconnectdb(scratch.conninfo().c_str());
    ASSERT_EQ(PQstatus(holder), CONNECTION_OK);

    struct Case {
        int signal;
        int exitCode;
    };
    for (const Case &c : {Case{SIGINT, 130}, Case{SIGTERM, 143}}) {
        SCOPED_TRACE(c.signal);
        const QString dir = s_dir->filePath(QStringLiteral("signal-%1").arg(c.signal));
        QDir().mkpath(dir);
        const QString out = dir + QStringLiteral("/abate.pdf");
        {
            QFile earlier(out);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier output");
        }
        PQclear(PQexec(holder, "BEGIN; LOCK TABLE kelmo_pec.lote_abate IN ACCESS EXCLUSIVE MODE"));
        bool sent = false;
        int waitingBackends = 0;
        const auto signalWhenWaiting = [&](pid_t pid) {
            if (sent)
                return;
            // The statistics are read afresh each time, not from the
            // transaction's first look at them.
            PGresult *w = PQexec(holder, "select pg_stat_clear_snapshot(); select count(*) from pg_stat_activity"
                                         " where wait_event_type = 'Lock' and datname = current_database()");
            waitingBackends = PQntuples(w) ? atoi(PQgetvalue(w, 0, 0)) : 0;
            PQclear(w);
            if (waitingBackends > 0) {
                kill(pid, c.signal);
                sent = true;
            }
        };
        const QStringList args{"--pg",      QString::fromStdString(scratch.conninfo()),
                               "--map",     "abate",
                               "--empresa", "1",
                               "--inicio",  "01/11/2026",
                               "--fim",     "30/11/2026",
                               "--out",     out};
        const ToolRun r = onPipes(args, signalWhenWaiting);
        PQclear(PQexec(holder, "ROLLBACK"));
        EXPECT_TRUE(sent);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(r.out, QByteArray());
        EXPECT_EQ(r.err, QByteArray());
        QFile earlier(out);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), QByteArray("earlier output"));
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"abate.pdf"});
    }
    PQfinish(holder);
}

} // namespace
