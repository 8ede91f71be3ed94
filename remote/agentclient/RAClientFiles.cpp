// The agent client's file transfer: uploads to the agent host (single
// files, file sets, the archive form), copies, removal and cleaning there,
// queries of its file system; fetches into the local mirror below the
// system root (file sets, text stubs, frameworks with link files) and
// removal from that mirror.
//
// Paths on the agent are handled in their "\" form; local paths are POSIX
// paths.  Every local path that is built from a name the agent sent is
// checked before anything is written: it must stay below the system root
// (or the destination folder the caller named).
#include "remoteagentclient/RAClientBase.h"

#include "RAClientProxy.h"
#include "RAPathFilter.h"
#include "RAUtils.h"

#include "rtl/FileUtils.h"
#include "rtl/PathForms.h"
#include "rtl/Paths.h"
#include "rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace RAClientBase {

using RAClientProxy::TRAListedFile;
using RAClientProxy::TRemoveFileListenerCallBack;
using RAClientProxy::TPutFileListenerCallBack;

namespace {

const QString SFileNotFound = QStringLiteral("File does not exist: %1");
const QString SDirNotFound = QStringLiteral("Directory does not exist: %1");
const QString SInvalidFramework = QStringLiteral("Invalid framework");
const QString SOutsideLocalFolder = QStringLiteral("The agent named a file outside the local folder: %1");
const QString SDiskFull = QStringLiteral("Disk full");
const QString SStreamTooLong = QStringLiteral("The agent sent more than the %1 bytes it announced for \"%2\"");
const QString SStreamTooShort = QStringLiteral("The agent sent %1 of the %2 bytes it announced for \"%3\"");
const QString SFolderTooDeep =
    QStringLiteral("The agent's folders are nested deeper than %1 levels; the walk stopped at \"%2\"");
const QString SFrameworkTooDeep =
    QStringLiteral("The agent's frameworks are nested deeper than %1 levels; the walk stopped at \"%2\"");

// How deep a fetched folder tree, and frameworks inside frameworks, may
// nest: far deeper than any real tree, so that only an agent that lists
// without end (a loop of links, a hostile agent) meets the limit.
constexpr int MaxFolderDepth = 512;
constexpr int MaxFrameworkDepth = 32;

// Prefix that stands for the root of a local POSIX path in the mirror form.
const QString RootDrive = QStringLiteral("root__drive");

// Size of one read from the agent's stream when fetching.
constexpr qint64 CopyBufferSize = 16384;

// Attribute bit of a folder; listing masks with and without folders.
constexpr std::int32_t faDirectory = 0x10;
constexpr std::int32_t AllEntries = 0x1FF;
constexpr std::int32_t FilesOnly = 0x1EF;

// Transfer flag asking the agent for the archive form.
constexpr std::int32_t ArchiveFlag = 2;



// A path as the local file system takes it: drive-letter paths (data
// written on Windows) keep their form, others get "/" separators.
QString LocalForm(const QString& Path) { return kx::isDrivePath(Path) ? Path : kx::normalizeSeparators(Path); }

// The expanded form of a local path (a trailing separator is kept).
QString ExpandLocal(const QString& Path)
{
    if (Path.isEmpty() || kx::isDrivePath(Path)) return Path;
    return ExpandFileName(kx::normalizeSeparators(Path));
}


// The system root as the file system resolves it, with a trailing "/"
// (the form in which checked local paths come back).
QString CanonicalRoot(const QString& Root)
{
    const QString canonical = QFileInfo(Root).canonicalFilePath();
    return IncludeTrailingPathDelimiter(canonical.isEmpty() ? Root : canonical);
}

// Offset of local time from UTC at an instant, in seconds.  (localtime_r
// reads the time zone once; a walk over many files converts many times.)
long LocalOffset(time_t Epoch)
{
    struct tm t {};
    ::localtime_r(&Epoch, &t);
    return t.tm_gmtoff;
}

// A file time as a local date-time, with or without its milliseconds.
TDateTime EpochToLocal(const struct timespec& Time, bool KeepMilliseconds)
{
    const qint64 ms = (qint64(Time.tv_sec) + LocalOffset(Time.tv_sec)) * 1000
        + (KeepMilliseconds ? qint64(Time.tv_nsec / 1000000) : 0);
    return double(ms) / double(MSecsPerDay) + UnixDateDelta;
}

// A local date-time as a file time (to the millisecond).
struct timespec LocalToEpoch(TDateTime Date)
{
    if (Date < 1) {
        const qint64 ms = kx::toUnixMSecs(Date);
        return {time_t(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000)), long(((ms % 1000) + 1000) % 1000) * 1000000};
    }
    const qint64 local = std::llround((Date - UnixDateDelta) * double(MSecsPerDay));
    const qint64 localSec = local >= 0 ? local / 1000 : -((-local + 999) / 1000);
    const long ms = long(local - localSec * 1000);
    const long offset = LocalOffset(time_t(localSec));
    time_t epoch = time_t(localSec - offset);
    const long actual = LocalOffset(epoch);
    if (actual != offset) epoch = time_t(localSec - actual);
    return {epoch, ms * 1000000};
}

bool KeepsMilliseconds(const QString& Platform)
{
    return Platform == QLatin1String("Win32") || Platform == QLatin1String("Win64");
}

// Size and last-write time (local time) of a local file, links followed;
// for targets other than Win32/Win64 the milliseconds are dropped.  False
// when there is no such file.
bool LocalFileInfo(const QString& Path, const QString& Platform, TDateTime& LastWriteTime, std::int64_t& Size)
{
    struct stat st {};
    if (::stat(QFile::encodeName(Path).constData(), &st) != 0) return false;
    Size = st.st_size;
    LastWriteTime = EpochToLocal(st.st_mtim, KeepsMilliseconds(Platform));
    return true;
}

// Operation of the error numbers of an upload with these transfer flags.
TRAOperation OperationOfFlags(std::int32_t Flags)
{
    switch (Flags) {
    case 2: return raoPutFileArchive;
    case 5: return raoPutFileFlags5;
    case 3: return raoPutFileFlags3;
    default: return raoNone;
    }
}

// Same time to the millisecond (as the agent's time-stamp pair carries it).
bool SameTime(TDateTime A, TDateTime B)
{
    std::int32_t ad = 0, at = 0, bd = 0, bt = 0;
    RAUtils::TDateTimeToTSDateTime(A, ad, at);
    RAUtils::TDateTimeToTSDateTime(B, bd, bt);
    return ad == bd && at == bt;
}

// A DOS-style packed date (high word) and time (low word); 0 when it
// names no time.
TDateTime DosDateTimeToDateTime(std::int32_t Packed)
{
    const auto v = std::uint32_t(Packed);
    const Word date = Word(v >> 16);
    const Word time = Word(v & 0xFFFF);
    TDateTime d = 0, t = 0;
    if (!TryEncodeDate(Word((date >> 9) + 1980), Word((date >> 5) & 0x0F), Word(date & 0x1F), d)) return 0;
    if (!TryEncodeTime(Word(time >> 11), Word((time >> 5) & 0x3F), Word((time & 0x1F) * 2), 0, t)) return 0;
    return ComposeDateTime(d, t);
}

QJsonValue ListValue(const std::optional<QJsonArray>& List) { return List ? QJsonValue(*List) : QJsonValue(); }

// Brackets a batch of transfers on the virtual file system, if any.
class UpdateBracket {
public:
    explicit UpdateBracket(const IPtr<IVirtualFile>& FileSystem) : fs_(FileSystem)
    {
        if (fs_) fs_->BeginUpdate();
    }
    ~UpdateBracket()
    {
        if (fs_) {
            try {
                fs_->EndUpdate();
            } catch (...) {
            }
        }
    }
    UpdateBracket(const UpdateBracket&) = delete;
    UpdateBracket& operator=(const UpdateBracket&) = delete;

private:
    IPtr<IVirtualFile> fs_;
};

// True when the file system holding Folder has no free space left.
bool NoSpaceLeft(const QString& Folder)
{
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(Folder).constData(), &st) != 0) return false;
    return st.f_bavail == 0;
}

// The local file a fetch writes.  When the target exists, a new file
// beside it takes its place when the copy is kept, and goes otherwise; so
// a fetch that is stopped or fails never destroys an older copy.  When
// there is no target yet, the target itself is created (exclusively) and
// removed again when the copy is not kept.  A plain descriptor under a
// random-access device (the listener may read back what was written).
class FetchTarget : public QIODevice {
public:
    FetchTarget(const QString& Target, bool Exists) : target_(Target)
    {
        if (!Exists) {
            temp_ = Target;
            fd_ = ::open(QFile::encodeName(Target).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        }
        const QString folder = ExtractFilePath(Target);
        for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
            temp_ = folder + QStringLiteral(".~get%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
            fd_ = ::open(QFile::encodeName(temp_).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0)
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(Target, QString::fromLocal8Bit(std::strerror(errno))));
        QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
    ~FetchTarget() override
    {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(QFile::encodeName(temp_).constData());
    }
    FetchTarget(const FetchTarget&) = delete;
    FetchTarget& operator=(const FetchTarget&) = delete;

    bool isSequential() const override { return false; }
    bool seek(qint64 Pos) override
    {
        if (::lseek(fd_, Pos, SEEK_SET) < 0) return false;
        return QIODevice::seek(Pos);
    }
    qint64 size() const override
    {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 ? qint64(st.st_size) : 0;
    }

    void Commit(TDateTime Date)
    {
        const struct timespec times[2] = {{0, UTIME_OMIT}, LocalToEpoch(Date)};
        ::futimens(fd_, times);
        const int rc = ::close(fd_);
        fd_ = -1;
        if (rc != 0) throw EStreamError(QStringLiteral("Cannot write file \"%1\". %2").arg(target_, QString::fromLocal8Bit(std::strerror(errno))));
        if (temp_ != target_
            && ::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) != 0)
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                    .arg(target_, QString::fromLocal8Bit(std::strerror(errno))));
        committed_ = true;
    }

protected:
    qint64 readData(char* Data, qint64 MaxSize) override
    {
        const ssize_t n = ::read(fd_, Data, size_t(MaxSize));
        return n < 0 ? -1 : qint64(n);
    }
    qint64 writeData(const char* Data, qint64 Size) override
    {
        const ssize_t n = ::write(fd_, Data, size_t(Size));
        if (n < 0) setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
        return n < 0 ? -1 : qint64(n);
    }

private:
    QString target_;
    QString temp_;
    int fd_ = -1;
    bool committed_ = false;
};

// Writes all of Data to Device; raises with the write error's text (or
// the disk-full message when the file system is full).
void WriteAll(QIODevice* Device, const char* Data, qint64 Size, const QString& Target)
{
    while (Size > 0) {
        const qint64 n = Device->write(Data, Size);
        if (n <= 0) {
            if (NoSpaceLeft(ExtractFilePath(Target))) throw EStreamError(SDiskFull);
            throw EStreamError(QStringLiteral("Cannot write file \"%1\". %2").arg(Target, Device->errorString()));
        }
        Data += n;
        Size -= n;
    }
}

// Reads the next piece of a fetched file: at most what is left of the
// announced Size (none when it is negative), so nothing beyond it is
// buffered or written.  Once all of it has come, the stream must end:
// more data cancel the stream and fail the file, and so does an end
// before the announced size.  0 at the end.
qint64 ReadAnnounced(QIODevice* Source, char* Buffer, qint64 Max, std::int64_t Copied, std::int64_t Size,
                     const QString& Path)
{
    const qint64 want = Size >= 0 ? std::min<qint64>(Max, Size - Copied) : Max;
    if (want > 0) {
        const qint64 n = Source->read(Buffer, want);
        if (n < 0)
            throw EStreamError(QStringLiteral("Cannot read the data of \"%1\". %2").arg(Path, Source->errorString()));
        if (n == 0 && Size >= 0) throw EStreamError(SStreamTooShort.arg(Copied).arg(Size).arg(Path));
        return n;
    }
    char probe = 0;
    if (Source->read(&probe, 1) > 0) {
        if (auto* inbound = dynamic_cast<rezaveza::TRUDInboundStream*>(Source)) inbound->cancel();
        throw EStreamError(SStreamTooLong.arg(Size).arg(Path));
    }
    return 0;
}

} // namespace

// ---- the writer of small fetched files -----------------------------------------------------

// Puts small fetched files (received whole) on disk, in order, while the
// client asks for the next one.  A job that fails records the first error;
// the walk learns of it when it waits for the writer.
class TRAClient::TFetchWriter {
public:
    struct Job {
        QString target;
        QByteArray data;
        TDateTime date = 0;
        bool exists = false;
    };

    TFetchWriter() : thread_([this] { Run(); }) {}
    ~TFetchWriter()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void Submit(Job job)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return queue_.size() < MaxQueued; });
        pending_.insert(job.target);
        queue_.push_back(std::move(job));
        // The writer is woken for a batch, not for every file.
        if (queue_.size() >= WakeBatch) changed_.notify_all();
    }

    bool IsPending(const QString& Target)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return pending_.contains(Target);
    }

    // Waits until every job is done; the first failure since the last
    // wait, or an empty text.
    QString Wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.notify_all();
        changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
        QString error;
        error.swap(error_);
        return error;
    }

private:
    static constexpr std::size_t MaxQueued = 256;
    static constexpr std::size_t WakeBatch = 32;

    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return; // stopped
            Job job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            QString failure;
            try {
                FetchTarget file(job.target, job.exists);
                WriteAll(&file, job.data.constData(), job.data.size(), job.target);
                file.Commit(job.date);
            } catch (const Exception& E) {
                failure = E.Message();
            } catch (const std::exception& E) {
                // Anything else (memory, the standard library) fails the job,
                // never the thread.
                failure = QStringLiteral("Cannot write file \"%1\". %2").arg(job.target, QString::fromLocal8Bit(E.what()));
            } catch (...) {
                failure = QStringLiteral("Cannot write file \"%1\".").arg(job.target);
            }
            lock.lock();
            busy_ = false;
            pending_.remove(job.target);
            if (!failure.isEmpty() && error_.isEmpty()) error_ = failure;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    QSet<QString> pending_;
    QString error_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_; // last: starts once the rest is ready
};

void TRAClient::TFetchWriterDeleter::operator()(TFetchWriter* Writer) const { delete Writer; }

TRAClient::TFetchWriter& TRAClient::FetchWriter()
{
    if (!FFetchWriter) FFetchWriter.reset(new TFetchWriter());
    return *FFetchWriter;
}

bool TRAClient::FinishFetches(bool Result)
{
    if (FStatFolderFd >= 0) ::close(FStatFolderFd);
    FStatFolderFd = -1;
    FStatFolder.clear();
    if (!FFetchWriter) return Result;
    const QString error = FFetchWriter->Wait();
    if (error.isEmpty()) return Result;
    SetError(RAErrException, error);
    return false;
}

// ---- path forms ----------------------------------------------------------------------

QString TRAClient::FixupDestinationDir(const QString& Path, bool LocalPath)
{
    const QString p = kx::toWindowsPath(Path);
    if (kx::isDrivePath(p)) return p.at(0).toLower() + QStringLiteral("__drive\\") + p.mid(3);
    if (LocalPath && p.startsWith(QLatin1Char('\\'))) return RootDrive + p;
    return p;
}

QString TRAClient::GetDestinationDir(const QString& Path)
{
    QString dir = FixupDestinationDir(ExtractFilePath(ExpandLocal(Path)), true);
    if (!dir.endsWith(QLatin1Char('\\'))) dir += QLatin1Char('\\');
    return dir;
}

QString TRAClient::FixupPathNameAndDrive(const QString& Path)
{
    const QString p = kx::toWindowsPath(Path);
    if (!p.startsWith(QStringLiteral(".\\"))) return p;
    const QString rest = p.mid(2);
    // ".\X:\..." (longer than 5 characters) and ".\" followed by a local
    // POSIX absolute path name an uploaded copy at its mirror place.
    if ((p.size() > 5 && p.at(3) == QLatin1Char(':') && kx::isDrivePath(rest)) || rest.startsWith(QLatin1Char('\\')))
        return QStringLiteral(".\\") + FixupDestinationDir(rest, true);
    return p;
}

QString TRAClient::FixupDirectoryName(const QString& Path)
{
    QString p = kx::toWindowsPath(Path);
    if (!p.endsWith(QLatin1Char('\\'))) p += QLatin1Char('\\');
    return p;
}

QString TRAClient::FixupTbdExtension(const QString& Path, bool DropExtension)
{
    if (ExtractFileExt(Path).compare(QLatin1String(".tbd"), Qt::CaseInsensitive) != 0) return Path;
    return ChangeFileExt(Path, DropExtension ? QString() : QStringLiteral(".dylib"));
}

bool TRAClient::LocalFileInfoAt(const QString& Target, TDateTime& LastWriteTime, std::int64_t& Size)
{
    const qsizetype cut = Target.lastIndexOf(QLatin1Char('/'));
    if (cut < 0) return LocalFileInfo(Target, FPlatform, LastWriteTime, Size);
    const QString folder = Target.left(cut + 1);
    if (folder != FStatFolder) {
        if (FStatFolderFd >= 0) ::close(FStatFolderFd);
        FStatFolder = folder;
        FStatFolderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (FStatFolderFd < 0) return LocalFileInfo(Target, FPlatform, LastWriteTime, Size);
    struct stat st {};
    if (::fstatat(FStatFolderFd, QFile::encodeName(Target.mid(cut + 1)).constData(), &st, 0) != 0) return false;
    Size = st.st_size;
    LastWriteTime = EpochToLocal(st.st_mtim, KeepsMilliseconds(FPlatform));
    return true;
}

void TRAClient::StartWalk()
{
    FMirrorRootOf.clear();
    FMirrorKey.clear();
    FLastMadeFolder.clear();
    FFreshFolder.clear();
    FFreshNames.clear();
    if (FStatFolderFd >= 0) ::close(FStatFolderFd);
    FStatFolderFd = -1;
    FStatFolder.clear();
}

QString TRAClient::MirrorRoot()
{
    const QString root = LocalForm(GetSysRoot());
    if (root != FMirrorRootOf) {
        FMirrorRootOf = root;
        FMirrorRoot = CanonicalRoot(root);
    }
    return FMirrorRoot;
}

QString TRAClient::FormFileName(const QString& Path)
{
    QString rest = kx::toWindowsPath(Path);
    if (!FSDKPath.isEmpty() && rest.startsWith(FSDKPath, Qt::CaseInsensitive))
        rest.remove(0, FSDKPath.size());
    else if (!FSDKPathEx.isEmpty() && rest.startsWith(FSDKPathEx, Qt::CaseInsensitive))
        rest.remove(0, FSDKPathEx.size());
    const QString root = LocalForm(GetSysRoot());
    if (root.isEmpty() || IsRelativePath(root)) return QString();
    while (rest.startsWith(QLatin1Char('\\'))) rest.remove(0, 1);
    // The folder is checked once for all the files of a walk that lie in
    // it; each name must be one plain component.
    const qsizetype cut = rest.lastIndexOf(QLatin1Char('\\'));
    const QString folderPart = cut < 0 ? QString() : rest.left(cut);
    const QString name = rest.mid(cut + 1);
    const QString key = root + QLatin1Char('|') + folderPart;
    if (folderPart.endsWith(QLatin1Char('\\'))) return QString(); // an empty component
    if (key != FMirrorKey) {
        QString folder;
        if (folderPart.isEmpty())
            folder = MirrorRoot();
        else if (!kx::safeRelativePath(root, folderPart, &folder))
            return QString();
        FMirrorKey = key;
        FMirrorFolder = IncludeTrailingPathDelimiter(folder);
    }
    if (name.isEmpty()) return FMirrorFolder;
    if (!kx::isSafeFileName(name)) return QString();
    return FMirrorFolder + name;
}

QString TRAClient::FixupRelativePathIfNeeded(const QString& Path)
{
    if (Path.isEmpty() || kx::isDrivePath(Path)) return Path;
    if (Path.startsWith(QLatin1Char('/'))) return ExpandFileName(kx::normalizeSeparators(Path));
    // Relative, or rooted in the Windows form without a drive: below the
    // system root.
    QString rel = kx::normalizeSeparators(Path);
    while (rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
    return ExpandFileName(IncludeTrailingPathDelimiter(LocalForm(GetSysRoot())) + rel);
}

bool TRAClient::HasFileFilter(const QString& Path, QString& Dir, bool& IncludeSubDir,
                              std::optional<QJsonArray>& FilterList)
{
    return RAClientBase::HasFileFilter(Path, Dir, IncludeSubDir, FilterList);
}

bool TRAClient::HasFrameworkFilter(const QString& Path, QString& Dir, QString& Name, bool& AllFiles)
{
    return RAClientBase::HasFrameworkFilter(Path, Dir, Name, AllFiles);
}

QString TRAClient::ExtendedPath(const QString& Path)
{
    if (Path != FLastPath || FLastPath.isEmpty()) {
        FLastPath = Path;
        FLastExtendedPath = RAUtils::FormExtendedPath(Path);
    }
    return FLastExtendedPath;
}

bool TRAClient::RefuseOutsidePath(const QString& Path)
{
    SetError(RAErrException, SOutsideLocalFolder.arg(Path));
    return false;
}

// ---- local file information --------------------------------------------------------------

bool TRAClient::GetFileInfo(const QString& Path, TDateTime& LastWriteTime, std::int64_t& Size)
{
    TCallScope scope(this);
    LastWriteTime = 0;
    Size = 0;
    try {
        if (FVirtualFile) {
            std::int32_t time = 0;
            std::int32_t size = 0;
            FVirtualFile->FileInfo(Path, time, size);
            LastWriteTime = DosDateTimeToDateTime(time);
            Size = size;
            return true;
        }
        return LocalFileInfo(ExtendedPath(LocalForm(Path)), FPlatform, LastWriteTime, Size);
    } catch (const Exception&) {
        return false;
    }
}

// ---- uploads -------------------------------------------------------------------------------

bool TRAClient::PutFile(const QString& DestDir, const QString& Path, std::int32_t Flags, const QString& DestName,
                        const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    if (!FConnected || !FClientProxy) return false;
    try {
        const QString path = ExpandLocal(Path);
        QString destDir = kx::toWindowsPath(DestDir);
        QString dir;
        bool includeSubDir = false;
        std::optional<QJsonArray> filterList;
        if (HasFileFilter(path, dir, includeSubDir, filterList)) {
            UpdateBracket update(FVirtualFile);
            IPtr<IFileIteration> adapter(new TFileIterationAdapter(Flags));
            return DoPutFiles(destDir, LocalForm(dir), includeSubDir, adapter, Listener, filterList);
        }
        const QFileInfo source(ExtendedPath(LocalForm(path)));
        if (source.exists() && !source.isDir()) {
            if (!destDir.isEmpty() && !destDir.endsWith(QLatin1Char('\\'))) destDir += QLatin1Char('\\');
            UpdateBracket update(FVirtualFile);
            const QString name = DestName.isEmpty() ? ExtractFileName(path) : DestName;
            TDateTime date = 0;
            std::int64_t size = 0;
            GetFileInfo(path, date, size);
            return DoPutFile(destDir, path, name, date, size, Flags, Listener);
        }
        SetError(RAErrFileNotFound, SFileNotFound.arg(path));
        return false;
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

bool TRAClient::PutFile(const QString& Path, std::int32_t Flags, const QString& DestName,
                        const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    return PutFile(QString(), Path, Flags, DestName, Listener);
}

bool TRAClient::DoPutFile(const QString& DestDir, const QString& Path, const QString& Name, TDateTime Date,
                          std::int64_t Size, std::int32_t Flags, const IPtr<IFileListener>& Listener)
{
    const TRAOperation operation = OperationOfFlags(Flags);
    try {
        const QString display = Name;
        QString remoteDir;
        QString remoteName;
        if (!DestDir.isEmpty()) {
            remoteName = DestDir + Name;
        } else {
            remoteDir = GetDestinationDir(Path);
            remoteName = Name;
        }
        const QString probe = (Flags & ArchiveFlag) ? FormArchiveFileName(remoteName, Size) : remoteName;

        std::int32_t remoteDate = 0;
        std::int32_t remoteTime = 0;
        std::int64_t remoteSize = 0;
        if (FClientProxy->FileExistsEx(remoteDir, probe, remoteDate, remoteTime, remoteSize, Flags)) {
            std::int32_t localDate = 0;
            std::int32_t localTime = 0;
            RAUtils::TDateTimeToTSDateTime(Date, localDate, localTime);
            if (remoteDate == localDate && remoteTime == localTime && remoteSize == Size) return true;
            if (Listener
                && !Listener->Overwrite(display, RAUtils::TSDateTimeToTDateTime(remoteDate, remoteTime), remoteSize,
                                        Date, Size))
                return true;
        }

        std::unique_ptr<QIODevice> stream;
        if (FVirtualFile) {
            stream = std::make_unique<TVirtualFileStream>(FVirtualFile, Path, 0);
        } else {
            auto file = std::make_unique<QFile>(ExtendedPath(LocalForm(Path)));
            if (!file->open(QIODevice::ReadOnly))
                throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(Path, file->errorString()));
            stream = std::move(file);
        }
        const std::int64_t size = stream->size();
        std::int32_t tsDate = 0;
        std::int32_t tsTime = 0;
        RAUtils::TDateTimeToTSDateTime(Date, tsDate, tsTime);
        bool ok = false;
        if (Listener) {
            auto* callback = new TPutFileListenerCallBack(Listener, FHostName, size, display,
                                                          DestDir.isEmpty() ? remoteDir : DestDir);
            ok = FClientProxy->PutFileEx(remoteDir, remoteName, tsDate, tsTime, size, stream.get(), Flags, callback);
        } else {
            ok = FClientProxy->PutFile(remoteDir, remoteName, tsDate, tsTime, size, stream.get(), Flags);
        }
        if (!ok) FetchAgentError(operation);
        return ok;
    } catch (const Exception& E) {
        SetException(E, RAExceptionErrorNumber(operation));
        return false;
    }
}

bool TRAClient::PutFiles(const QString& DestDir, const QString& SrcDir, bool IncludeSubDir,
                         const IPtr<IFileIteration>& Filter, const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    if (!FConnected || !FClientProxy) return false;
    UpdateBracket update(FVirtualFile);
    return DoPutFiles(kx::toWindowsPath(DestDir), SrcDir, IncludeSubDir, Filter, Listener, std::nullopt);
}

bool TRAClient::PutFiles(const QString& SrcDir, bool IncludeSubDir, const IPtr<IFileIteration>& Filter,
                         const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    return PutFiles(QString(), SrcDir, IncludeSubDir, Filter, Listener);
}

bool TRAClient::DoPutFiles(const QString& DestDir, const QString& SrcDir, bool IncludeSubDir,
                           const IPtr<IFileIteration>& Filter, const IPtr<IFileListener>& Listener,
                           const std::optional<QJsonArray>& FilterList)
{
    try {
        if (!QFileInfo(ExtendedPath(LocalForm(SrcDir))).isDir()) {
            SetError(RAErrDirNotFound, SDirNotFound.arg(SrcDir));
            return false;
        }
        QString destDir = DestDir;
        if (!destDir.isEmpty() && !destDir.endsWith(QLatin1Char('\\'))) destDir += QLatin1Char('\\');
        const QString srcDir = IncludeTrailingPathDelimiter(ExpandLocal(SrcDir));

        const TStringList list = RAUtils::ListFiles(ExtendedPath(srcDir), IncludeSubDir,
                                                    FilterList ? &*FilterList : nullptr, FFileMarker,
                                                    FDirectoryMarker.get());
        for (int i = 0; i < list.Count(); ++i) {
            const QString name = list[i];
            const bool isDir = list.Objects(i) == FDirectoryMarker.get();
            std::int32_t flags = 0;
            const std::uint8_t answer = Filter ? Filter->Accept(srcDir, name, isDir, flags) : 1;
            if (answer == 3) break;
            if (answer != 1) continue;
            if (isDir) {
                if (!DoPutFiles(destDir.isEmpty() ? QString() : destDir + name, srcDir + name, IncludeSubDir, Filter,
                                Listener, FilterList))
                    return false;
            } else {
                TDateTime date = 0;
                std::int64_t size = 0;
                GetFileInfo(srcDir + name, date, size);
                if (!DoPutFile(destDir, srcDir + name, name, date, size, flags, Listener)) return false;
            }
        }
        return true;
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

bool TRAClient::PutRemoteFile(const QString& DestDir, const QString& Path, const QString& DestName,
                              const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    if (!FConnected || !FClientProxy) return false;
    try {
        std::int32_t srcDate = 0;
        std::int32_t srcTime = 0;
        std::int64_t srcSize = 0;
        if (!FClientProxy->FileExistsEx(QString(), Path, srcDate, srcTime, srcSize, 0)) {
            SetError(RAErrFileNotFound, SFileNotFound.arg(Path));
            return false;
        }
        QString destName = DestName;
        if (destName.isEmpty()) destName = ExtractFileName(kx::toWindowsPath(Path));
        const QString display = destName;
        const QString destDir; // the agent takes the whole destination in the name
        if (!DestDir.isEmpty()) destName = FixupDirectoryName(DestDir) + destName;

        std::int32_t dstDate = 0;
        std::int32_t dstTime = 0;
        std::int64_t dstSize = 0;
        if (FClientProxy->FileExistsEx(destDir, destName, dstDate, dstTime, dstSize, 0)) {
            if (dstDate == srcDate && dstTime == srcTime && dstSize == srcSize) return true;
            if (Listener
                && !Listener->Overwrite(destName, RAUtils::TSDateTimeToTDateTime(dstDate, dstTime), dstSize,
                                        RAUtils::TSDateTimeToTDateTime(srcDate, srcTime), srcSize))
                return true;
        }
        bool ok = false;
        if (Listener) {
            auto* callback = new TPutFileListenerCallBack(Listener, FHostName, srcSize, display, destDir);
            ok = FClientProxy->PutRemoteFileEx(destDir, destName, srcDate, srcTime, srcSize, Path, callback);
        } else {
            ok = FClientProxy->PutRemoteFile(destDir, destName, srcDate, srcTime, srcSize, Path);
        }
        if (!ok) FetchAgentError();
        return ok;
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

bool TRAClient::PutRemoteFile(const QString& Path, const QString& DestName, const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    return PutRemoteFile(QString(), Path, DestName, Listener);
}

// ---- removal and cleaning on the agent ---------------------------------------------------

bool TRAClient::RemoveRemoteFile(const QString& Path, const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    if (!FConnected || !FClientProxy) return false;
    try {
        const QString path = FixupPathNameAndDrive(Path);
        QString dir;
        bool includeSubDir = false;
        std::optional<QJsonArray> filterList;
        bool ok = false;
        if (HasFileFilter(path, dir, includeSubDir, filterList)) {
            if (Listener)
                ok = FClientProxy->RemoveFilesEx(dir, includeSubDir, ListValue(filterList),
                                                 new TRemoveFileListenerCallBack(Listener, nullptr));
            else
                ok = FClientProxy->RemoveFiles(dir, includeSubDir, ListValue(filterList));
        } else if (Listener) {
            ok = FClientProxy->RemoveFileEx(path, new TRemoveFileListenerCallBack(Listener, nullptr));
        } else {
            ok = FClientProxy->RemoveFile(path);
        }
        if (!ok) FetchAgentError();
        return ok;
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

bool TRAClient::RemoveRemoteFiles(const QString& Dir, bool IncludeSubDir, const IPtr<IFileIteration>& Filter,
                                  const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    if (!FConnected || !FClientProxy) return false;
    try {
        const QString dir = FixupPathNameAndDrive(Dir);
        bool ok = false;
        if (Filter || Listener)
            ok = FClientProxy->RemoveFilesEx(dir, IncludeSubDir, QJsonValue(),
                                             new TRemoveFileListenerCallBack(Listener, Filter));
        else
            ok = FClientProxy->RemoveFiles(dir, IncludeSubDir, QJsonValue());
        if (!ok) FetchAgentError();
        return ok;
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

bool TRAClient::CleanRemoteDir(const QString& Dir, const QString& InclusionFile, const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    if (!FConnected || !FClientProxy) return false;
    try {
        const QString dir = FixupPathNameAndDrive(Dir);
        const QString inclusionFile = ExpandLocal(InclusionFile);
        QFile file(ExtendedPath(LocalForm(inclusionFile)));
        if (inclusionFile.isEmpty() || !file.exists()) {
            SetError(RAErrFileNotFound, SFileNotFound.arg(inclusionFile));
            return false;
        }
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(inclusionFile, file.errorString()));
        const bool ok = Listener
            ? FClientProxy->CleanDirEx(dir, &file, new TRemoveFileListenerCallBack(Listener, nullptr))
            : FClientProxy->CleanDir(dir, &file);
        if (!ok) FetchAgentError();
        return ok;
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

// ---- queries of the agent's file system ----------------------------------------------------

TRAFileInfoArray TRAClient::ListFiles(const QString& Path, std::int32_t Attr, bool IncludesTimeStamp)
{
    if (!FConnected || !FClientProxy) return {};
    try {
        return RAClientProxy::ReadFileList(FClientProxy->ListFiles(Path, Attr, IncludesTimeStamp), IncludesTimeStamp);
    } catch (const Exception& E) {
        SetException(E);
        return {};
    }
}

bool TRAClient::FileExists(const QString& Path, TDateTime& LastWriteTime, std::int64_t& Size)
{
    TCallScope scope(this);
    LastWriteTime = 0;
    Size = 0;
    if (!FConnected || !FClientProxy) return false;
    try {
        std::int32_t tsDate = 0;
        std::int32_t tsTime = 0;
        std::int64_t size = 0;
        if (!FClientProxy->FileExistsEx(QString(), Path, tsDate, tsTime, size, 0)) return false;
        LastWriteTime = RAUtils::TSDateTimeToTDateTime(tsDate, tsTime);
        Size = size;
        return true;
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

bool TRAClient::DirExists(const QString& Directory)
{
    if (!FConnected || !FClientProxy) return false;
    try {
        return FClientProxy->DirExists(Directory);
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

bool TRAClient::ExpandPath(const QString& Path, QString& NewPath)
{
    NewPath.clear();
    if (!FConnected || !FClientProxy) return false;
    try {
        const bool ok = FClientProxy->ExpandPath(Path, NewPath);
        if (!ok) FetchAgentError();
        return ok;
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

bool TRAClient::ExpandAllPaths(const QString& Paths, QString& NewPaths)
{
    NewPaths.clear();
    if (!FConnected || !FClientProxy) return false;
    try {
        return FClientProxy->ExpandAllPaths(Paths, NewPaths);
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

bool TRAClient::CreateSymLink(const QString& Path, const QString& LinkPath)
{
    if (!FConnected || !FClientProxy) return false;
    try {
        const bool ok = FClientProxy->CreateSymLink(Path, LinkPath);
        if (!ok) FetchAgentError();
        return ok;
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

// ---- fetches -------------------------------------------------------------------------------

namespace {

// Asks the agent to release what the transfers held, at the end of a
// top-level fetch, also after failures.
class ClearResourcesAtEnd {
public:
    explicit ClearResourcesAtEnd(RAClientProxy::TServerMethodsClient* Proxy) : proxy_(Proxy) {}
    ~ClearResourcesAtEnd()
    {
        try {
            if (proxy_) proxy_->ClearResources();
        } catch (...) {
        }
    }
    ClearResourcesAtEnd(const ClearResourcesAtEnd&) = delete;
    ClearResourcesAtEnd& operator=(const ClearResourcesAtEnd&) = delete;

private:
    RAClientProxy::TServerMethodsClient* proxy_;
};

} // namespace

bool TRAClient::GetFile(const QString& DestDir, const QString& Path, const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    if (!FConnected || !FClientProxy) return false;
    StartWalk();
    ClearResourcesAtEnd clear(FClientProxy.get());
    bool ok = false;
    try {
        QString dir;
        bool includeSubDir = false;
        std::optional<QJsonArray> filterList;
        if (HasFileFilter(Path, dir, includeSubDir, filterList)) {
            UpdateBracket update(FVirtualFile);
            ok = DoGetFiles(DestDir, dir, includeSubDir, nullptr, Listener, filterList);
        } else {
            ok = FetchOneFile(DestDir, Path, Listener);
        }
    } catch (const Exception& E) {
        SetException(E);
        ok = false;
    }
    return FinishFetches(ok);
}

bool TRAClient::GetFile(const QString& Path, const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    return GetFile(QString(), Path, Listener);
}

bool TRAClient::FetchOneFile(const QString& DestDir, QString Path, const IPtr<IFileListener>& Listener)
{
    std::int32_t tsDate = 0;
    std::int32_t tsTime = 0;
    std::int64_t size = 0;
    std::int32_t attr = 0;
    bool needTranslation = false;
    const QString asked = Path;
    if (FClientProxy->FileExists(Path, tsDate, tsTime, size, attr, needTranslation)) {
        UpdateBracket update(FVirtualFile);
        return DoGetFile(DestDir, kx::toWindowsPath(Path), RAUtils::TSDateTimeToTDateTime(tsDate, tsTime), size,
                         needTranslation, Listener, false);
    }
    SetError(RAErrFileNotFound, SFileNotFound.arg(asked));
    return Listener && Listener->ContinueOnError(ExtractFileName(asked), FLastError);
}

bool TRAClient::GetFiles(const QString& DestDir, const QString& SrcDir, bool IncludeSubDir, const QString& FileMask,
                         const IPtr<IFileIteration>& Filter, const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    if (!FConnected || !FClientProxy) return false;
    StartWalk();
    ClearResourcesAtEnd clear(FClientProxy.get());
    bool ok = false;
    try {
        if (IncludeSubDir || FileMask.isEmpty() || FileMask.contains(QLatin1Char('*'))) {
            UpdateBracket update(FVirtualFile);
            std::optional<QJsonArray> filterList;
            if (!(FileMask.isEmpty() || FileMask == QLatin1String("*") || FileMask == QLatin1String("*.*")))
                filterList = QJsonArray{FileMask};
            ok = DoGetFiles(DestDir, kx::toWindowsPath(SrcDir), IncludeSubDir, Filter, Listener, filterList);
        } else {
            ok = FetchOneFile(DestDir, FixupDirectoryName(SrcDir) + FileMask, Listener);
        }
    } catch (const Exception& E) {
        SetException(E);
        ok = false;
    }
    return FinishFetches(ok);
}

bool TRAClient::GetFiles(const QString& SrcDir, bool IncludeSubDir, const QString& FileMask,
                         const IPtr<IFileIteration>& Filter, const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    return GetFiles(QString(), SrcDir, IncludeSubDir, FileMask, Filter, Listener);
}

bool TRAClient::DoGetFiles(const QString& DestDir, const QString& SrcDir, bool IncludeSubDir,
                           const IPtr<IFileIteration>& Filter, const IPtr<IFileListener>& Listener,
                           const std::optional<QJsonArray>& FilterList)
{
    // The walk keeps its folders in a list of its own (depth first, each
    // folder's entries in the agent's order), so that no listing, however
    // deep, can exhaust the stack; a tree deeper than MaxFolderDepth fails.
    struct TLevel {
        QString DestDir;
        QString SrcDir;
        QString RemoteDir;
        QList<TRAListedFile> Entries;
        qsizetype Next = 0;
    };
    try {
        QString destDir = DestDir;
        QString srcDir = SrcDir;
        bool flatten = false;
        if (!destDir.isEmpty()) {
            if (!destDir.endsWith(QLatin1Char('/')) && !destDir.endsWith(QLatin1Char('\\'))) destDir += QLatin1Char('/');
            const qsizetype at = srcDir.indexOf(QLatin1String("%CLANGVERSION%"));
            if (at >= 0) {
                srcDir.truncate(at);
                flatten = true;
            }
        }
        std::vector<TLevel> levels;
        // Lists one folder onto the work list; false when the agent gave no list.
        auto enter = [&](const QString& Dest, const QString& Src) {
            if (int(levels.size()) >= MaxFolderDepth)
                throw Exception(SFolderTooDeep.arg(MaxFolderDepth).arg(Src));
            const QJsonValue list =
                FClientProxy->ListFilesEx(Src, IncludeSubDir ? AllEntries : FilesOnly, ListValue(FilterList));
            if (!list.isArray()) {
                FetchAgentError();
                return false;
            }
            TLevel level;
            level.DestDir = Dest;
            const QString resolved = RAClientProxy::ReadFileListEx(list, level.Entries);
            level.SrcDir = list.toArray().isEmpty() ? Src : resolved;
            level.RemoteDir = FixupDirectoryName(level.SrcDir);
            levels.push_back(std::move(level));
            return true;
        };
        if (!enter(destDir, srcDir)) return false;
        while (!levels.empty()) {
            TLevel& level = levels.back();
            if (level.Next >= level.Entries.size()) {
                levels.pop_back();
                continue;
            }
            const TRAListedFile entry = level.Entries[level.Next++];
            const bool isDir = (entry.Attr & faDirectory) != 0;
            std::int32_t flags = 0;
            const std::uint8_t answer = Filter ? Filter->Accept(level.SrcDir, entry.Name, isDir, flags) : 1;
            StopIfReleased();
            if (answer == 3) {
                // Stops this folder's walk; the folder above goes on.
                levels.pop_back();
                continue;
            }
            if (answer != 1) continue;
            // A name of the listing becomes a local name: one plain component.
            if (!kx::isSafeFileName(entry.Name)) {
                RefuseOutsidePath(level.RemoteDir + entry.Name);
                if (Listener && Listener->ContinueOnError(entry.Name, FLastError)) continue;
                return false;
            }
            const QString remotePath = level.RemoteDir + entry.Name;
            if (isDir) {
                // The versioned folder's own subfolders are left out of the
                // local path (the first level only).
                const bool flat = flatten && levels.size() == 1;
                const QString subDest = level.DestDir.isEmpty() || flat ? level.DestDir : level.DestDir + entry.Name;
                if (!enter(subDest, remotePath)) return false;
            } else {
                if (!DoGetFile(level.DestDir, remotePath, RAUtils::TSDateTimeToTDateTime(entry.TSDate, entry.TSTime),
                               entry.Size, entry.NeedTranslation, Listener, false))
                    return false;
            }
        }
        return true;
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

bool TRAClient::DoGetFile(const QString& DestDir, const QString& Path, TDateTime Date, std::int64_t Size,
                          bool NeedTranslation, const IPtr<IFileListener>& Listener, bool DropExtension)
{
    try {
        // The local target, checked to stay where it belongs.
        QString target;
        if (!DestDir.isEmpty()) {
            const QString folder = FixupRelativePathIfNeeded(DestDir);
            if (kx::isDrivePath(folder) || !kx::safeChildPath(folder, ExtractFileName(Path), &target))
                return RefuseOutsidePath(Path);
        } else {
            target = FormFileName(FixupDestinationDir(Path, false));
            if (target.isEmpty() || target.endsWith(QLatin1Char('/'))) return RefuseOutsidePath(Path);
        }
        if (NeedTranslation) target = FixupTbdExtension(target, DropExtension);
        const QString name = ExtractFileName(target);

        bool exists = false;
        TDateTime oldDate = 0;
        std::int64_t oldSize = 0;
        if (FVirtualFile) {
            std::int32_t time = 0;
            std::int32_t size = 0;
            exists = FVirtualFile->FileInfo(target, time, size) >= 0;
            if (exists) GetFileInfo(target, oldDate, oldSize);
        } else {
            // A copy still on its way to the disk is waited for.
            if (FFetchWriter && FFetchWriter->IsPending(ExtendedPath(target)) && !FinishFetches(true)) return false;
            const bool fresh = !FFreshFolder.isEmpty() && ExtractFilePath(target) == FFreshFolder
                && !FFreshNames.contains(name);
            exists = !fresh && LocalFileInfoAt(ExtendedPath(target), oldDate, oldSize);
        }
        if (exists) {
            if (SameTime(oldDate, Date) && oldSize == Size) return true;
            if (Listener && !Listener->Overwrite(name, oldDate, oldSize, Date, Size)) return true;
        }

        std::int32_t tsDate = 0;
        std::int32_t tsTime = 0;
        RAUtils::TDateTimeToTSDateTime(Date, tsDate, tsTime);
        std::unique_ptr<QIODevice> source(FClientProxy->GetFile(Path, tsDate, tsTime, Size, NeedTranslation));
        if (!source) {
            FetchAgentError();
            return Listener && Listener->ContinueOnError(ExtractFileName(Path), FLastError);
        }

        // Nothing written yet: state 3.
        std::uint8_t state = 3;
        const QString folder = ExtractFilePath(target);
        if (!folder.isEmpty() && folder != FLastMadeFolder) {
            if (!QFileInfo::exists(ExtendedPath(folder))) {
                QDir().mkpath(ExtendedPath(folder));
                FFreshFolder = folder;
                FFreshNames.clear();
            }
            FLastMadeFolder = folder;
        }
        if (folder == FFreshFolder) FFreshNames.insert(name);
        if (!Listener && !FVirtualFile && Size >= 0 && Size <= CopyBufferSize) {
            // A small file without a listener is taken whole; the writer
            // puts it on disk while the next file is asked for.
            QByteArray data(qsizetype(Size), Qt::Uninitialized);
            for (qint64 got = 0;;) {
                const qint64 n = ReadAnnounced(source.get(), data.data() + got, Size - got, got, Size, Path);
                if (n == 0) break;
                got += n;
            }
            source.reset();
            // Nothing came for a file that is not empty: nothing is written.
            if (!data.isEmpty() || Size == 0)
                FetchWriter().Submit({ExtendedPath(target), std::move(data), Date, exists});
            return true;
        }

        QString root;
        QString relativeFolder;
        if (Listener) {
            root = MirrorRoot();
            relativeFolder = folder.startsWith(root) ? folder.mid(root.size()) : folder;
            Listener->PreCopy(root, relativeFolder, name, Size);
            StopIfReleased();
        }

        std::unique_ptr<FetchTarget> onDisk;
        std::unique_ptr<TVirtualFileStream> virtualFile;
        QIODevice* dest = nullptr;
        if (FVirtualFile) {
            virtualFile = std::make_unique<TVirtualFileStream>(FVirtualFile, target, 1);
            dest = virtualFile.get();
        } else {
            onDisk = std::make_unique<FetchTarget>(ExtendedPath(target), exists);
            dest = onDisk.get();
        }

        QByteArray buffer(CopyBufferSize, Qt::Uninitialized);
        std::int64_t copied = 0;
        bool silent = false;
        for (;;) {
            const qint64 n = ReadAnnounced(source.get(), buffer.data(), CopyBufferSize, copied, Size, Path);
            if (n > 0 || Size == 0) {
                WriteAll(dest, buffer.constData(), n, target);
                copied += n;
                state = 1;
                if (Listener && !silent) {
                    QIODevice* partial = FAllowPartialCopy ? dest : nullptr;
                    if (partial) partial->seek(0);
                    const std::uint8_t answer = Listener->BytesCopied(root, relativeFolder, name, copied, Size, partial);
                    StopIfReleased();
                    if (partial) partial->seek(copied);
                    if (answer == 4) {
                        silent = true;
                    } else if (answer != 1) {
                        state = answer;
                        break;
                    }
                }
            }
            if (n == 0) break;
        }

        source.reset();
        if (onDisk) {
            if (state != 3) onDisk->Commit(Date);
            onDisk.reset(); // an uncommitted copy goes
        }
        virtualFile.reset();
        return true;
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

// ---- frameworks ----------------------------------------------------------------------------

bool TRAClient::GetFrameworkFiles(const QString& SrcDir, const QString& Name, bool AllFiles,
                                  const IPtr<IFileIteration>& Filter, const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    if (Name.isEmpty()) {
        SetError(RAErrInvalidFramework, SInvalidFramework);
        return false;
    }
    if (!FConnected || !FClientProxy) return false;
    StartWalk();
    ClearResourcesAtEnd clear(FClientProxy.get());
    bool ok = false;
    try {
        const QString framework = FixupDirectoryName(SrcDir) + Name + QStringLiteral(".framework");
        UpdateBracket update(FVirtualFile);
        ok = DoGetFrameworkFiles(framework, Name, Listener, Filter);
        if (AllFiles && ok) ok = DoGetFiles(QString(), framework, true, Filter, Listener, std::nullopt);
    } catch (const Exception& E) {
        SetException(E);
        ok = false;
    }
    return FinishFetches(ok);
}

bool TRAClient::DoGetFrameworkFiles(const QString& F, const QString& Name, const IPtr<IFileListener>& Listener,
                                    const IPtr<IFileIteration>& Filter, int Depth)
{
    if (Depth > MaxFrameworkDepth) throw Exception(SFrameworkTooDeep.arg(MaxFrameworkDepth).arg(F));
    const QString sep = QStringLiteral("\\");
    QString path = F + sep + Name;
    QString target;
    bool textStub = false;
    if (!FClientProxy->GetSymLinkTargetPath(path, target)) {
        path += QStringLiteral(".tbd");
        if (!FClientProxy->GetSymLinkTargetPath(path, target)) {
            DoGetFiles(QString(), F + sep + QStringLiteral("Headers"), true, Filter, Listener, std::nullopt);
            return true;
        }
        textStub = true;
    }

    if (kx::toWindowsPath(target) != kx::toWindowsPath(path)) {
        // The binary is a link: a link file beside its mirror place names
        // the mirror place of the target, relative to the link file.
        QString linkFile = FormFileName(FixupDestinationDir(path, false));
        const QString targetMirror = FixupTbdExtension(FormFileName(FixupDestinationDir(kx::toWindowsPath(target), false)), true);
        if (linkFile.isEmpty() || targetMirror.isEmpty()) return RefuseOutsidePath(linkFile.isEmpty() ? path : target);
        linkFile = textStub ? linkFile.left(linkFile.size() - 4) + QStringLiteral(".lnk") : linkFile + QStringLiteral(".lnk");
        const QString linkFolder = ExtractFilePath(linkFile);
        if (!QFileInfo::exists(linkFolder)) QDir().mkpath(linkFolder);
        const QString relative = QDir(linkFolder).relativeFilePath(targetMirror);
        QString error;
        if (!kx::writeFileAtomically(linkFile, relative.toUtf8(), std::nullopt, &error)) throw EFCreateError(error);
        path = kx::toWindowsPath(target);
    }

    std::int32_t tsDate = 0;
    std::int32_t tsTime = 0;
    std::int64_t size = 0;
    std::int32_t attr = 0;
    bool needTranslation = false;
    if (!FClientProxy->FileExists(path, tsDate, tsTime, size, attr, needTranslation)) return false;
    if (!DoGetFile(QString(), kx::toWindowsPath(path), RAUtils::TSDateTimeToTDateTime(tsDate, tsTime), size, needTranslation,
                   Listener, true))
        return false;

    // What these fetches answer does not change the result.
    QString libraries;
    if (FClientProxy->GetSymLinkTargetPath(F + sep + QStringLiteral("Libraries"), libraries))
        DoGetFiles(QString(), kx::toWindowsPath(libraries), true, Filter, Listener, std::nullopt);
    if (textStub) {
        IPtr<IFileIteration> skipStub(new TFrameworkFileIterationAdapter(Name + QStringLiteral(".tbd"), Filter));
        DoGetFiles(QString(), F, false, skipStub, Listener, QJsonArray{QStringLiteral("*.tbd")});
    } else {
        DoGetFiles(QString(), F, false, Filter, Listener, QJsonArray{QStringLiteral("*.dylib")});
    }
    DoGetFiles(QString(), F + sep + QStringLiteral("Headers"), true, Filter, Listener, std::nullopt);

    // Nested frameworks.
    const QJsonValue list = FClientProxy->ListFiles(F + sep + QStringLiteral("Frameworks"), faDirectory, false);
    if (!list.isArray() || list.toArray().isEmpty()) return true;
    const TRAFileInfoArray nested = RAClientProxy::ReadFileList(list, false);
    const QString folder = FixupDirectoryName(nested.first().Name);
    const QString suffix = QStringLiteral(".framework");
    for (qsizetype i = 1; i < nested.size(); ++i) {
        const QString& entry = nested[i].Name;
        if (!entry.endsWith(suffix, Qt::CaseInsensitive)) continue;
        std::int32_t flags = 0;
        if (Filter && Filter->Accept(folder, entry, true, flags) != 1) continue;
        const qsizetype at = entry.indexOf(suffix, 0, Qt::CaseInsensitive);
        if (at < 1) continue;
        if (!kx::isSafeFileName(entry)) return RefuseOutsidePath(folder + entry);
        if (!DoGetFrameworkFiles(folder + entry, entry.left(at), Listener, Filter, Depth + 1)) return false;
    }
    return true;
}

// ---- removal from the local mirror -----------------------------------------------------------

bool TRAClient::RemoveLocalFile(const QString& Path, const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    StartWalk();
    try {
        const QString path = FormFileName(FixupDestinationDir(Path, false));
        if (path.isEmpty()) return RefuseOutsidePath(Path);
        QString dir;
        bool includeSubDir = false;
        std::optional<QJsonArray> filterList;
        if (HasFileFilter(path, dir, includeSubDir, filterList))
            return DoRemoveLocalFiles(LocalForm(dir), includeSubDir, nullptr, Listener, filterList, true);
        if (::unlink(QFile::encodeName(ExtendedPath(path)).constData()) == 0 && Listener)
            Listener->Deleted(ExtractFilePath(path), ExtractFileName(path));
        return true;
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

bool TRAClient::RemoveLocalFiles(const QString& Dir, bool IncludeSubDir, const IPtr<IFileIteration>& Filter,
                                 const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    StartWalk();
    try {
        const QString dir = FormFileName(FixupDestinationDir(Dir, false));
        if (dir.isEmpty()) return RefuseOutsidePath(Dir);
        return DoRemoveLocalFiles(dir, IncludeSubDir, Filter, Listener, std::nullopt, true);
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

bool TRAClient::DoRemoveLocalFiles(const QString& Dir, bool IncludeSubDir, const IPtr<IFileIteration>& Filter,
                                   const IPtr<IFileListener>& Listener, const std::optional<QJsonArray>& FilterList,
                                   bool RemoveParents)
{
    bool result = true;
    const QString dir = IncludeTrailingPathDelimiter(ExpandLocal(Dir));
    try {
        const TStringList list = RAUtils::ListFiles(ExtendedPath(dir), IncludeSubDir,
                                                    FilterList ? &*FilterList : nullptr, FFileMarker,
                                                    FDirectoryMarker.get());
        for (int i = 0; i < list.Count(); ++i) {
            const QString name = list[i];
            const QString full = dir + name;
            // A symbolic link is removed as a link, never followed.
            const bool isDir = list.Objects(i) == FDirectoryMarker.get() && !QFileInfo(full).isSymLink();
            std::int32_t flags = 0;
            const std::uint8_t answer = Filter ? Filter->Accept(dir, name, isDir, flags) : 1;
            if (answer == 3) break;
            if (answer != 1) continue;
            if (!isDir) {
                if (::unlink(QFile::encodeName(ExtendedPath(full)).constData()) == 0 && Listener)
                    Listener->Deleted(dir, name);
            } else {
                result = DoRemoveLocalFiles(full, IncludeSubDir, Filter, Listener, FilterList, false);
                if (::rmdir(QFile::encodeName(ExtendedPath(full)).constData()) == 0 && Listener)
                    Listener->Deleted(full, QString());
            }
        }
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
    if (RemoveParents && result) {
        // Folders left empty go, up to (not including) the system root.
        const QString root = MirrorRoot();
        QString folder = ExcludeTrailingPathDelimiter(dir);
        while (folder.startsWith(root) && folder.size() > root.size()) {
            if (::rmdir(QFile::encodeName(ExtendedPath(folder)).constData()) != 0) {
                if (QFileInfo::exists(folder)) break;
            } else if (Listener) {
                Listener->Deleted(folder, QString());
            }
            folder = ExtractFileDir(folder);
        }
    }
    return result;
}

} // namespace RAClientBase
