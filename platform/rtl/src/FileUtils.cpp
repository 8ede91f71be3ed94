#include "rtl/FileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace kx {
namespace {

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

mode_t toMode(QFileDevice::Permissions p)
{
    mode_t m = 0;
    if (p & QFileDevice::ReadOwner) m |= S_IRUSR;
    if (p & QFileDevice::WriteOwner) m |= S_IWUSR;
    if (p & QFileDevice::ExeOwner) m |= S_IXUSR;
    if (p & QFileDevice::ReadGroup) m |= S_IRGRP;
    if (p & QFileDevice::WriteGroup) m |= S_IWGRP;
    if (p & QFileDevice::ExeGroup) m |= S_IXGRP;
    if (p & QFileDevice::ReadOther) m |= S_IROTH;
    if (p & QFileDevice::WriteOther) m |= S_IWOTH;
    if (p & QFileDevice::ExeOther) m |= S_IXOTH;
    return m;
}

mode_t defaultNewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, QByteArrayView bytes, int* err)
{
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            *err = errno;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// What writeFileAtomically's temporary name adds to the target's name.
constexpr qsizetype kTemporaryNameDecoration = 1 + 7; // "." before, ".XXXXXX" after

} // namespace

qsizetype atomicFileNameLimit() { return qsizetype(NAME_MAX) - kTemporaryNameDecoration; }

bool fitsAtomicFileName(const QString& name) { return QFile::encodeName(name).size() <= atomicFileNameLimit(); }

bool writeFileAtomically(const QString& path, const QByteArray& bytes,
                         std::optional<QFileDevice::Permissions> permissions, QString* error)
{
    const QByteArrayView whole(bytes);
    return writeFileAtomically(path, std::span<const QByteArrayView>(&whole, 1), permissions, error);
}

bool writeFileAtomically(const QString& path, std::span<const QByteArrayView> pieces,
                         std::optional<QFileDevice::Permissions> permissions, QString* error)
{
    AtomicFileWriter file;
    if (!file.open(path, permissions, error)) return false;
    for (const QByteArrayView piece : pieces)
        if (!file.write(piece, error)) return false;
    return file.commit(error);
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

bool AtomicFileWriter::fail(const QString& why, QString* error)
{
    if (error) *error = QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path_), why);
    discard();
    return false;
}

bool AtomicFileWriter::open(const QString& path, std::optional<QFileDevice::Permissions> permissions, QString* error)
{
    discard();
    path_ = path;
    if (path.isEmpty()) return fail(QStringLiteral("no file name"), error);

    QString target = QFileInfo(path).absoluteFilePath();
    const QFileInfo targetInfo(target);
    if (targetInfo.isSymLink()) {
        const QString linked = targetInfo.symLinkTarget();
        if (!linked.isEmpty()) target = linked;
    }
    target_ = QFile::encodeName(target);

    struct stat st {};
    if (permissions) {
        mode_ = toMode(*permissions);
    } else if (::stat(target_.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode_ = st.st_mode & 07777;
    } else {
        mode_ = defaultNewFileMode();
    }

    const QFileInfo ti(target);
    folder_ = QFile::encodeName(ti.absolutePath());
    temporary_ = QFile::encodeName(ti.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + ti.fileName()
                                   + QStringLiteral(".XXXXXX"));
    // mkstemp creates the file with mode 0600, so the data is never
    // readable by others before the final mode is set.
    fd_ = ::mkstemp(temporary_.data());
    if (fd_ < 0) {
        const int err = errno;
        temporary_.clear();
        return fail(errnoText(err), error);
    }
    return true;
}

bool AtomicFileWriter::write(QByteArrayView bytes, QString* error)
{
    if (fd_ < 0) return fail(QStringLiteral("the file is not open"), error);
    int err = 0;
    return writeAll(fd_, bytes, &err) || fail(errnoText(err), error);
}

bool AtomicFileWriter::commit(QString* error)
{
    if (fd_ < 0) return fail(QStringLiteral("the file is not open"), error);
    int err = 0;
    bool ok = true;
    if (::fchmod(fd_, mode_) != 0) {
        err = errno;
        ok = false;
    }
    if (ok && ::fsync(fd_) != 0) {
        err = errno;
        ok = false;
    }
    if (::close(std::exchange(fd_, -1)) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok && ::rename(temporary_.constData(), target_.constData()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) return fail(errnoText(err), error);
    temporary_.clear();
    // Make the rename itself durable.
    const int dfd = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void AtomicFileWriter::discard()
{
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temporary_.isEmpty()) ::unlink(temporary_.constData());
    temporary_.clear();
}

QString AtomicFileWriter::temporaryPath() const { return QFile::decodeName(temporary_); }

QString programFolder()
{
    const QString folder =
        QCoreApplication::instance()
            ? QCoreApplication::applicationDirPath()
            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    return QDir::cleanPath(QDir(folder).absolutePath());
}

bool readFileBytes(const QString& path, QByteArray* out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read file \"%1\". %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    if (out) *out = data;
    return true;
}

} // namespace kx
