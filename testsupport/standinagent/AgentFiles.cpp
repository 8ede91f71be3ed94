// The stand-in agent's file methods, served over the agent host's own file
// system as the agent behaves towards its clients:
//
// - Paths arrive in "\" or "/" form.  A relative path lies below the
//   scratch directory, "~" is the agent user's home; paths the agent sends
//   back are POSIX paths.
// - Times travel as the time-stamp pair (local time).  An agent on a
//   platform other than Win32/Win64 keeps file times to the second: it
//   reports them without milliseconds and stores them so.
// - Listings report a symbolic link as what it points to (a link to a
//   folder is a folder) and leave out dangling links and links to a folder
//   that contains them; removal and cleaning remove links as links.  ".tbd"
//   files are listed as needing translation.
// - Uploads are written to a temporary file beside the target that takes
//   its place at the end; progress goes to the callback after the folder
//   message and every block of 16384 bytes (replies: 1 go on, 4 go on
//   silently, 3 stop and discard, anything else stop and keep).  Transfer
//   flags with the bit 2 set store the file in archive form: named with the
//   marker ".__RA<size>", replacing copies with another size.  Every
//   upload the agent serves itself is recorded (method, folder, name).
//
// Error codes (GetLastError): 4 a file does not exist, 5 a folder does not
// exist, 9 any other failure.
#include "StandInAgent.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rezaveza;

namespace standin {

namespace {

constexpr int kBlock = 16384;
constexpr int kFileMissing = 4;
constexpr int kDirMissing = 5;
constexpr int kFailed = 9;
// The folder bit has two uses: clients set it in the attribute argument of a listing to have
// folders included, and listed folders carry it as their reported attribute.
constexpr std::int32_t kDirAttr = 0x10;
constexpr std::int32_t kFileAttr = 0x20;
// The marker holds its only dot at its start and just digits follow it, so the last dot of a
// marked name is where the marker begins. markerSize and markerBase rely on that.
const QString kMarker = QStringLiteral(".__RA");

// A failure the call reports through its result and the last error.
struct Refusal {
    // Stays 0 until writeFile fails; the callers hand it to setAgentLastError only when writeFile
    // returned false.
    int code;
    QString text;
};

// The bytes live in a temporary, so constData() of the result may only be used within the same
// expression, as the calls below do.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The agent's form of a path the client sent.
QString resolvePath(const QString& scratch, const QString& dir, const QString& name)
{
    // With scratch "/tmp/s", the folder "src\lib" and the name "a.c" join to "src\lib/a.c", turn
    // into "src/lib/a.c" and end as "/tmp/s/src/lib/a.c".
    QString p = dir;
    // No separator goes in front of a name without a folder. Many callers pass a whole path as the
    // name with an empty folder, and an added "/" would make a relative path absolute.
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')) && !p.endsWith(QLatin1Char('\\')) && !name.isEmpty())
        p += QLatin1Char('/');
    p += name;
    // Must come before the tests below, which look only for "/": otherwise "~\x" and "\x" would be
    // taken for relative paths.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only "~" alone or before a slash means the home folder; "~name" is an ordinary relative
    // name.
    if (p == QLatin1String("~") || p.startsWith(QLatin1String("~/"))) p = QDir::homePath() + p.mid(1);
    else if (!p.startsWith(QLatin1Char('/'))) p = scratch + QLatin1Char('/') + p;
    // Resolves "." and ".." in the text alone, without following links, and drops a trailing
    // slash, so callers append their own "/" when they need a folder prefix.
    return QDir::cleanPath(p);
}

bool keepsMilliseconds(const QString& platform)
{
    return platform == QLatin1String("Win32") || platform == QLatin1String("Win64");
}

// Splits a local time into a day number and the milliseconds since midnight. fromStamp is the
// inverse, and toStamp gives the same pair from a file-system time.
void toStampOf(const QDateTime& local, bool ms, std::int32_t& tsDate, std::int32_t& tsTime)
{
    // Days count from 1, not 0: 1 January of the year 1 is day 1 and 2 January is day 2.
    tsDate = std::int32_t(QDate(1, 1, 1).daysTo(local.date()) + 1);
    tsTime = local.time().msecsSinceStartOfDay();
    // Cuts rather than rounds: 01:00:00.750 is 3600750 and becomes 3600000.
    if (!ms) tsTime -= tsTime % 1000;
}

QDateTime fromStamp(std::int32_t tsDate, std::int32_t tsTime, bool ms)
{
    if (!ms) tsTime -= tsTime % 1000;
    return QDateTime(QDate(1, 1, 1).addDays(tsDate - 1), QTime::fromMSecsSinceStartOfDay(tsTime));
}

// A file mask: "*" and "?" wildcards, letters without regard to case; an
// empty mask takes every name.
class Mask {
public:
    // The converted expression is anchored at both ends, so "*.h" takes "a.h" but not "a.hpp". An
    // empty mask would then match only an empty name, which is why empty_ is kept apart.
    explicit Mask(const QString& mask)
        : empty_(mask.isEmpty()),
          re_(QRegularExpression::wildcardToRegularExpression(mask), QRegularExpression::CaseInsensitiveOption)
    {}
    bool matches(const QString& name) const { return empty_ || re_.match(name).hasMatch(); }

private:
    bool empty_;
    QRegularExpression re_;
};

// Only the first element counts: ["*.h", "*.c"] filters by "*.h". Anything but a non-empty array
// gives the empty mask, which takes every name.
QString firstMask(const QJsonValue& filterList)
{
    if (!filterList.isArray() || filterList.toArray().isEmpty()) return {};
    return jsonValueText(filterList.toArray().at(0));
}

// A link to a folder that holds the link would list without end.
bool linksToAncestor(const QString& linkPath)
{
    const QFileInfo fi(linkPath);
    const QString target = fi.canonicalFilePath();
    // The folder of the link is made canonical too, as both sides must be free of links to be
    // compared as text. For "/a/b/up" pointing to "/a", here is "/a/b" and target "/a", so the
    // link is left out. The added slash keeps a target "/a/b" from matching a folder "/a/bc".
    const QString here = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return here == target || here.startsWith(target + QLatin1Char('/'));
}

// One entry of a listing, links followed.
struct Entry {
    QString name;
    bool isDir = false;
    // Stays 0 for a folder, whatever the file system reports for it.
    qint64 size = 0;
    struct timespec mtime {};
};

// The entries of a folder as listings show them, in name order: a link
// counts as what it points to; dangling links and links to a folder that
// holds them are left out.
QList<Entry> listEntries(const QString& dir, bool withDirs, const Mask& mask)
{
    QList<Entry> out;
    DIR* d = ::opendir(native(dir).constData());
    // A folder that cannot be opened looks like an empty one, so callers test beforehand that it
    // exists.
    if (!d) return out;
    // The descriptor belongs to the directory stream: closedir releases it, and it must not be
    // closed separately.
    const int dfd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st {};
        // Without AT_SYMLINK_NOFOLLOW the call follows links, so type, size and time below are
        // those of the target. An entry deleted since readdir returned it fails here as well and
        // is skipped.
        if (::fstatat(dfd, e->d_name, &st, 0) != 0) continue; // dangling link
        Entry entry;
        entry.name = QFile::decodeName(e->d_name);
        entry.isDir = S_ISDIR(st.st_mode);
        // The mask applies to files only; a folder is listed or not by withDirs alone, whatever
        // its name.
        if (entry.isDir) {
            if (!withDirs) continue;
            struct stat lst {};
            // st already describes the target, so whether the entry itself is a link has to come
            // from d_type. Some file systems leave that as DT_UNKNOWN, and only then is a second
            // query made that does not follow the link.
            const bool link = e->d_type == DT_LNK
                              || (e->d_type == DT_UNKNOWN && ::fstatat(dfd, e->d_name, &lst, AT_SYMLINK_NOFOLLOW) == 0
                                  && S_ISLNK(lst.st_mode));
            if (link && linksToAncestor(dir + QLatin1Char('/') + entry.name)) continue;
        } else if (!mask.matches(entry.name)) {
            continue;
        }
        entry.size = entry.isDir ? 0 : qint64(st.st_size);
        entry.mtime = st.st_mtim;
        out.append(entry);
    }
    ::closedir(d);
    // readdir returns entries in no defined order. The comparison goes by character code, so "B"
    // comes before "a".
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return out;
}

// The time-stamp pair (local time) of a file time.
void toStamp(const struct timespec& t, bool ms, std::int32_t& tsDate, std::int32_t& tsTime)
{
    // The Julian day of the stamp's day 1. Subtracting it and adding 1 below gives the same day
    // numbers as toStampOf.
    static const qint64 dayOne = QDate(1, 1, 1).toJulianDay();
    struct tm local {};
    const time_t sec = t.tv_sec;
    ::localtime_r(&sec, &local);
    // struct tm counts years from 1900 and months from 0, while QDate expects the full year and
    // months from 1.
    tsDate = std::int32_t(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).toJulianDay() - dayOne + 1);
    // 01:02:03.250 gives 3723 seconds, so 3723250 with milliseconds and 3723000 without.
    tsTime = ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + (ms ? int(t.tv_nsec / 1000000) : 0);
}

// A regular file opened for reading, over its descriptor.
class ReadOnlyFile : public QIODevice {
public:
    // The constructor reports failure only by leaving the device closed, so a caller must test
    // isOpen() before using it, as GetFile does.
    explicit ReadOnlyFile(const QString& path)
    {
        fd_ = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        // A folder can also be opened read-only, so the type has to be checked. Asking the
        // descriptor and not the path makes sure that the answer is about the very file that will
        // be read.
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ < 0) return;
        // The size is taken once, at opening; a file that grows later still reports this value.
        size_ = st.st_size;
        // Only the base class is opened here, which sets the mode and makes isOpen() true.
        // Unbuffered leaves QIODevice without a read buffer of its own over the descriptor.
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~ReadOnlyFile() override
    {
        if (fd_ >= 0) ::close(fd_);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }
    // Two positions have to move together: the descriptor's, from which readData reads, and the
    // one QIODevice keeps for pos().
    bool seek(qint64 pos) override { return ::lseek(fd_, pos, SEEK_SET) >= 0 && QIODevice::seek(pos); }

protected:
    qint64 readData(char* data, qint64 maxlen) override
    {
        const ssize_t n = ::read(fd_, data, size_t(maxlen));
        return n < 0 ? -1 : qint64(n);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    int fd_ = -1;
    qint64 size_ = 0;
};

bool needsTranslation(const QString& name) { return name.endsWith(QLatin1String(".tbd"), Qt::CaseInsensitive); }

// The size in an archive marker (64-bit), -1 when the name has none.
qint64 markerSize(const QString& name)
{
    // "a.h.__RA120" gives 120. "a.h" has no marker and "a.__RAx" no number after it, so both give
    // -1.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || !name.mid(dot).startsWith(kMarker)) return -1;
    bool ok = false;
    const qint64 v = name.mid(dot + kMarker.size()).toLongLong(&ok);
    return ok ? v : -1;
}

// "a.h.__RA120" gives "a.h", and a name without a marker comes back unchanged. The digits are not
// checked here, so callers looking for archive copies also require markerSize to be 0 or more.
QString markerBase(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && name.mid(dot).startsWith(kMarker) ? name.left(dot) : name;
}

// The time at which the agent started: what it reports for missing files.
const QDateTime& startTime()
{
    // Set at the first call and unchanged for the rest of the process, so repeated queries for
    // missing files report the same time.
    static const QDateTime t = QDateTime::currentDateTime();
    return t;
}

// A reply that is no number becomes 0, which no caller treats as a known code: writeFile then
// stops and keeps what it has, and removeEntries skips the entry it asked about.
int replyCode(const QJsonValue& reply)
{
    bool ok = false;
    const int v = jsonValueText(reply).trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Writes a file from `in` with progress to the callback in parameter
// `callback` (-1: none).  True when the file was written and kept.
bool writeFile(TRUDServerCall& c, int callback, const QString& target, std::int32_t tsDate, std::int32_t tsTime,
               qint64 size, QIODevice* in, bool ms, Refusal& refusal)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder)) {
        refusal = {kFailed, QStringLiteral("Cannot create directory %1").arg(folder)};
        return false;
    }
    QFile out;
    // NewOnly refuses an existing name, so two uploads into the same folder cannot share a
    // temporary file; a clash just leads to another random name, up to 16 times. The file lies in
    // the target's folder so that the rename below stays within one directory.
    for (int attempt = 0; attempt < 16 && !out.isOpen(); ++attempt) {
        out.setFileName(
            folder
            + QStringLiteral("/.~agent%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) break;
    }
    if (!out.isOpen()) {
        refusal = {kFailed, QStringLiteral("Cannot create file %1: %2").arg(target, out.errorString())};
        return false;
    }
    bool reporting = callback >= 0 && c.HasCallback(callback);
    if (reporting) c.CallBack(callback, QJsonValue(folder + QLatin1Char('/')));
    // An announced size of 0 is complete without any data. For any other size at least one block
    // must arrive, or the upload is refused and an existing target stays as it was.
    bool written = size == 0;
    bool aborted = false;
    QByteArray buf(kBlock, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        // A null stream reads as one that has already ended.
        const qint64 n = in ? in->read(buf.data(), kBlock) : 0;
        if (n > 0) {
            if (out.write(buf.constData(), n) != n) {
                refusal = {kFailed, QStringLiteral("Cannot write file %1: %2").arg(target, out.errorString())};
                out.close();
                out.remove();
                return false;
            }
            total += n;
            written = true;
        }
        if (reporting) {
            // The running total goes out as decimal text. For 20000 bytes read in full blocks the
            // callback sees "16384" and then "20000"; an empty file still gets one call with "0".
            const int reply = replyCode(c.CallBack(callback, QJsonValue(QString::number(total))));
            if (reply == 4) {
                reporting = false;
            } else if (reply != 1) {
                // Only reply 3 discards the data. Any other unknown reply leaves the loop with
                // aborted false, so the part written so far becomes the target and the call
                // succeeds.
                aborted = reply == 3;
                break;
            }
        }
        // Ends when the stream gives no more data or the total is exactly the announced size. The
        // second case saves a further read and a repeated progress call.
        if (n <= 0 || total == size) break;
    }
    if (!written || aborted) {
        out.close();
        out.remove();
        refusal = {kFailed, aborted ? QStringLiteral("The copy of %1 was cancelled").arg(target)
                                    : QStringLiteral("No data arrived for %1").arg(target)};
        return false;
    }
    // Buffered data has to reach the file before the time is set, as a later write would change
    // the time again. The time goes onto the temporary file, so the target appears with its final
    // time.
    out.flush();
    out.setFileTime(fromStamp(tsDate, tsTime, ms), QFileDevice::FileModificationTime);
    out.close();
    // rename replaces an existing target in one step: a reader finds either the old file or the
    // complete new one.
    if (::rename(native(out.fileName()).constData(), native(target).constData()) != 0) {
        refusal = {
            kFailed,
            QStringLiteral("Cannot create file %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno)))};
        out.remove();
        return false;
    }
    return true;
}

// Removes the entries of dir (files by mask, folders with subfolders),
// asking the callback as a filter and reporting deletions.  False when
// the walk was stopped.
struct RemovalState {
    TRUDServerCall& call;
    int callback;
    // Questions before a deletion and notices after it are silenced separately: reply 4 to a
    // question ends only the questions, reply 4 to a notice only the notices. Without a callback
    // both flags are false and the callback index is not used.
    bool asking;
    bool reporting;
};

void notice(RemovalState& st, const QString& dir, const QString& name)
{
    if (!st.reporting) return;
    // The leading false marks a notice, where removeEntries sends true for a question. A deleted
    // folder is given by its path with an empty name. Replies other than 4 have no effect, since
    // the entry is already gone.
    if (replyCode(st.call.CallBack(st.callback, QJsonArray{false, dir, name})) == 4) st.reporting = false;
}

bool removeEntries(RemovalState& st, const QString& dir, bool subDirs, const Mask& mask)
{
    const QString prefix = dir + QLatin1Char('/');
    // QDir leaves dangling links out of a listing unless System is set, and these have to be
    // removed too.
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (subDirs) filters |= QDir::Dirs;
    // The list is complete before the first deletion, so removing entries does not disturb the
    // walk.
    for (const QFileInfo& fi : QDir(dir).entryInfoList(filters, QDir::Name)) {
        // isDir() follows links. Without the second test a link to a folder would be entered and
        // the contents of its target deleted; as it stands, the link is matched by the mask and
        // unlinked.
        const bool isDir = fi.isDir() && !fi.isSymLink();
        if (!isDir && !mask.matches(fi.fileName())) continue;
        if (st.asking) {
            const int answer = replyCode(st.call.CallBack(st.callback, QJsonArray{true, prefix, fi.fileName(), isDir}));
            // Stops the whole walk, as each level of the recursion passes the false upwards. What
            // has been deleted by then stays deleted.
            if (answer == 3) return false;
            // Takes this entry and all later ones without asking. Any reply other than 1, 3 or 4
            // skips the entry, and for a folder that means everything below it.
            if (answer == 4) st.asking = false;
            else if (answer != 1) continue;
        }
        if (isDir) {
            if (!removeEntries(st, fi.filePath(), subDirs, mask)) return false;
            // rmdir fails while the folder still holds something, and that is no error here. With
            // the mask "*.o", a folder holding a.o and b.c loses a.o and stays, without a notice.
            if (::rmdir(native(fi.filePath()).constData()) == 0) notice(st, fi.filePath(), QString());
        } else if (::unlink(native(fi.filePath()).constData()) == 0) {
            notice(st, prefix, fi.fileName());
        }
    }
    return true;
}

// Deletes everything below dir not in keep; true when all went.
bool cleanEntries(RemovalState& st, const QString& dir, const QSet<QString>& keep)
{
    const QString prefix = dir + QLatin1Char('/');
    // Turns false as soon as something is kept, which tells the level above that this folder is
    // not empty and must not be removed. Keeping "/s/a/b.txt" thus preserves both "/s/a" and "/s",
    // while "/s/a/c.txt" goes.
    bool all = true;
    for (const QFileInfo& fi :
         QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString full = fi.filePath();
        // The set holds full paths in folded case, so the path must be folded in the same way. A
        // folder named in the set is kept with all its contents, as the walk does not enter it.
        if (keep.contains(full.toCaseFolded())) {
            all = false;
            continue;
        }
        if (fi.isDir() && !fi.isSymLink()) {
            if (!cleanEntries(st, full, keep)) {
                all = false;
                continue;
            }
            // Unlike in removeEntries, a failed deletion ends the whole walk: the exception passes
            // through every level to cleanDir.
            if (::rmdir(native(full).constData()) != 0)
                throw Exception(QStringLiteral("Unable to delete directory: %1").arg(full));
            notice(st, full, QString());
        } else {
            if (::unlink(native(full).constData()) != 0)
                throw Exception(QStringLiteral("Unable to delete file: %1").arg(full));
            notice(st, prefix, fi.fileName());
        }
    }
    return all;
}

QString expandVariables(const QString& text, const QMap<QString, QString>& environment)
{
    // ${NAME}, $(NAME) (the host's form, as in "$(Outrider)") and $NAME.
    static const QRegularExpression var(QStringLiteral(
        "\\$\\{([A-Za-z_][A-Za-z0-9_]*)\\}|\\$\\(([A-Za-z_][A-Za-z0-9_]*)\\)|\\$([A-Za-z_][A-Za-z0-9_]*)"));
    QString out;
    qsizetype at = 0;
    // Just one of the three groups takes part in a match, and a name has at least one character,
    // so the non-empty group is the name. Names are read as far as they go: "$HOMEdir" asks for
    // "HOMEdir".
    for (auto it = var.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        const QString name = !m.captured(1).isEmpty()   ? m.captured(1)
                             : !m.captured(2).isEmpty() ? m.captured(2)
                                                        : m.captured(3);
        // The given environment goes before that of the process, and a name found in neither
        // becomes empty text. Inserted values are not searched for further variables.
        out +=
            environment.contains(name) ? environment.value(name) : qEnvironmentVariable(name.toLocal8Bit().constData());
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

} // namespace

// True means that the call has been answered and the method must return without setting results.
// Scripts are keyed by what follows the first dot of the method name, so "X.PutFile" looks up
// "PutFile".
bool StandInAgent::answeredByScript(TRUDServerCall& c)
{
    if (!settings_.scripts.contains(c.Method().name.section(QLatin1Char('.'), 1))) return false;
    scripted(c);
    return true;
}

// ---- uploads and copies --------------------------------------------------------------

namespace {

// Serves both upload methods: parameters 0 to 6 are the same for them, and the result is the last
// parameter, wherever a callback moves it.
void putFile(TRUDServerCall& c, const Settings& s, int callback)
{
    const std::int32_t flags = c.GetInt32(6);
    const qint64 size = c.GetInt64(4);
    QString target = resolvePath(s.scratchDir, c.GetString(0), c.GetString(1));
    const bool archive = (flags & 2) != 0;
    // An upload of "a.h" with 120 bytes is stored as "a.h.__RA120".
    if (archive) target += kMarker + QString::number(size);
    Refusal refusal{0, {}};
    const bool ok = writeFile(c, callback, target, c.GetInt32(2), c.GetInt32(3), size, c.GetStream(5),
                              keepsMilliseconds(s.platform), refusal);
    // Older copies go only after the new one is in place, so a failed upload leaves them
    // untouched. A plain "a.h" has the same base name but no marker size, and is therefore spared.
    if (ok && archive) {
        // Copies of the file with another size go.
        const QFileInfo t(target);
        const QString base = markerBase(t.fileName());
        for (const QFileInfo& fi : QDir(t.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden))
            if (fi.fileName() != t.fileName() && markerBase(fi.fileName()) == base && markerSize(fi.fileName()) >= 0)
                QFile::remove(fi.filePath());
    }
    if (!ok) setAgentLastError(c, refusal.code, refusal.text);
    c.SetBool(c.ParamCount() - 1, ok);
}

void putRemoteFile(TRUDServerCall& c, const Settings& s, int callback)
{
    // Parameter 5 is a path on the agent's host here, not a stream, so the data never travels over
    // the connection.
    const QString source = resolvePath(s.scratchDir, QString(), c.GetString(5));
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly)) {
        setAgentLastError(c, kFileMissing, QStringLiteral("File does not exist: %1").arg(source));
        c.SetBool(c.ParamCount() - 1, false);
        return;
    }
    const QString target = resolvePath(s.scratchDir, c.GetString(0), c.GetString(1));
    Refusal refusal{0, {}};
    const bool ok = writeFile(c, callback, target, c.GetInt32(2), c.GetInt32(3), in.size(), &in,
                              keepsMilliseconds(s.platform), refusal);
    if (!ok) setAgentLastError(c, refusal.code, refusal.text);
    c.SetBool(c.ParamCount() - 1, ok);
}

} // namespace

void StandInAgent::PutFile(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    // Recorded before the work starts, so failed uploads appear as well, while scripted calls have
    // already returned above.
    record({{"method", "PutFile"}, {"dir", c.GetString(0)}, {"name", c.GetString(1)}});
    putFile(c, settings_, -1);
}

void StandInAgent::PutFileEx(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    record({{"method", "PutFileEx"}, {"dir", c.GetString(0)}, {"name", c.GetString(1)}});
    putFile(c, settings_, 7);
}

void StandInAgent::PutRemoteFile(TRUDServerCall& c)
{
    if (!answeredByScript(c)) putRemoteFile(c, settings_, -1);
}

void StandInAgent::PutRemoteFileEx(TRUDServerCall& c)
{
    if (!answeredByScript(c)) putRemoteFile(c, settings_, 6);
}

// ---- fetching and listing ----------------------------------------------------------------

void StandInAgent::GetFile(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    const QString path = resolvePath(settings_.scratchDir, QString(), c.GetString(0));
    auto file = std::make_unique<ReadOnlyFile>(path);
    if (!file->isOpen()) {
        setAgentLastError(c, kFileMissing, QStringLiteral("File does not exist: %1").arg(path));
        c.SetInt64(3, -1);
        return; // no stream
    }
    // The size must be read before the next line, which moves the file away and leaves the pointer
    // null.
    c.SetInt64(3, file->size());
    c.SetStream(5, std::move(file));
}

void StandInAgent::ListFiles(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    const QString dir = resolvePath(settings_.scratchDir, QString(), c.GetString(0));
    if (!QFileInfo(dir).isDir()) {
        setAgentLastError(c, kDirMissing, QStringLiteral("Directory does not exist: %1").arg(dir));
        return;
    }
    const bool stamps = c.GetBool(2);
    const bool ms = keepsMilliseconds(settings_.platform);
    // The resolved folder comes first, then each entry as two texts (name, attribute) or, with
    // stamps, five (also date, time and size). A folder without entries thus gives an array of one
    // element.
    QJsonArray out{dir};
    for (const Entry& e : listEntries(dir, (c.GetInt32(1) & kDirAttr) != 0, Mask(QString()))) {
        out.append(e.name);
        out.append(QString::number(e.isDir ? kDirAttr : kFileAttr));
        if (stamps) {
            std::int32_t d = 0, t = 0;
            toStamp(e.mtime, ms, d, t);
            out.append(QString::number(d));
            out.append(QString::number(t));
            out.append(QString::number(e.size));
        }
    }
    c.SetJson(3, out);
}

void StandInAgent::ListFilesEx(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    const QString dir = resolvePath(settings_.scratchDir, QString(), c.GetString(0));
    if (!QFileInfo(dir).isDir()) {
        setAgentLastError(c, kDirMissing, QStringLiteral("Directory does not exist: %1").arg(dir));
        return;
    }
    const bool ms = keepsMilliseconds(settings_.platform);
    // After the folder every entry takes exactly six texts, the last being "t" or "f" for
    // translation.
    QJsonArray out{dir};
    for (const Entry& e : listEntries(dir, (c.GetInt32(1) & kDirAttr) != 0, Mask(firstMask(c.GetJson(2))))) {
        std::int32_t d = 0, t = 0;
        toStamp(e.mtime, ms, d, t);
        out.append(e.name);
        out.append(QString::number(e.isDir ? kDirAttr : kFileAttr));
        out.append(QString::number(d));
        out.append(QString::number(t));
        out.append(QString::number(e.size));
        out.append(!e.isDir && needsTranslation(e.name) ? QStringLiteral("t") : QStringLiteral("f"));
    }
    c.SetJson(3, out);
}

void StandInAgent::FileExists(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    const QString asked = c.GetString(0);
    const QString path = resolvePath(settings_.scratchDir, QString(), asked);
    const QFileInfo fi(path);
    // The path goes back as the client wrote it, not in its resolved form.
    c.SetString(0, asked);
    if (!fi.exists()) {
        setAgentLastError(c, kFileMissing, QStringLiteral("File does not exist: %1").arg(path));
        c.SetBool(6, false);
        return;
    }
    std::int32_t d = 0, t = 0;
    toStampOf(fi.lastModified(), keepsMilliseconds(settings_.platform), d, t);
    c.SetInt32(1, d);
    c.SetInt32(2, t);
    c.SetInt64(3, fi.isDir() ? 0 : fi.size());
    c.SetInt32(4, fi.isDir() ? kDirAttr : kFileAttr);
    c.SetBool(5, !fi.isDir() && needsTranslation(fi.fileName()));
    c.SetBool(6, true);
}

void StandInAgent::FileExistsEx(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    const bool archive = (c.GetInt32(5) & 2) != 0;
    const bool ms = keepsMilliseconds(settings_.platform);
    const QString path = resolvePath(settings_.scratchDir, c.GetString(0), c.GetString(1));
    // These values stand when nothing is found: the time and the size -1 are sent even then, and
    // only parameter 6 tells a missing file from a found one.
    QDateTime time = startTime();
    qint64 size = -1;
    bool found = false;
    const QFileInfo fi(path);
    if (fi.exists() && !fi.isDir()) {
        time = fi.lastModified();
        // The bytes on disk are in archive form, so the size of the file itself comes from its
        // name.
        size = archive ? markerSize(fi.fileName()) : fi.size();
        found = true;
    } else if (archive) {
        // Another size of the archived file.
        const QString base = markerBase(fi.fileName());
        // Asking for "a.h.__RA120" when only "a.h.__RA90" is there reports that file as found with
        // size 90. If several sizes exist, the first in name order is taken.
        for (const QFileInfo& other : QDir(fi.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (markerBase(other.fileName()) == base && markerSize(other.fileName()) >= 0) {
                time = other.lastModified();
                size = markerSize(other.fileName());
                found = true;
                break;
            }
        }
    }
    std::int32_t d = 0, t = 0;
    toStampOf(time, ms, d, t);
    c.SetInt32(2, d);
    c.SetInt32(3, t);
    c.SetInt64(4, size);
    c.SetBool(6, found);
}

// ---- removal and cleaning ---------------------------------------------------------------

namespace {

void removeFile(TRUDServerCall& c, const Settings& s, int callback)
{
    const QString path = resolvePath(s.scratchDir, QString(), c.GetString(0));
    const QFileInfo fi(path);
    const int result = c.ParamCount() - 1;
    // exists() follows links and is false for a dangling one, so links are tested separately:
    // dangling links and links to folders can be removed, a real folder is refused.
    if ((!fi.exists() && !fi.isSymLink()) || (fi.isDir() && !fi.isSymLink())) {
        setAgentLastError(c, kFileMissing, QStringLiteral("File does not exist: %1").arg(path));
        c.SetBool(result, false);
        return;
    }
    if (::unlink(native(path).constData()) != 0) {
        setAgentLastError(c, kFailed, QStringLiteral("Unable to delete file: %1").arg(path));
        c.SetBool(result, false);
        return;
    }
    // Sent after the deletion, in the same form as notice uses; the reply is not looked at.
    if (callback >= 0 && c.HasCallback(callback))
        c.CallBack(callback, QJsonArray{false, fi.absolutePath() + QLatin1Char('/'), fi.fileName()});
    c.SetBool(result, true);
}

void removeFiles(TRUDServerCall& c, const Settings& s, int callback)
{
    const QString dir = resolvePath(s.scratchDir, QString(), c.GetString(0));
    const int result = c.ParamCount() - 1;
    if (!QFileInfo(dir).isDir()) {
        setAgentLastError(c, kDirMissing, QStringLiteral("Directory does not exist: %1").arg(dir));
        c.SetBool(result, false);
        return;
    }
    const bool withCallback = callback >= 0 && c.HasCallback(callback);
    RemovalState st{c, callback, withCallback, withCallback};
    // The outcome of the walk is not passed on: the call succeeds even if a reply stopped it or
    // some entries could not be deleted.
    removeEntries(st, dir, c.GetBool(1), Mask(firstMask(c.GetJson(2))));
    c.SetBool(result, true);
}

void cleanDir(TRUDServerCall& c, const Settings& s, int callback)
{
    const int result = c.ParamCount() - 1;
    const QString raw = c.GetString(0);
    const QString dir = resolvePath(s.scratchDir, QString(), raw);
    if (!QFileInfo(dir).isDir()) {
        c.SetBool(result, true); // nothing to clean
        return;
    }
    // The kept files: one path a line, relative to the folder or beginning
    // with the folder as the client named it.
    QString rawPrefix = QString(raw).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // With the trailing slash, the folder "out/bin" does not match an entry such as "out/bin2/a".
    if (!rawPrefix.endsWith(QLatin1Char('/'))) rawPrefix += QLatin1Char('/');
    QSet<QString> keep;
    if (QIODevice* in = c.GetStream(1)) {
        for (QByteArray line : in->readAll().split('\n')) {
            // Trimming also takes off the carriage return of lines that end in CR LF.
            QString entry = QString::fromUtf8(line).trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (entry.isEmpty()) continue;
            if (entry.startsWith(rawPrefix, Qt::CaseInsensitive)) entry = entry.mid(rawPrefix.size());
            // With the folder named "out\bin", the line "out\bin\a.dll" is cut to "a.dll" and
            // completed with the resolved folder. Entries that are still absolute are used as they
            // are. Case folding must match the lookup in cleanEntries.
            keep.insert(QDir::cleanPath(entry.startsWith(QLatin1Char('/')) ? entry : dir + QLatin1Char('/') + entry)
                            .toCaseFolded());
        }
    }
    const bool withCallback = callback >= 0 && c.HasCallback(callback);
    // Cleaning asks no questions; the callback only receives notices.
    RemovalState st{c, callback, false, withCallback};
    try {
        // The folder itself goes only if nothing in it was kept. Without a stream, or with an
        // empty list, everything is deleted, the folder included.
        if (cleanEntries(st, dir, keep)) {
            if (::rmdir(native(dir).constData()) != 0)
                throw Exception(QStringLiteral("Unable to delete directory: %1").arg(dir));
            notice(st, dir + QLatin1Char('/'), QString());
        }
    } catch (const Exception& e) {
        // Reports the first failure; entries deleted before it are not restored.
        setAgentLastError(c, kFailed, e.Message());
        c.SetBool(result, false);
        return;
    }
    c.SetBool(result, true);
}

} // namespace

void StandInAgent::RemoveFile(TRUDServerCall& c)
{
    if (!answeredByScript(c)) removeFile(c, settings_, -1);
}

void StandInAgent::RemoveFileEx(TRUDServerCall& c)
{
    // The number is the position of the callback among the parameters of this method, here right
    // after the path; the plain forms pass -1.
    if (!answeredByScript(c)) removeFile(c, settings_, 1);
}

void StandInAgent::RemoveFiles(TRUDServerCall& c)
{
    if (!answeredByScript(c)) removeFiles(c, settings_, -1);
}

void StandInAgent::RemoveFilesEx(TRUDServerCall& c)
{
    if (!answeredByScript(c)) removeFiles(c, settings_, 3);
}

void StandInAgent::CleanDir(TRUDServerCall& c)
{
    if (!answeredByScript(c)) cleanDir(c, settings_, -1);
}

void StandInAgent::CleanDirEx(TRUDServerCall& c)
{
    if (!answeredByScript(c)) cleanDir(c, settings_, 2);
}

// ---- links, folders, path expansion ------------------------------------------------------

void StandInAgent::GetSymLinkInfo(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    const QString path = resolvePath(settings_.scratchDir, QString(), c.GetString(0));
    const QFileInfo fi(path);
    // A dangling link is accepted here, and its second element is then empty, as a canonical path
    // exists only for a file that exists.
    if (!fi.exists() && !fi.isSymLink()) {
        setAgentLastError(c, kFileMissing, QStringLiteral("File does not exist: %1").arg(path));
        return;
    }
    // [link text, resolved target] for a link; empty for anything else.
    c.SetJson(1, fi.isSymLink() ? QJsonArray{fi.symLinkTarget(), fi.canonicalFilePath()} : QJsonArray{});
}

void StandInAgent::GetSymLinkTargetPath(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    const QString asked = c.GetString(0);
    const QString path = resolvePath(settings_.scratchDir, QString(), asked);
    const QFileInfo fi(path);
    // exists() follows the link, so a dangling one fails here, although GetSymLinkInfo answers for
    // it.
    if (!fi.exists()) {
        setAgentLastError(c, kFileMissing, QStringLiteral("File does not exist: %1").arg(path));
        c.SetBool(2, false);
        return;
    }
    if (!fi.isSymLink()) {
        c.SetString(1, asked);
        c.SetBool(2, true);
        return;
    }
    // The final target; where it lies in the folder of the link, it is
    // named through that folder as the client named it.
    QString target = fi.canonicalFilePath();
    // If "/s" is itself a link to "/data/s" and "/s/lib.so" points to "lib.so.1", the canonical
    // target "/data/s/lib.so.1" begins with "/data/s/" and is returned as "/s/lib.so.1". A target
    // elsewhere keeps its canonical path.
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath() + QLatin1Char('/');
    if (target.startsWith(folder)) target = fi.absolutePath() + QLatin1Char('/') + target.mid(folder.size());
    c.SetString(1, target);
    c.SetBool(2, true);
}

void StandInAgent::CreateSymLink(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    // Only the separators are changed. The target is not resolved against the scratch directory,
    // so a relative one keeps its meaning from the folder of the link.
    const QString target = QString(c.GetString(0)).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString link = resolvePath(settings_.scratchDir, QString(), c.GetString(1));
    QDir().mkpath(QFileInfo(link).absolutePath());
    // symlink neither replaces an existing entry nor needs the target to exist. If the parent
    // folder could not be made above, that shows up here as the failure.
    const bool ok = ::symlink(native(target).constData(), native(link).constData()) == 0;
    if (!ok)
        setAgentLastError(
            c, kFailed,
            QStringLiteral("Unable to create link %1: %2").arg(link, QString::fromLocal8Bit(std::strerror(errno))));
    c.SetBool(2, ok);
}

void StandInAgent::DirExists(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    // A missing folder is an ordinary false without a last error; a link to a folder counts as a
    // folder.
    c.SetBool(1, QFileInfo(resolvePath(settings_.scratchDir, QString(), c.GetString(0))).isDir());
}

void StandInAgent::ExpandPath(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    // Variables are replaced first, so that one holding an absolute path makes the whole path
    // absolute instead of placing it below the scratch directory. Whether the path exists is not
    // checked.
    c.SetString(1,
                resolvePath(settings_.scratchDir, QString(), expandVariables(c.GetString(0), settings_.environment)));
    c.SetBool(2, true);
}

void StandInAgent::ExpandAllPaths(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    QStringList out;
    // Empty parts are dropped: "a;;b" gives two paths. The split comes before the expansion, so a
    // ";" inside a variable's value does not begin a new path.
    for (const QString& p : c.GetString(0).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << resolvePath(settings_.scratchDir, QString(), expandVariables(p, settings_.environment));
    c.SetString(1, out.join(QLatin1Char(';')));
    c.SetBool(2, true);
}

} // namespace standin
