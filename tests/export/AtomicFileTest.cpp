// AtomicFile: the target holds either the earlier file or the complete new
// one, whatever fails on the way, and no temporary file is left behind.
#include "export/AtomicFile.h"
#include "export/ExportError.h"
#include "support/FullFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ded::exporter::AtomicFile;
using ded::exporter::ExportError;

namespace {

class AtomicFileTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString target = dir.filePath(QStringLiteral("mapa.pdf"));
    const QByteArray earlier = "earlier file\n";

    void writeEarlier()
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    QByteArray content(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static int modeOf(const QString &path)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }
    // Everything in the folder, hidden files included.
    QStringList entries() const
    {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace

TEST_F(AtomicFileTest, CommitReplacesTheEarlierFileAndKeepsItsPermissions)
{
    writeEarlier();
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    {
        AtomicFile f(target);
        f.open();
        f.device().write("new content");
        EXPECT_EQ(content(target), earlier) << "the target changes only at commit";
        f.commit();
    }
    EXPECT_EQ(content(target), QByteArray("new content"));
    EXPECT_EQ(modeOf(target), 0600);
    EXPECT_EQ(entries(), QStringList{"mapa.pdf"});
}

// The file being written never has more permissions than the file it
// replaces; a new target gets the umask's permissions once complete.
TEST_F(AtomicFileTest, NewFileHasTheTargetsPermissionsFromItsFirstByte)
{
    struct Case {
        const char *what;
        int targetMode;
        mode_t umask;
        int whileWritten;
        int committed;
    };
    const Case cases[] = {
        {"private target", 0600, 022, 0600, 0600},
        {"group-readable target", 0640, 077, 0640, 0640},
        {"no target yet, umask 022", -1, 022, 0600, 0644},
        {"no target yet, umask 077", -1, 077, 0600, 0600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(target);
        if (c.targetMode >= 0) {
            writeEarlier();
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), mode_t(c.targetMode)), 0);
        }
        const mode_t saved = ::umask(c.umask);
        {
            AtomicFile f(target);
            f.open();
            EXPECT_EQ(modeOf(f.tempPath()), c.whileWritten) << "before the first byte";
            f.device().write(QByteArray(100000, 'x'));
            EXPECT_EQ(modeOf(f.tempPath()), c.whileWritten);
            f.commit();
        }
        ::umask(saved);
        EXPECT_EQ(modeOf(target), c.committed);
    }
}

// A run killed outright (no handler runs) leaves no file behind, whether it
// wrote through the device or let another writer write by path.
TEST_F(AtomicFileTest, KilledWriterLeavesNoFileBehind)
{
#ifndef __linux__
    GTEST_SKIP() << "unnamed files are a Linux feature";
#endif
    writeEarlier();
    for (const bool byPath : {false, true}) {
        SCOPED_TRACE(byPath ? "written by path" : "written through the device");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AtomicFile f(target);
            f.open();
            f.device().write(QByteArray(200000, 'x'));
            if (byPath) {
                f.releaseToPathWriter();
                QFile other(f.tempPath());
                if (other.open(QIODevice::WriteOnly)) {
                    other.write("by path");
                    other.flush();
                }
            }
            ::kill(::getpid(), SIGKILL);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(entries(), QStringList{"mapa.pdf"});
        EXPECT_EQ(content(target), earlier);
    }
}

// A name the system accepts for the target works, however long: the new
// file's own name (when it needs one) is short.
TEST_F(AtomicFileTest, NameAtTheSystemsLimitIsWrittenAndReplaced)
{
    const QString name = QString(246, QLatin1Char('m')) + QStringLiteral(".pdf"); // 250 characters
    const QString longTarget = dir.filePath(name);
    for (const char *body : {"first", "second"}) { // new, then over the earlier one
        SCOPED_TRACE(body);
        AtomicFile f(longTarget);
        f.open();
        f.device().write(body);
        f.commit();
        EXPECT_EQ(content(longTarget), QByteArray(body));
        EXPECT_EQ(entries(), QStringList{name});
    }
}

TEST_F(AtomicFileTest, WithoutCommitTheEarlierFileStaysAndTheTemporaryGoes)
{
    writeEarlier();
    {
        // Leaving this block without commit() makes the destructor the only thing that can remove
        // the temporary file.
        AtomicFile f(target);
        f.open();
        f.device().write("half of a file");
        ASSERT_TRUE(QFile::exists(f.tempPath()));
    }
    EXPECT_EQ(content(target), earlier);
    EXPECT_EQ(entries(), QStringList{"mapa.pdf"});
}

TEST_F(AtomicFileTest, PathWriterContentIsCommittedWithTheEarlierFilesPermissions)
{
    writeEarlier();
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    AtomicFile f(target);
    f.open();
    f.device().write("through the device first, ");
    f.releaseToPathWriter();
    {
        QFile other(f.tempPath());
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("by path");
    }
    f.commit();
    EXPECT_EQ(content(target), QByteArray("by path"));
    EXPECT_EQ(modeOf(target), 0640);
    EXPECT_EQ(entries(), QStringList{"mapa.pdf"});
}

// A file the user made read-only is not replaced (as cp refuses it), even by
// a process that could write it.
TEST_F(AtomicFileTest, ReadOnlyTargetIsRefusedAndKept)
{
    writeEarlier();
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    AtomicFile f(target);
    try {
        f.open();
        ADD_FAILURE() << "open() accepted a read-only target";
    } catch (const ExportError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("não foi possível gravar %1: arquivo somente leitura").arg(target));
    }
    EXPECT_EQ(content(target), earlier);
    EXPECT_EQ(modeOf(target), 0444);
    EXPECT_EQ(entries(), QStringList{"mapa.pdf"});
}

TEST_F(AtomicFileTest, TargetsThatCannotBeReplacedAreRefusedUntouched)
{
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile(folder + QStringLiteral("/inside")).open(QIODevice::WriteOnly);
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    struct Case {
        const char *what;
        QString path;
        const char *cause;
    };
    const Case cases[] = {
        {"a folder", folder, "é uma pasta"},
        {"a device or pipe (/dev/full)", fifo, "não é um arquivo comum"},
        {"a folder that does not exist", dir.filePath(QStringLiteral("none/x.pdf")), "não existe"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AtomicFile f(c.path);
        try {
            f.open();
            ADD_FAILURE() << "open() accepted " << c.path.toStdString();
        } catch (const ExportError &e) {
            EXPECT_TRUE(e.message().contains(c.path)) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.cause))) << e.what();
        }
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/inside")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(entries(), (QStringList{"fifo", "folder"}));
}

TEST_F(AtomicFileTest, ReadOnlyFolderIsAnErrorAtOpen)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const QString folder = dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // Read and execute without write: the folder can be entered and listed, but no file can be
    // created in it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    AtomicFile f(folder + QStringLiteral("/x.pdf"));
    EXPECT_THROW(f.open(), ExportError);
    // Write permission comes back so that the temporary folder can be cleared whatever this one
    // holds.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// A disk that fills during the write: the file size limit makes writes past
// 64 KiB fail (EFBIG) as a full disk would (ENOSPC).
TEST_F(AtomicFileTest, WriteFailureOnTheWayIsAnErrorAtCommitAndKeepsTheEarlierFile)
{
    writeEarlier();
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    QString message;
    {
        AtomicFile f(target);
        f.open();
        const QByteArray block(4096, 'x');
        for (int i = 0; i < 64; ++i) // 256 KiB
            f.device().write(block);
        try {
            f.commit();
        } catch (const ExportError &e) {
            message = e.message();
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(message, QStringLiteral("não foi possível gravar %1: arquivo maior que o limite permitido").arg(target))
        << message.toStdString();
    EXPECT_EQ(content(target), earlier);
    EXPECT_EQ(entries(), QStringList{"mapa.pdf"});
}

// A file system with no room left: the message says so and names the file,
// whether the writer wrote through the device or by path.
TEST(AtomicFileFullDisk, SaysTheDiskIsFullAndKeepsTheEarlierFile)
{
    ded::test::FullFileSystem fs;
    if (!fs.isMounted())
        GTEST_SKIP() << "a small file system cannot be mounted here (needs root)";
    const QString target = fs.filePath(QStringLiteral("mapa.csv"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier file\n");
    }
    fs.fill();
    for (const bool byPath : {false, true}) {
        SCOPED_TRACE(byPath ? "written by path" : "written through the device");
        QString message;
        try {
            AtomicFile f(target);
            f.open();
            const QByteArray block(4096, 'x');
            if (byPath) {
                f.releaseToPathWriter();
                QFile other(f.tempPath());
                ASSERT_TRUE(other.open(QIODevice::WriteOnly));
                bool failed = false;
                for (int i = 0; i < 64 && !failed; ++i)
                    failed = other.write(block) != block.size() || !other.flush();
                ASSERT_TRUE(failed);
                message = f.pathWriterFailure(QStringLiteral("the writer's own text"));
            } else {
                for (int i = 0; i < 64; ++i)
                    f.device().write(block);
                f.commit();
            }
        } catch (const ExportError &e) {
            message = e.message();
        }
        if (byPath)
            EXPECT_EQ(message, QStringLiteral("disco cheio"));
        else
            EXPECT_EQ(message, QStringLiteral("não foi possível gravar %1: disco cheio").arg(target));
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("earlier file\n"));
        EXPECT_EQ(QDir(fs.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                  (QStringList{".filler", "mapa.csv"}));
    }
}
