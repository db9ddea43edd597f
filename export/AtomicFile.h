#pragma once
// A file written whole or not at all. The content goes to a temporary file
// beside the target; commit() flushes it, syncs it to disk, closes it, checks
// each of these steps and renames it over the target. Until then the target
// (an earlier file included) is untouched; a failure, or destroying the object
// without commit(), removes the temporary file.
//
//     AtomicFile f(path);
//     f.open();
//     f.device().write(...);     // or let a library write to f.tempPath()
//     f.commit();
#include <QFile>
#include <QString>

namespace ded::exporter {

class AtomicFile {
public:
    explicit AtomicFile(QString target);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    const QString &target() const { return m_target; }
    // Valid after open(); the file exists and is open for writing.
    const QString &tempPath() const { return m_tempPath; }
    QIODevice &device() { return m_file; }

    // Creates the temporary file. Throws ExportError when the target is a
    // directory or another non-regular file, or the folder is not writable.
    void open();
    // Closes the device and lets another writer (a library that only takes
    // a file name) write the temporary file by its path; commit() still
    // syncs it before the rename.
    void releaseToPathWriter();
    // Throws ExportError (temporary file removed, target untouched) when any
    // write, the sync, the close or the rename failed.
    void commit();
    // Removes the temporary file; the target stays as it was.
    void discard();

private:
    QString m_target;
    QString m_tempPath;
    QFile m_file;
    bool m_pending = false;

    [[noreturn]] void fail(const QString &cause);
};

// Removes the pending temporary file of an AtomicFile when the process is
// ended by SIGTERM, SIGINT or SIGHUP, then ends it as the signal would.
// For programs that write one file at a time (the command-line tool). A no-op
// where there are no POSIX signals.
void removeTempFileOnTermination();

} // namespace ded::exporter
