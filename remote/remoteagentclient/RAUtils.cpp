// Local file routines of the agent client and the local agent (RAUtils.h).
#include "RAUtils.h"

#include "RALog.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QIODevice>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QTime>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <unistd.h>

namespace RAUtils {

namespace {

// TSDate of 1899-12-30, the day 0 of a TDateTime.
constexpr std::int32_t DateDelta = 693594;

// Bytes in the file system's encoding for direct system calls. The result is a temporary, so its
// constData() is good only within the calling expression.
QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// The integer a callback answered: a JSON number or a JSON string holding
// one; anything else gives `fallback`.
int ReplyInt(const QJsonValue& reply, int fallback)
{
    // A number with a fraction, such as 2.5, is no int and gives the fallback too.
    if (reply.isDouble()) return reply.toInt(fallback);
    if (reply.isString()) {
        bool ok = false;
        // Surrounding blanks are allowed: " 4 " gives 4, while "" and "4x" give the fallback.
        const int v = reply.toString().trimmed().toInt(&ok);
        return ok ? v : fallback;
    }
    return fallback;
}

// "*" matches any run of characters, "?" any one character; letters are
// compared without regard to case.
bool MatchesMask(const QString& name, const QString& mask)
{
    // starM is the position of the last "*" passed, starN the place in the name where its run
    // currently ends. On a mismatch the run grows by one character and matching resumes behind the
    // star. "aab" against "*ab": "a" fits, "b" fails on the second "a", the run becomes "a", and
    // then "ab" fits.
    qsizetype n = 0, m = 0, starM = -1, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            starM = m++;
            starN = n;
        } else if (m < mask.size() && (mask[m] == u'?' || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (starM >= 0) {
            // Only the last star needs to be retried, since a longer run for an earlier one could
            // not reach anything this one cannot.
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*') ++m;
    // The whole mask must be used up. "*.*" therefore requires a dot: "Makefile" does not match
    // it.
    return m == mask.size();
}

QString ReadLink(const QString& path)
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(Native(path).constData(), buf, sizeof buf);
    // readlink neither terminates the text nor reports truncation, so a completely filled buffer
    // counts as a failure. Failures give an empty string.
    if (n <= 0 || n >= ssize_t(sizeof buf)) return {};
    return QFile::decodeName(QByteArray(buf, n));
}

// Program path of a process: its executable when it can be read, else the
// first word of its command line, else its short name (no folder then).
struct ProcessProgram {
    QString fullPath; // empty when the executable cannot be read
    QString name;
};

// Reads one /proc/<pid> folder. The process may end at any moment in between; each source that
// cannot be read just leads to the next, and at worst the name stays empty.
ProcessProgram ReadProcessProgram(const QString& procDir)
{
    ProcessProgram p;
    QString exe = ReadLink(procDir + QStringLiteral("/exe"));
    // Linux appends this to the link when the executable was removed or replaced while running;
    // without the cut the name would not match.
    static const QString deleted = QStringLiteral(" (deleted)");
    if (exe.endsWith(deleted)) exe.chop(deleted.size());
    if (!exe.isEmpty()) {
        p.fullPath = exe;
        p.name = ExtractFileName(exe);
        return p;
    }
    QFile cmdline(procDir + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        // The arguments are separated by zero bytes. The first one is chosen by whoever started
        // the process, so only its name is used and fullPath stays empty.
        const QByteArray argv0 = cmdline.read(PATH_MAX).split('\0').value(0);
        if (!argv0.isEmpty()) {
            p.name = ExtractFileName(QFile::decodeName(argv0));
            return p;
        }
    }
    QFile comm(procDir + QStringLiteral("/comm"));
    // The kernel cuts this name to 15 characters, so a longer program name will not be recognised
    // by it.
    if (comm.open(QIODevice::ReadOnly)) p.name = QString::fromUtf8(comm.readAll()).trimmed();
    return p;
}

// Folder of a path as the process table shows it: canonical, with "/".
QString CanonicalFolder(const QString& folder)
{
    // An empty path must not reach QDir, which would take it for the current folder.
    if (folder.isEmpty()) return folder;
    const QString canonical = QDir(folder).canonicalPath();
    // canonicalPath is empty for a folder that does not exist; the path is then compared as given.
    return canonical.isEmpty() ? folder : IncludeTrailingPathDelimiter(canonical);
}

QDateTime LocalDateTime(std::int32_t tsDate, std::int32_t tsTime)
{
    // Day 1 is 0001-01-01, hence the minus 1; day 693594 becomes 1899-12-30. The time is
    // milliseconds since midnight, taken as local time.
    const QDate date = QDate(1, 1, 1).addDays(tsDate - 1);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(tsTime));
}

// Makes paths comparable regardless of separator and case. Names that differ only in case share a
// key, so one entry in the keep list protects them both.
QString CaseKey(const QString& path) { return kx::normalizeSeparators(path).toCaseFolded(); }

using KeySet = QSet<QString>;

// Empties Dir depth first. Failures are raised as exceptions, and the return value is true in all
// other cases; whether anything was left is told by AllDeleted.
bool CleanDirIn(const QString& Dir, const KeySet& keep, const IPtr<TVEVizerivCallback>& Callback, bool IsTop,
                bool& AllDeleted)
{
    // Only its address matters: ListFiles attaches it to folders and a null pointer to files,
    // which tells the two apart below.
    static char dirTag = 0;
    const QString dir = IncludeTrailingPathDelimiter(Dir);
    const TStringList entries = ListFiles(dir, true, nullptr, nullptr, &dirTag);
    bool reporting = Callback != nullptr;
    auto report = [&](const QString& folder, const QString& name) {
        if (!reporting) return;
        const QJsonValue reply = Callback->Execute(QJsonArray{false, folder, name});
        // Reply 4 ends the reports of this folder level only; each subfolder's call starts with
        // its own flag.
        if (ReplyInt(reply, 0) == 4) reporting = false;
    };

    int count = 0;
    for (int i = 0; i < entries.Count(); ++i) {
        const QString name = entries[i];
        const QString full = dir + name;
        // A folder in the keep list is skipped with all its contents. The key is built without a
        // trailing separator, so an entry for a folder has to be written that way too.
        if (keep.contains(CaseKey(full))) continue;
        // A link to a folder is removed as a link: its target lies outside
        // the folder being cleaned.
        const bool isDir = entries.Objects(i) == &dirTag && !QFileInfo(full).isSymLink();
        if (!isDir) {
            if (::unlink(Native(FormExtendedPath(full)).constData()) != 0)
                throw RAClientBase::TRAException(QStringLiteral("Unable to delete file: %1").arg(full),
                                                 ErrUnableToDeleteFile);
            ++count;
            report(dir, name);
        } else {
            bool subAllDeleted = false;
            // Called with IsTop false, so the subfolder is emptied there but removed and reported
            // here, where it also counts as a deleted entry.
            CleanDirIn(full, keep, Callback, false, subAllDeleted);
            if (subAllDeleted) {
                if (::rmdir(Native(FormExtendedPath(full)).constData()) != 0)
                    throw RAClientBase::TRAException(QStringLiteral("Unable to delete directory: %1").arg(full),
                                                     ErrUnableToDeleteDirectory);
                ++count;
                report(full, QString());
            }
        }
    }
    // With 3 entries of which one is kept, count is 2 and the folder stays, as do all folders
    // above it. An empty folder has 0 of 0 and counts as fully deleted.
    AllDeleted = count == entries.Count();

    // A top folder that does not exist also lists as empty, so it gets here and the failing rmdir
    // raises.
    if (IsTop && AllDeleted) {
        if (::rmdir(Native(FormExtendedPath(dir)).constData()) != 0)
            throw RAClientBase::TRAException(QStringLiteral("Unable to delete directory: %1").arg(dir),
                                             ErrUnableToDeleteDirectory);
        if (reporting) Callback->Execute(QJsonArray{false, dir, QString()});
    }
    return true;
}

// The file PutFile writes: a new file beside the target that replaces the
// target on Commit and is removed otherwise.
class TempBeside {
public:
    explicit TempBeside(const QString& target) : target_(target)
    {
        // The same folder as the target, because rename can only replace a file within one file
        // system.
        const QString folder = ExtractFilePath(target);
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QString name =
                QStringLiteral(".~put%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
            file_.setFileName(folder + name);
            // NewOnly refuses an existing file, so nobody's data is overwritten. Another name is
            // tried only if this one is taken; any other error would just repeat.
            if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) break;
            if (file_.error() != QFileDevice::OpenError || !QFileInfo::exists(file_.fileName())) break;
        }
        if (!file_.isOpen())
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(target, file_.errorString()));
        // A replaced file keeps its permissions (an executable stays one).
        const QFileInfo old(target);
        // A link is left out because its permissions would be those of the file it points to;
        // Commit replaces the link itself.
        if (old.exists() && !old.isSymLink()) file_.setPermissions(old.permissions());
    }
    ~TempBeside()
    {
        // Also runs when an exception passes through PutFile, so no partial file remains beside
        // the target.
        if (!committed_) {
            file_.close();
            QFile::remove(file_.fileName());
        }
    }
    TempBeside(const TempBeside&) = delete;
    TempBeside& operator=(const TempBeside&) = delete;

    void Write(const char* data, qint64 size)
    {
        while (size > 0) {
            // A write may take fewer bytes than offered; the loop goes on with the rest.
            const qint64 n = file_.write(data, size);
            if (n <= 0)
                throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(target_, file_.errorString()));
            data += n;
            size -= n;
        }
    }

    void Commit(const QDateTime& lastWrite)
    {
        // The order matters: buffered data is flushed before the time is set, as a later write
        // would change the time again, and the file gets its final name only when it is complete.
        if (!file_.flush())
            throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(target_, file_.errorString()));
        file_.setFileTime(lastWrite, QFileDevice::FileModificationTime);
        file_.close();
        if (::rename(Native(file_.fileName()).constData(), Native(FormExtendedPath(target_)).constData()) != 0)
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                    .arg(target_, QString::fromLocal8Bit(std::strerror(errno))));
        // Set last, so that a failed rename still makes the destructor remove the temporary file.
        committed_ = true;
    }

private:
    QString target_;
    QFile file_;
    bool committed_ = false;
};

} // namespace

// ------------------------------------------------------------ redirection

bool IsWow64Process() { return false; }

// There is no redirection to switch off here; false with a null OldValue says that nothing was
// changed and nothing needs reverting.
bool DisableWow64FsRedirection(void*& OldValue)
{
    OldValue = nullptr;
    return false;
}

bool RevertWow64FsRedirection(void* /*OldValue*/) { return false; }

// ------------------------------------------------------------ processes

bool IsAppRunning(const QString& FileName, bool MatchPath)
{
    // Any error while listing is logged and answered with what was found so far, normally false.
    bool found = false;
    try {
        const QString wantedName = ExtractFileName(FileName);
        QString wantedFolder;
        if (MatchPath) wantedFolder = CanonicalFolder(ExtractFilePath(FileName));
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& pid : pids) {
            bool numeric = false;
            const qlonglong id = pid.toLongLong(&numeric);
            // /proc also holds folders that are not processes, such as "sys"; only numeric names
            // count.
            if (!numeric || id == 0) continue;
            const ProcessProgram p = ReadProcessProgram(QStringLiteral("/proc/") + pid);
            if (p.name.isEmpty() || p.name.compare(wantedName, Qt::CaseInsensitive) != 0) continue;
            if (MatchPath) {
                const QString folder = ExtractFilePath(p.fullPath);
                // When the executable's path cannot be read, as for processes of other users, the
                // folder is empty and the matching name alone is enough.
                if (!folder.isEmpty() && folder.compare(wantedFolder, Qt::CaseInsensitive) != 0) continue;
            }
            found = true;
            break;
        }
    } catch (...) {
        qCWarning(lcRemoteAgentClient, "Listing the processes failed: %s", qUtf8Printable(currentExceptionText()));
    }
    return found;
}

int GetUnusedPort()
{
    try {
        QTcpServer server;
        // Port 0 lets the system pick a free one. The socket is closed again before returning, so
        // the number is not reserved and should be used soon.
        if (!server.listen(QHostAddress(QStringLiteral("0.0.0.0")), 0)) return 0;
        const int port = server.serverPort();
        server.close();
        return port;
    } catch (...) {
        qCWarning(lcRemoteAgentClient, "Finding a free port failed: %s", qUtf8Printable(currentExceptionText()));
        return 0;
    }
}

// ------------------------------------------------------------ time stamps

void TDateTimeToTSDateTime(TDateTime DateTime, std::int32_t& TSDate, std::int32_t& TSTime)
{
    // Rounded to the millisecond, halves to even.
    const std::int64_t ms = static_cast<std::int64_t>(std::nearbyint(DateTime * double(MSecsPerDay)));
    // The division cuts toward zero and the time uses the absolute value: -1.25 gives day 693593
    // and 21600000 ms, that is 06:00 on 1899-12-29.
    TSDate = static_cast<std::int32_t>(DateDelta + ms / MSecsPerDay);
    TSTime = static_cast<std::int32_t>(std::llabs(ms) % MSecsPerDay);
}

TDateTime TSDateTimeToTDateTime(std::int32_t TSDate, std::int32_t TSTime)
{
    if (TSDate < 1 || TSTime < 0 || TSTime >= MSecsPerDay)
        throw EConvertError(QStringLiteral("'%1.%2' is not a valid time stamp").arg(TSDate).arg(TSTime));
    // Before day 0 the time of day counts away from zero: -1.25 is
    // 1899-12-29 06:00.
    const double date = double(TSDate - DateDelta);
    const double time = double(TSTime) / double(MSecsPerDay);
    // Reverses the split above: day 693593 gives date -1, and with time 0.25 the result is -1.25,
    // not -0.75.
    return date < 0 ? date - time : date + time;
}

// ------------------------------------------------------------ paths

QString FormExtendedPath(const QString& Path) { return Path; }

QString FormAutoLaunchPath(const QString& Dir, const QString& Name)
{
    // "/opt/x" and "app" give "/opt/x/app.autolaunch", with or without a separator at the end of
    // Dir.
    return IncludeTrailingPathDelimiter(Dir) + Name + QStringLiteral(".autolaunch");
}

// ------------------------------------------------------------ listing

TStringList ListFiles(const QString& Dir, bool IncludeDirs, const QJsonArray* FilterList, void* FileTag, void* DirTag)
{
    TStringList list;
    QString mask;
    if (FilterList && !FilterList->isEmpty()) {
        const QJsonValue first = FilterList->at(0);
        // Only the first entry of the list is used as the mask; a null or empty list means all
        // files.
        mask = first.isString() ? first.toString() : first.toVariant().toString();
    }
    // On Unix, System brings in broken links, sockets and the like. CleanDir needs them listed,
    // otherwise its rmdir would fail on a folder that only looks empty.
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (IncludeDirs) filters |= QDir::Dirs;
    const QFileInfoList infos = QDir(FormExtendedPath(Dir)).entryInfoList(filters, QDir::Name);
    for (const QFileInfo& fi : infos) {
        // isDir follows links, so a link to a folder gets DirTag as well; CleanDirIn checks for
        // that itself. The mask is not applied to folders.
        if (fi.isDir()) {
            list.AddObject(fi.fileName(), DirTag);
        } else if (mask.isEmpty() || MatchesMask(fi.fileName(), mask)) {
            list.AddObject(fi.fileName(), FileTag);
        }
    }
    return list;
}

// ------------------------------------------------------------ cleaning

bool CleanDir(const QString& Dir, const TStringList& KeepList, const IPtr<TVEVizerivCallback>& Callback, bool IsTop,
              bool& AllDeleted)
{
    KeySet keep;
    keep.reserve(KeepList.Count());
    // Entries are compared with full paths, so they have to start with the same Dir text that the
    // caller passes.
    for (const QString& k : KeepList) keep.insert(CaseKey(k));
    return CleanDirIn(Dir, keep, Callback, IsTop, AllDeleted);
}

// ------------------------------------------------------------ writing

bool PutFile(const QString& FilePath, std::int32_t TSDate, std::int32_t TSTime, std::int64_t Size, QIODevice* Stream,
             std::int32_t /*Flags*/, const IPtr<TVEVizerivCallback>& Callback)
{
    const QString Path = kx::normalizeSeparators(FilePath);
    // An empty file is complete without any data. For any other Size at least one block must
    // arrive, or the target is left alone.
    bool written = Size == 0;
    bool aborted = false;

    const QString folder = ExtractFilePath(Path);
    // A failure is not checked here; it surfaces when the temporary file cannot be created in the
    // missing folder.
    if (!folder.isEmpty() && !QFileInfo::exists(FormExtendedPath(folder))) QDir().mkpath(FormExtendedPath(folder));
    TempBeside out(Path);

    // The first call passes the folder and its reply is ignored; later calls pass the running
    // total as a decimal string.
    if (Callback) Callback->Execute(QJsonValue(folder));

    bool reporting = Callback != nullptr;
    QByteArray buffer(PutFileBlockSize, Qt::Uninitialized);
    std::int64_t total = 0;
    for (;;) {
        // Without a stream this acts like one that is already at its end.
        const qint64 n = Stream ? Stream->read(buffer.data(), PutFileBlockSize) : 0;
        if (n < 0)
            throw EStreamError(QStringLiteral("Cannot read the data for \"%1\". %2").arg(Path, Stream->errorString()));
        if (n > 0) {
            out.Write(buffer.constData(), n);
            total += n;
            written = true;
        }
        if (reporting) {
            const int reply = ReplyInt(Callback->Execute(QJsonValue(QString::number(total))), 0);
            // Reply 1 goes on, 4 goes on without further reports, and 3 aborts and discards. Any
            // other value, including the 0 for an unreadable reply, ends the copying but still
            // commits what was written so far.
            if (reply == 4) {
                reporting = false;
            } else if (reply != 1) {
                aborted = reply == 3;
                break;
            }
        }
        // Also ends at the end of the stream, after one more report; a total below Size is not
        // treated as an error.
        if (n == 0 || total == Size) break;
    }

    if (!written || aborted) return false; // the temporary file goes, an older file stays
    // Called only for its range check, and before Commit, so that a bad time stamp leaves the
    // older file untouched.
    TSDateTimeToTDateTime(TSDate, TSTime); // raises for a pair that names no time
    out.Commit(LocalDateTime(TSDate, TSTime));
    return true;
}

} // namespace RAUtils
