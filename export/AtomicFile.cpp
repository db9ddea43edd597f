#include "AtomicFile.h"

#include "ExportError.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ded::exporter {

namespace {

#ifndef Q_OS_WIN
// The temporary file a termination signal removes (one at a time). Written
// only outside the handler; the handler reads it and calls unlink(), which is
// safe in a signal handler.
char g_pendingPath[4096];
volatile sig_atomic_t g_hasPending = 0;

void onTermination(int sig)
{
    if (g_hasPending)
        ::unlink(g_pendingPath);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
#endif

void setPending(const QString &path)
{
#ifndef Q_OS_WIN
    g_hasPending = 0;
    const QByteArray native = QFile::encodeName(path);
    if (native.size() < qsizetype(sizeof g_pendingPath)) {
        std::memcpy(g_pendingPath, native.constData(), size_t(native.size()) + 1);
        g_hasPending = 1;
    }
#else
    Q_UNUSED(path);
#endif
}

void clearPending()
{
#ifndef Q_OS_WIN
    g_hasPending = 0;
#endif
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Flushes the file's data to the disk. False with errno set on failure.
bool syncToDisk(QFile &file)
{
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// Renames `from` over `to`, replacing an existing file in one step.
bool replaceFile(const QString &from, const QString &to, QString *error)
{
#ifdef Q_OS_WIN
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    *error = QStringLiteral("erro %1 do sistema ao renomear").arg(GetLastError());
    return false;
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *error = systemError();
    return false;
#endif
}

// Makes the rename itself durable (best effort: not every file system can
// sync a folder).
void syncFolder(const QString &folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

} // namespace

AtomicFile::AtomicFile(QString target) : m_target(std::move(target)) {}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::fail(const QString &cause)
{
    discard();
    throw ExportError(QStringLiteral("não foi possível gravar %1: %2").arg(m_target, cause));
}

void AtomicFile::open()
{
    if (m_pending)
        return;
    const QFileInfo info(m_target);
    if (m_target.isEmpty() || info.fileName().isEmpty())
        fail(QStringLiteral("nome de arquivo vazio"));
    if (info.isDir())
        fail(QStringLiteral("é uma pasta"));
    if (info.exists() && !info.isFile())
        fail(QStringLiteral("não é um arquivo comum"));
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        fail(QStringLiteral("a pasta %1 não existe").arg(folder));

    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString suffix = QString::number(QRandomGenerator::global()->generate() % 0xFFFFFF, 16);
        m_tempPath = folder + QLatin1String("/.") + info.fileName() + QLatin1Char('.') + suffix
                     + QLatin1String(".tmp");
        setPending(m_tempPath);
        m_file.setFileName(m_tempPath);
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_pending = true;
            return;
        }
        clearPending();
        if (!QFileInfo::exists(m_tempPath))
            break;          // not a name clash: the folder refuses new files
    }
    const QString cause = m_file.errorString();
    m_tempPath.clear();
    fail(cause);
}

void AtomicFile::releaseToPathWriter()
{
    if (!m_file.isOpen())
        return;
    if (m_file.error() != QFileDevice::NoError)
        fail(m_file.errorString());
    m_file.close();
}

void AtomicFile::commit()
{
    if (!m_pending)
        fail(QStringLiteral("arquivo temporário não aberto"));
    if (!m_file.isOpen()) {
        // Written by path: reopen to sync what the other writer left.
        m_file.unsetError();
        if (!m_file.open(QIODevice::ReadWrite))
            fail(m_file.errorString());
    }
    if (m_file.error() != QFileDevice::NoError)
        fail(m_file.errorString());
    if (!m_file.flush())
        fail(m_file.errorString());
    if (!syncToDisk(m_file))
        fail(systemError());
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        fail(m_file.errorString());

    // A replaced file keeps its permissions (set only now: a writer that
    // reopens the file by its path must still be able to write it).
    // The "User" flags say what this process may do (root may write
    // anything), not the file's mode: copy the owner, group and other flags.
    if (QFileInfo::exists(m_target))
        QFile::setPermissions(m_tempPath, QFile::permissions(m_target)
                                              & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
    QString error;
    if (!replaceFile(m_tempPath, m_target, &error))
        fail(error);
    m_pending = false;
    clearPending();
    syncFolder(QFileInfo(m_target).absolutePath());
}

void AtomicFile::discard()
{
    if (m_file.isOpen())
        m_file.close();
    if (m_pending) {
        QFile::remove(m_tempPath);
        m_pending = false;
        clearPending();
    }
}

void removeTempFileOnTermination()
{
#ifndef Q_OS_WIN
    struct sigaction sa {};
    sa.sa_handler = onTermination;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
#endif
}

} // namespace ded::exporter
