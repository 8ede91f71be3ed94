// File helpers of unit PolyxUtils: temporary files, the file-date rule, path
// normalisation, numbers, settings reads and its start-up and shut-down.
#include "translationkernel/PolyxUtils.h"

#include "hostcore/HostExceptions.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <memory>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files to delete at shut-down; destroying the list deletes them. It is created by initialization
// or by the first PolyxAddTempFile, whichever comes first.
std::unique_ptr<TPolyxTempFileList> gTempFiles;
// Path with a trailing delimiter; empty until the folder is first needed, and again after
// finalization.
QString gPrivateTemp;

bool isSep(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// Length of the drive part: "C:", "\\server" (or "//server"), or the "/" of
// a POSIX path; 0 when there is none.
qsizetype drivePart(const QString& s)
{
    if (s.size() >= 2 && s[1] == QLatin1Char(':') && s[0].isLetter()) return 2;
    if (s.size() >= 2 && isSep(s[0]) && isSep(s[1])) {
        // The scan starts after the two separators and stops at the next one, so "\\srv\share"
        // gives 5, the length of "\\srv".
        qsizetype i = 2;
        while (i < s.size() && !isSep(s[i])) ++i;
        return i;
    }
    if (s.startsWith(QLatin1Char('/'))) return 1;
    return 0;
}

// "\" for Windows-form paths (drive letter or UNC), "/" otherwise.
QChar separatorFor(const QString& s)
{
    const qsizetype d = drivePart(s);
    if (d >= 2) return QLatin1Char('\\');
    if (d == 1) return QLatin1Char('/');
    // Without a drive part, the path must contain backslashes and no slash to count as Windows
    // form; a mixed path gets "/".
    return (s.contains(QLatin1Char('\\')) && !s.contains(QLatin1Char('/'))) ? QLatin1Char('\\') : QLatin1Char('/');
}

void deleteFile(const QString& name)
{
    QFileInfo fi(name);
    // exists() follows links, so a link whose target is gone has to be found by the second test.
    if (!fi.exists() && !fi.isSymLink()) return;
    // Read-only files go too.
    QFile::setPermissions(name, QFile::permissions(name) | QFileDevice::WriteOwner);
    QFile::remove(name);
}

} // namespace

// Case-sensitive, so two names that differ only in case are different files to the list.
int TPolyxFileNameList::CompareStrings(const QString& a, const QString& b) const { return a.compare(b); }

TPolyxTempFileList::~TPolyxTempFileList()
{
    // Runs backwards, so removing an entry does not shift those still to come.
    for (int i = Count() - 1; i >= 0; --i) {
        deleteFile(Strings(i));
        Delete(i);
    }
}

// ---- settings ----------------------------------------------------------------------

int TPolyxRegistry::SafeReadInt(const QString& key, int defaultValue)
{
    // Reads a number stored either as an integer or as text: "42" gives 42, while text that is no
    // number, another type or a registry error gives the default.
    try {
        switch (GetDataType(key)) {
        case rdInteger: return ReadInteger(key);
        case rdString:
        case rdExpandString: {
            int v = 0;
            return TryStrToInt(ReadString(key), v) ? v : defaultValue;
        }
        default: return defaultValue;
        }
    } catch (const ERegistryException&) {
        return defaultValue;
    }
}

QString TPolyxRegistry::SafeReadStr(const QString& key, const QString& defaultValue)
{
    try {
        const TRegDataType t = GetDataType(key);
        if (t == rdString || t == rdExpandString) return ReadString(key);
        return defaultValue;
    } catch (const ERegistryException&) {
        return defaultValue;
    }
}

QString PolyxRegReadWideString(TRegistry& registry, const QString& name)
{
    if (!registry.ValueExists(name)) return QString();
    // Unlike SafeReadStr, a value of the wrong type is an error here; a missing value gives an
    // empty string.
    const TRegDataType t = registry.GetDataType(name);
    if (t != rdString && t != rdExpandString)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    QString s = registry.ReadString(name);
    // A terminating zero stored with the text is not part of it.
    const qsizetype nul = s.indexOf(QChar(0));
    if (nul >= 0) s.truncate(nul);
    return s;
}

void PolyxRegWriteWideString(TRegistry& registry, const QString& name, const QString& value)
{
    registry.WriteString(name, value);
}

// ---- routines ----------------------------------------------------------------------

QString GetTempDir() { return IncludeTrailingPathDelimiter(QDir::tempPath()); }

// Creates the folder on the first call and returns the same one afterwards. If creation fails the
// result is empty, and the next call tries again.
QString PolyxPrivateTempDir()
{
    if (gPrivateTemp.isEmpty()) {
        // mkdtemp replaces the X characters in place, so the template must be a writable buffer.
        QByteArray templ = QFile::encodeName(QDir::tempPath() + QStringLiteral("/polyx-%1-XXXXXX").arg(getuid()));
        // mkdtemp makes the folder with mode 0700 under a fresh name.
        if (char* made = mkdtemp(templ.data())) gPrivateTemp = IncludeTrailingPathDelimiter(QFile::decodeName(made));
    }
    return gPrivateTemp;
}

// Creates an empty file in the private folder and returns its path, or an empty string on failure.
// The first choice is the name itself, then a number before the extension: "a.txt", "a-1.txt",
// "a-2.txt". The file is not entered in the list of temporary files, so removing it early is up to
// the caller.
QString PolyxCreateTempFile(const QString& baseName)
{
    const QString dir = PolyxPrivateTempDir();
    if (dir.isEmpty() || !kx::isSafeFileName(baseName)) return QString();
    const QString base = QFileInfo(baseName).completeBaseName();
    const QString ext = QFileInfo(baseName).suffix();
    for (int n = 0; n < 10000; ++n) {
        QString name =
            n == 0 ? baseName
                   : QStringLiteral("%1-%2").arg(base).arg(n) + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
        const QString path = dir + name;
        // O_EXCL makes the existence test and the creation one step, so an existing file is not
        // opened by mistake.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // A taken name is the one error that another number can cure.
        if (errno != EEXIST) return QString();
    }
    return QString();
}

// Puts "~" in front of the extension: "app.orc" becomes "app.~orc". A name without a dot gets ".~"
// at the end, and a dot in a folder name does not count, so "dir.d/notes" becomes "dir.d/notes.~".
QString PolyxMakeBackupFileName(const QString& fileName)
{
    // The extension of the name part (after the last separator).
    qsizetype nameStart = fileName.size();
    while (nameStart > 0 && !isSep(fileName[nameStart - 1])) --nameStart;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart) return fileName + QStringLiteral(".~");
    return fileName.left(dot + 1) + QLatin1Char('~') + fileName.mid(dot + 1);
}

QString FormatPath(const QString& s)
{
    if (s.isEmpty()) return QStringLiteral("./");
    QString r = s;
    while (r.startsWith(QLatin1Char('\\'))) r.remove(0, 1);
    if (r.isEmpty()) return QStringLiteral("./");
    if (!isSep(r.back())) r += separatorFor(r);
    return r;
}

// Puts a relative name under base2, and the result under base1 if it still has no root, then
// resolves the dots. For "/p", "src" and "../a.orc" the path is first "/p/src/../a.orc" and ends
// as "/p/a.orc".
QString AbsoluteFileName(const QString& base1, const QString& base2, const QString& fileName)
{
    QString path = fileName;
    if (drivePart(path) == 0) path = FormatPath(base2) + path;
    if (drivePart(path) == 0) path = FormatPath(base1) + path;
    const QChar sep = separatorFor(path);
    QStringList parts;
    QString cur;
    for (const QChar c : path) {
        if (isSep(c)) {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur;
    for (qsizetype i = 0; i < parts.size();) {
        if (parts[i] == QLatin1String(".")) {
            parts.removeAt(i);
        } else if (parts[i] == QLatin1String("..") && i > 1) {
            parts.removeAt(i);
            parts.removeAt(i - 1);
            // Two parts are gone, so one step back lands on the part that followed "..".
            --i;
        } else {
            ++i;
        }
    }
    return parts.join(sep);
}

int PolyxAddTempFile(const QString& fileName)
{
    if (!gTempFiles) gTempFiles = std::make_unique<TPolyxTempFileList>();
    return gTempFiles->Add(fileName);
}

void PolyxRemoveTempFile(const QString& fileName, bool deleteIt)
{
    if (!gTempFiles) return;
    const int i = gTempFiles->IndexOf(fileName);
    // A file that is not listed is left on disk, even when deleteIt is true.
    if (i < 0) return;
    if (deleteIt) deleteFile(fileName);
    gTempFiles->Delete(i);
}

TDateTime PolyxFileDateResolution(TDateTime dateTime)
{
    const qint64 ms = kx::toUnixMSecs(dateTime);
    // Floor to an even number of seconds (also before 1970).
    qint64 secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    // The remainder of a negative number can be -1 in C++, so it is brought to 0 or 1 first. 5999
    // ms gives second 5 and then 4; -1 ms gives second -1 and then -2.
    secs -= ((secs % 2) + 2) % 2;
    return kx::fromUnixMSecs(secs * 1000);
}

// Date in the two-second steps that the notes record; 0 stands for a missing file or an unreadable
// date.
TDateTime DateOfFile(const QString& fileName)
{
    TDateTime age = 0;
    if (!QFileInfo(fileName).isFile() || !FileAge(fileName, age)) return 0;
    return PolyxFileDateResolution(age);
}

// Returns the exact date without rounding, so it should not be compared with a result of
// DateOfFile.
TDateTime PolyxGetFileDate(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    TDateTime age = 0;
    return FileAge(fileName, age) ? age : 0;
}

void PolyxSetFileDate(const QString& fileName, TDateTime dateTime)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadWrite)) return;
    f.close();
    // Rounded as in DateOfFile, so a date set here and read there compares equal. The file is
    // closed beforehand, so closing it cannot touch the date again.
    FileSetDate(fileName, PolyxFileDateResolution(dateTime));
}

QString PolyxFloatToStr(double x) { return FloatToStr(x); }

double PolyxStrToFloat(const QString& s) { return StrToFloat(s); }

// Removes the "&" that marks a shortcut letter: "&Open" becomes "Open". A doubled "&&" stays
// doubled, and a single "&" at the very end stays too, as no letter follows it.
QString TrimPickLetter(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
            if (s[i + 1] == QLatin1Char('&')) {
                r += QLatin1String("&&");
                ++i;
            }
            continue; // "&x": the mark goes, x is taken next
        }
        r += s[i];
    }
    return r;
}

// Takes the 1-based positions of the characters just before and just after a match. For "cat" in
// "cats" these are 0 and 4, and the "s" makes the result false; a position outside the text counts
// as a boundary. Only ASCII letters and digits belong to a word, so an accented letter is a
// boundary.
bool IsWholeWordW(const QString& text, int posBefore, int posAfter)
{
    auto isAlnum = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    };
    if (posBefore > 0 && posBefore <= text.size() && isAlnum(text[posBefore - 1])) return false;
    if (posAfter > 0 && posAfter <= text.size() && isAlnum(text[posAfter - 1])) return false;
    return true;
}

namespace PolyxUtils {

void initialization()
{
    // A list made by an earlier PolyxAddTempFile is kept, so its entries are not lost.
    if (!gTempFiles) gTempFiles = std::make_unique<TPolyxTempFileList>();
}

void finalization()
{
    // Deletes every file still listed.
    gTempFiles.reset();
    if (!gPrivateTemp.isEmpty()) {
        QDir(gPrivateTemp).removeRecursively();
        // Emptied so that a later request makes a new folder instead of using the removed one.
        gPrivateTemp.clear();
    }
}

} // namespace PolyxUtils
