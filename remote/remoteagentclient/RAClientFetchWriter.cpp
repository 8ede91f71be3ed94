// The local files a fetch writes (FetchTarget, RAClientFilesSupport.h) and
// the writer thread that puts small fetched files on disk while the client
// asks for the next one.
#include "RAClientFetchWriter.h"

#include "rtl/SysUtils.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace RAClientBase {

using namespace FilesSupport;

namespace {

// Puts fetched files on disk so that a failed fetch leaves no partial file and an existing file
// keeps its content until the new one is complete. FetchTarget receives the bytes and must be
// committed, or its destructor removes what was written. Small files pass through Submit into a
// queue, and one thread in Run writes and commits them in order. The queue, the pending names and
// the first error are shared under one mutex, with one condition variable for both sides.
// FinishFetches ends a walk by waiting for the thread and turning its error into the client's.
const QString SDiskFull = QStringLiteral("Disk full");

// True when the file system holding Folder has no free space left.
bool NoSpaceLeft(const QString& Folder)
{
    struct statvfs st {};
    // A failed query counts as "not full", so WriteAll falls back to the write error's own text.
    if (::statvfs(QFile::encodeName(Folder).constData(), &st) != 0) return false;
    return st.f_bavail == 0;
}

} // namespace

// ---- the local file of a fetch ------------------------------------------------------------

namespace FilesSupport {

FetchTarget::FetchTarget(const QString& Target, bool Exists) : target_(Target)
{
    if (!Exists) {
        temp_ = Target;
        // O_EXCL never opens a file that has appeared since the caller looked; in that case the
        // loop below takes a temporary name and Commit renames it over the target.
        fd_ = ::open(QFile::encodeName(Target).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    const QString folder = ExtractFilePath(Target);
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        // The temporary file lies in the target's folder, so the rename in Commit stays within one
        // directory. Only a name collision is worth another random name.
        temp_ = folder
                + QStringLiteral(".~get%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        fd_ = ::open(QFile::encodeName(temp_).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0)
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(Target, QString::fromLocal8Bit(std::strerror(errno))));
    // Unbuffered, so a failed write shows up in WriteAll rather than after the commit.
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

FetchTarget::~FetchTarget()
{
    if (fd_ >= 0) ::close(fd_);
    // For a new file temp_ is the target itself, so an incomplete one disappears; for a replaced
    // file only the temporary copy goes.
    if (!committed_) ::unlink(QFile::encodeName(temp_).constData());
}

bool FetchTarget::seek(qint64 Pos)
{
    if (::lseek(fd_, Pos, SEEK_SET) < 0) return false;
    return QIODevice::seek(Pos);
}

qint64 FetchTarget::size() const
{
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? qint64(st.st_size) : 0;
}

void FetchTarget::Commit(TDateTime Date)
{
    // Only the modification time is set; UTIME_OMIT leaves the access time alone. This has to
    // follow the last write, which would change the time again.
    const struct timespec times[2] = {{0, UTIME_OMIT}, LocalToEpoch(Date)};
    ::futimens(fd_, times);
    // Closing can report a delayed write error, so it is checked before the rename, while the old
    // file is still in place. The descriptor is forgotten either way, so the destructor cannot
    // close it twice.
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0)
        throw EStreamError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(target_, QString::fromLocal8Bit(std::strerror(errno))));
    if (temp_ != target_ && ::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) != 0)
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(target_, QString::fromLocal8Bit(std::strerror(errno))));
    // Set only after every step has succeeded; an exception above leaves the removal to the
    // destructor.
    committed_ = true;
}

qint64 FetchTarget::readData(char* Data, qint64 MaxSize)
{
    const ssize_t n = ::read(fd_, Data, size_t(MaxSize));
    return n < 0 ? -1 : qint64(n);
}

qint64 FetchTarget::writeData(const char* Data, qint64 Size)
{
    const ssize_t n = ::write(fd_, Data, size_t(Size));
    if (n < 0) setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
    return n < 0 ? -1 : qint64(n);
}

// Writes all of Data to Device; raises with the write error's text (or
// the disk-full message when the file system is full).
void WriteAll(QIODevice* Device, const char* Data, qint64 Size, const QString& Target)
{
    while (Size > 0) {
        const qint64 n = Device->write(Data, Size);
        // Zero must count as failure too, or the loop would never end. Short writes are fine: 4096
        // of 10000 bytes leave 5904 for the next round.
        if (n <= 0) {
            if (NoSpaceLeft(ExtractFilePath(Target))) throw EStreamError(SDiskFull);
            throw EStreamError(QStringLiteral("Cannot write file \"%1\". %2").arg(Target, Device->errorString()));
        }
        Data += n;
        Size -= n;
    }
}

} // namespace FilesSupport

// ---- the writer of small fetched files -----------------------------------------------------

TRAClient::TFetchWriter::TFetchWriter() : thread_([this] { Run(); }) {}

TRAClient::TFetchWriter::~TFetchWriter()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Changed under the lock, so the thread cannot miss it between testing its condition and
        // going to sleep. Run returns only once the queue is empty, so files already queued are
        // still written.
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TRAClient::TFetchWriter::Submit(Job job)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Limits the memory held by waiting files: at most 256 are queued, besides the one being
    // written.
    changed_.wait(lock, [this] { return queue_.size() < MaxQueued; });
    // The set holds a target once, so the same target must not be queued twice; DoGetFile waits
    // for a pending one first.
    pending_.insert(job.target);
    queue_.push_back(std::move(job));
    // The writer is woken for a batch, not for every file.
    if (queue_.size() >= WakeBatch) changed_.notify_all();
}

bool TRAClient::TFetchWriter::IsPending(const QString& Target)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.contains(Target);
}

QString TRAClient::TFetchWriter::Wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Fewer than 32 queued files may not have woken the thread, so without this call a wait for,
    // say, 5 files could last forever.
    changed_.notify_all();
    // An empty queue is not enough: the last job leaves it before it is written.
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
    QString error;
    error.swap(error_);
    failed_.store(false, std::memory_order_relaxed);
    return error;
}

void TRAClient::TFetchWriter::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        // Tests the queue and not stop_, so a stop lets the remaining jobs finish first.
        if (queue_.empty()) return; // stopped
        Job job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Disk work runs without the lock, so the client can queue more files meanwhile.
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
        // Removed only after the file is committed or discarded, so IsPending also covers the job
        // in hand.
        pending_.remove(job.target);
        if (!failure.isEmpty() && error_.isEmpty()) {
            error_ = failure;
            failed_.store(true, std::memory_order_relaxed);
        }
        // Wakes everyone, since a blocked Submit and a Wait sleep on the same variable with
        // different conditions.
        changed_.notify_all();
    }
}

// The writer's type is complete here but not inside the client's class definition, so the deletion
// needs a deleter of its own.
void TRAClient::TFetchWriterDeleter::operator()(TFetchWriter* Writer) const { delete Writer; }

TRAClient::TFetchWriter& TRAClient::FetchWriter()
{
    // Created on first use, so a client that never queues a small file starts no thread.
    if (!FFetchWriter) FFetchWriter.reset(new TFetchWriter());
    return *FFetchWriter;
}

bool TRAClient::FinishFetches(bool Result)
{
    if (FStatFolderFd >= 0) ::close(FStatFolderFd);
    FStatFolderFd = -1;
    FStatFolder.clear();
    if (!FFetchWriter) return Result;
    // Waits even when Result is already false, so no job outlives its walk; a writer error then
    // replaces the result and the client's last error.
    const QString error = FFetchWriter->Wait();
    if (error.isEmpty()) return Result;
    SetError(RAErrException, error);
    return false;
}

} // namespace RAClientBase
