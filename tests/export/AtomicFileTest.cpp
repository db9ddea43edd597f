// AtomicFile: the target holds either the earlier file or the complete new
// one, whatever fails on the way, and no temporary file is left behind.
#include "export/AtomicFile.h"
#include "export/ExportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using ded::exporter::AtomicFile;
using ded::exporter::ExportError;

namespace {

// Every test gets its own temporary folder, which QTemporaryDir removes afterwards. Members are
// initialised in the order they are declared and target is built from dir, so dir must stay above
// it.
class AtomicFileTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString target = dir.filePath(QStringLiteral("mapa.pdf"));
    const QByteArray earlier = "earlier file\n";

    // ASSERT_TRUE returns only from this helper: if the open fails, the failure is recorded but
    // the calling test goes on.
    void writeEarlier()
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    // The "<missing>" text keeps a file that cannot be opened apart from an empty one, and it
    // shows up in the failure message.
    QByteArray content(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Everything in the folder, hidden files included.
    QStringList entries() const
    {
        // QDir::System is needed for the list to show pipes, and QDir::Hidden for a temporary file
        // whose name starts with a dot. Sorting by name lets tests compare with a literal list.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name);
    }
};

} // namespace

TEST_F(AtomicFileTest, CommitReplacesTheEarlierFileAndKeepsItsPermissions)
{
    writeEarlier();
    // 0600 differs from the 0644 a new file gets under the common umask 022, so finding it again
    // after the commit shows the mode was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    {
        // The inner block ends the object's life before the folder is listed, so a temporary file
        // removed only by the destructor is gone by then.
        AtomicFile f(target);
        f.open();
        // A rename replaces its target in one step only within one file system, so the temporary
        // file has to be in the target's folder.
        EXPECT_TRUE(QFileInfo(f.tempPath()).absolutePath() == QFileInfo(target).absolutePath());
        f.device().write("new content");
        EXPECT_EQ(content(target), earlier) << "the target changes only at commit";
        f.commit();
    }
    EXPECT_EQ(content(target), QByteArray("new content"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(entries(), QStringList{"mapa.pdf"});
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

TEST_F(AtomicFileTest, PathWriterContentIsCommittedOverAReadOnlyEarlierFile)
{
    writeEarlier();
    // On POSIX, renaming over a file needs write permission on the folder, not on the file, so
    // mode 0444 need not stop the commit.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    AtomicFile f(target);
    f.open();
    // Hands the writing over to code that knows only the path. It has to come after open(), which
    // creates the temporary file, and before commit().
    f.releaseToPathWriter();
    {
        // The second writer lives in its own block so that it is flushed and closed before
        // commit() takes the file over.
        QFile other(f.tempPath());
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("by path");
    }
    f.commit();
    EXPECT_EQ(content(target), QByteArray("by path"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(entries(), QStringList{"mapa.pdf"});
}

TEST_F(AtomicFileTest, TargetsThatCannotBeReplacedAreRefusedUntouched)
{
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile(folder + QStringLiteral("/inside")).open(QIODevice::WriteOnly);
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    struct Case { const char *what; QString path; const char *cause; };
    const Case cases[] = {
        {"a folder", folder, "é uma pasta"},
        {"a device or pipe (/dev/full)", fifo, "não é um arquivo comum"},
        {"a folder that does not exist", dir.filePath(QStringLiteral("none/x.pdf")), "não existe"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The constructor stands outside the try block: refusal is expected from open(), and an
        // exception thrown here would fail the test.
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
    // Neither the missing folder "none" nor a temporary file may have been created by the refused
    // attempts.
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
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write return an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process
    // can raise the soft one again.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    // Stays empty if commit() does not throw, which makes the startsWith check below fail.
    QString message;
    {
        AtomicFile f(target);
        f.open();
        const QByteArray block(4096, 'x');
        // 64 blocks of 4096 bytes are 262144 bytes against a limit of 65536, reached after 16
        // blocks. The results of write() are ignored on purpose: the error has to surface at
        // commit().
        for (int i = 0; i < 64; ++i)      // 256 KiB
            f.device().write(block);
        try {
            f.commit();
        } catch (const ExportError &e) {
            message = e.message();
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and signal handler belong to the whole process, so both are put back before the checks
    // and before later tests run.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(message.startsWith(QStringLiteral("não foi possível gravar ") + target)) << message.toStdString();
    EXPECT_EQ(content(target), earlier);
    EXPECT_EQ(entries(), QStringList{"mapa.pdf"});
}
