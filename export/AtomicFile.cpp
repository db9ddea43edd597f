#include "AtomicFile.h"

#include "ExportError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace ded::exporter {

namespace {

#ifndef Q_OS_WIN
// The named new file a termination signal removes (one at a time). Written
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

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// A short hidden name in `folder`: short, so that a target whose own name is
// near the system's limit still has room for it.
QString shortTempName(const QString &folder)
{
    const quint32 n = QRandomGenerator::global()->generate() & 0xFFFFFF;
    return folder + QStringLiteral("/.ded063-%1.tmp").arg(n, 6, 16, QLatin1Char('0'));
}

#ifndef Q_OS_WIN
// The permissions a file created now would get (0666 less the umask).
mode_t umaskMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(0666 & ~mask);
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mode_t(0666 & ~mask);
}
#endif

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
#ifdef Q_OS_WIN
        const int n = ::_write(fd, data, unsigned(std::min<qint64>(size, 1 << 30)));
#else
        const ssize_t n = ::write(fd, data, size_t(size));
#endif
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool syncFd(int fd)
{
#ifdef Q_OS_WIN
    return ::_commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

// Renames `from` over `to`, replacing an existing file in one step. False
// with errno set.
bool replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = EACCES;
    return false;
#else
    return ::rename(native(from).constData(), native(to).constData()) == 0;
#endif
}

// Makes the naming itself durable (best effort: not every file system can
// sync a folder).
void syncFolder(const QString &folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

} // namespace

QString fileErrorText(int e)
{
    switch (e) {
    case ENOSPC:
        return QStringLiteral("disco cheio");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("disco cheio (cota do usuário esgotada)");
#endif
    case EFBIG:
        return QStringLiteral("arquivo maior que o limite permitido");
    case EACCES:
    case EPERM:
        return QStringLiteral("permissão negada");
    case EROFS:
        return QStringLiteral("sistema de arquivos somente leitura");
    case ENAMETOOLONG:
        return QStringLiteral("nome de arquivo longo demais");
    case ENOENT:
        return QStringLiteral("arquivo ou pasta não encontrado");
    case ENOTDIR:
        return QStringLiteral("parte do caminho não é uma pasta");
    case EISDIR:
        return QStringLiteral("é uma pasta");
    case EIO:
        return QStringLiteral("erro de leitura ou gravação no disco");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("arquivos abertos demais");
    default:
        return QStringLiteral("erro %1 do sistema (%2)").arg(e).arg(QString::fromLocal8Bit(std::strerror(e)));
    }
}

// The new file as a write-only device. Writes are gathered in a buffer of its
// own and written to the descriptor in large blocks; the first failed write
// keeps its cause (errorString(), Portuguese) and every later write fails.
class AtomicFile::Device final : public QIODevice {
public:
    explicit Device(int fd) : m_fd(fd) { QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    bool failed() const { return m_failed; }
    bool flushBuffer()
    {
        if (m_failed)
            return false;
        if (m_buffer.isEmpty())
            return true;
        if (!writeAll(m_fd, m_buffer.constData(), m_buffer.size())) {
            failWith(errno);
            return false;
        }
        m_buffer.resize(0);
        return true;
    }
    // The descriptor is closed: later writes fail.
    void detach()
    {
        m_fd = -1;
        if (!m_failed) {
            m_failed = true;
            setErrorString(QStringLiteral("arquivo já fechado"));
        }
    }
    void failWith(int e)
    {
        m_failed = true;
        setErrorString(fileErrorText(e));
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        constexpr qint64 kBlock = 64 * 1024;
        if (m_failed)
            return -1;
        if (m_buffer.size() + size > kBlock && !flushBuffer())
            return -1;
        if (size >= kBlock) {
            if (!writeAll(m_fd, data, size)) {
                failWith(errno);
                return -1;
            }
            return size;
        }
        m_buffer.append(data, qsizetype(size));
        return size;
    }

private:
    int m_fd;
    QByteArray m_buffer;
    bool m_failed = false;
};

AtomicFile::AtomicFile(QString target) : m_target(std::move(target)) {}

AtomicFile::~AtomicFile()
{
    discard();
}

QIODevice &AtomicFile::device()
{
    if (!m_device)
        m_device = std::make_unique<Device>(-1); // not open(): every write fails
    return *m_device;
}

void AtomicFile::fail(const QString &cause)
{
    discard();
    throw ExportError(QStringLiteral("não foi possível gravar %1: %2").arg(m_target, cause));
}

void AtomicFile::closeFd()
{
    if (m_device)
        m_device->detach();
    if (m_fd >= 0) {
#ifdef Q_OS_WIN
        ::_close(m_fd);
#else
        ::close(m_fd);
#endif
        m_fd = -1;
    }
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

    // The new file's permissions: the target's, or the owner's alone while
    // written when there is no target yet (commit() then gives the umask's).
    int mode = 0600;
    struct stat st {};
    m_targetExisted = ::stat(native(m_target).constData(), &st) == 0;
    if (m_targetExisted) {
        // A file with no write permission at all has been made read-only:
        // it is not replaced (even where this process could write it).
        if ((st.st_mode & 0222) == 0)
            fail(QStringLiteral("arquivo somente leitura"));
#ifndef Q_OS_WIN
        if (::access(native(m_target).constData(), W_OK) != 0)
            fail(fileErrorText(errno));
#endif
        mode = int(st.st_mode & 0777);
    }

#if defined(O_TMPFILE)
    // An unnamed file in the target's folder, usable by path through /proc.
    const int unnamed = ::open(native(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        const QString procPath = QStringLiteral("/proc/self/fd/%1").arg(unnamed);
        if (::access(native(procPath).constData(), F_OK) == 0 && ::fchmod(unnamed, mode_t(mode)) == 0) {
            m_fd = unnamed;
            m_unnamed = true;
            m_tempPath = procPath;
            m_device = std::make_unique<Device>(m_fd);
            m_pending = true;
            return;
        }
        ::close(unnamed); // no /proc to name it by: a named file instead
    }
#endif

    int error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = shortTempName(folder);
        setPending(name);
#ifdef Q_OS_WIN
        const int fd = ::_wopen(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(name).utf16()),
                                _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
        const int fd = ::open(native(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
#endif
        if (fd >= 0) {
#ifndef Q_OS_WIN
            ::fchmod(fd, mode_t(mode));
#endif
            m_fd = fd;
            m_unnamed = false;
            m_namedPath = m_tempPath = name;
            m_device = std::make_unique<Device>(m_fd);
            m_pending = true;
            return;
        }
        error = errno;
        clearPending();
        if (error != EEXIST)
            break; // not a name clash: the folder refuses new files
    }
    fail(fileErrorText(error));
}

void AtomicFile::releaseToPathWriter()
{
    if (!m_pending || !m_device)
        return;
    if (!m_device->flushBuffer())
        fail(m_device->errorString());
}

QString AtomicFile::pathWriterFailure(const QString &writerMessage) const
{
    const int e = errno;
    if (e == ENOSPC || e == EFBIG || e == EIO
#ifdef EDQUOT
        || e == EDQUOT
#endif
    )
        return fileErrorText(e);
#ifndef Q_OS_WIN
    // The writer's own message may not say why: a file system with less
    // room left than a block of the writer's output is full.
    struct statvfs vfs {};
    if (::statvfs(native(QFileInfo(m_target).absolutePath()).constData(), &vfs) == 0) {
        const unsigned long long freeBytes =
            (::geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail) * (unsigned long long)vfs.f_frsize;
        if (freeBytes < 64 * 1024)
            return fileErrorText(ENOSPC);
    }
#endif
    return writerMessage;
}

void AtomicFile::commit()
{
    if (!m_pending || !m_device)
        fail(QStringLiteral("arquivo temporário não aberto"));
    if (!m_device->flushBuffer())
        fail(m_device->errorString());
#ifndef Q_OS_WIN
    if (!m_targetExisted && ::fchmod(m_fd, umaskMode()) != 0)
        fail(fileErrorText(errno));
#endif
    if (!syncFd(m_fd))
        fail(fileErrorText(errno));

#if defined(O_TMPFILE)
    if (m_unnamed) {
        const QByteArray proc = native(m_tempPath);
        // No target: the file gets its name in one step.
        if (!QFileInfo::exists(m_target) &&
            ::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, native(m_target).constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_pending = false;
            closeFd();
            syncFolder(QFileInfo(m_target).absolutePath());
            return;
        }
        // Else a short name first, renamed over the target.
        const QString folder = QFileInfo(m_target).absolutePath();
        int error = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = shortTempName(folder);
            setPending(name);
            if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, native(name).constData(), AT_SYMLINK_FOLLOW) == 0) {
                m_namedPath = name;
                error = 0;
                break;
            }
            error = errno;
            clearPending();
            if (error != EEXIST)
                break;
        }
        if (m_namedPath.isEmpty())
            fail(fileErrorText(error));
    }
#endif

    closeFd();
    if (!replaceFile(m_namedPath, m_target))
        fail(fileErrorText(errno));
    m_namedPath.clear();
    m_pending = false;
    clearPending();
    syncFolder(QFileInfo(m_target).absolutePath());
}

void AtomicFile::discard()
{
    closeFd();
    if (m_pending) {
        if (!m_namedPath.isEmpty())
            QFile::remove(m_namedPath);
        m_pending = false;
        clearPending();
    }
    m_namedPath.clear();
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
