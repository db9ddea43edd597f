#pragma once
// A file written whole or not at all. The content goes to a new file in the
// target's folder; commit() flushes it, syncs it to disk, checks each of these
// steps and only then gives it the target's name. Until then the target (an
// earlier file included) is untouched; a failure, or destroying the object
// without commit(), leaves no new file behind.
//
// On Linux the new file has no name while it is written (O_TMPFILE): a run
// killed on the way, even by SIGKILL, leaves nothing in the folder. commit()
// links it in under a short name and renames that over the target (or links
// it as the target when there is none yet). Where unnamed files are not
// available (other systems, file systems without them) the new file is a
// hidden one with a short name beside the target, removed on failure and on
// SIGTERM, SIGINT and SIGHUP (removeTempFileOnTermination).
//
// The new file has the target's permissions from its first byte; with no
// target yet it is the owner's alone while written and gets the umask's
// permissions at commit(). A target without any write permission (made
// read-only) is refused, not replaced.
//
//     AtomicFile f(path);
//     f.open();
//     f.device().write(...);     // or let a library write to f.tempPath()
//     f.commit();
#include <QIODevice>
#include <QString>
#include <memory>

namespace ded::exporter {

class AtomicFile {
public:
    explicit AtomicFile(QString target);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    const QString &target() const { return m_target; }
    // Valid after open(): a path by which another writer may open the new
    // file for writing (for an unnamed file, /proc/self/fd/N).
    const QString &tempPath() const { return m_tempPath; }
    // The new file, open for writing after open(). A failed write sets its
    // errorString() to the cause in Portuguese ("disco cheio" for a full disk).
    QIODevice &device();

    // Creates the new file. Throws ExportError when the target is a directory
    // or another non-regular file, is read-only ("arquivo somente leitura"),
    // or the folder is not writable.
    void open();
    // Lets another writer (a library that only takes a file name) write the
    // new file by tempPath(); what was written to device() is flushed first.
    // commit() still syncs the file before it is named.
    void releaseToPathWriter();
    // Throws ExportError (new file gone, target untouched) when any write,
    // the sync or the naming failed.
    void commit();
    // Drops the new file; the target stays as it was.
    void discard();

    // The cause to report for a writer that wrote by tempPath() and failed
    // with `writerMessage`: "disco cheio" when the target's file system has no
    // room left, else writerMessage.
    QString pathWriterFailure(const QString &writerMessage) const;

private:
    class Device;
    QString m_target;
    QString m_tempPath;  // what a path writer opens
    QString m_namedPath; // the named new file, when it has a name
    std::unique_ptr<Device> m_device;
    int m_fd = -1;
    bool m_unnamed = false;
    bool m_pending = false;
    bool m_targetExisted = false;

    [[noreturn]] void fail(const QString &cause);
    void closeFd();
};

// Removes the pending named new file of an AtomicFile when the process is
// ended by SIGTERM, SIGINT or SIGHUP, then ends it as the signal would.
// For programs that write one file at a time (the command-line tool). A no-op
// where there are no POSIX signals.
void removeTempFileOnTermination();

// The cause of a failed file operation, in Portuguese, from its errno value.
QString fileErrorText(int errorNumber);

} // namespace ded::exporter
