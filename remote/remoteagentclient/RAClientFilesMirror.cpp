// The agent client's local mirror: path forms, the mirror place of remote
// paths below the system root (checked to stay below it), local file
// information and removal from the mirror.
#include "RAClientFilesSupport.h"

#include "RAPathFilter.h"
#include "RAUtils.h"

#include "rtl/FileUtils.h"
#include "rtl/PathForms.h"
#include "rtl/Paths.h"
#include "rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RAClientBase {

using namespace FilesSupport;

namespace {

const QString SOutsideLocalFolder = QStringLiteral("The agent named a file outside the local folder: %1");

// Prefix that stands for the root of a local POSIX path in the mirror form.
const QString RootDrive = QStringLiteral("root__drive");

// The system root as the file system resolves it, with a trailing "/"
// (the form in which checked local paths come back).
QString CanonicalRoot(const QString& Root)
{
    const QString canonical = QFileInfo(Root).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so such a root is kept as given.
    // The closing "/" matters to prefix tests: "/sdk/rootB" begins with "/sdk/root" but not with
    // "/sdk/root/".
    return IncludeTrailingPathDelimiter(canonical.isEmpty() ? Root : canonical);
}

// A DOS-style packed date (high word) and time (low word); 0 when it
// names no time.
TDateTime DosDateTimeToDateTime(std::int32_t Packed)
{
    // Unpacks bit fields: 0x5A2163C5 gives date 0x5A21 (45 + 1980 = 2025, month 1, day 1) and time
    // 0x63C5 (12 hours, 30 minutes, 5 * 2 = 10 seconds). A packed 0 has month 0, which the date
    // encoding refuses, so the result is 0.
    const auto v = std::uint32_t(Packed);
    const Word date = Word(v >> 16);
    const Word time = Word(v & 0xFFFF);
    TDateTime d = 0, t = 0;
    if (!TryEncodeDate(Word((date >> 9) + 1980), Word((date >> 5) & 0x0F), Word(date & 0x1F), d)) return 0;
    if (!TryEncodeTime(Word(time >> 11), Word((time >> 5) & 0x3F), Word((time & 0x1F) * 2), 0, t)) return 0;
    return ComposeDateTime(d, t);
}

} // namespace

// ---- path forms ----------------------------------------------------------------------

QString TRAClient::FixupDestinationDir(const QString& Path, bool LocalPath)
{
    const QString p = kx::toWindowsPath(Path);
    // The drive letter becomes a plain lower-case folder name, so paths of different drives cannot
    // collide: "C:\Work\a.cpp" turns into "c__drive\Work\a.cpp".
    if (kx::isDrivePath(p)) return p.at(0).toLower() + QStringLiteral("__drive\\") + p.mid(3);
    // With LocalPath set, "/home/me/a" becomes "root__drive\home\me\a". Without it a leading "\"
    // stays, and FormFileName later strips it to place the path below the system root.
    if (LocalPath && p.startsWith(QLatin1Char('\\'))) return RootDrive + p;
    return p;
}

// Gives the folder part of the mirror place, closed by "\" so that a file name can be appended
// directly. DoPutFile uses it when the caller named no destination.
QString TRAClient::GetDestinationDir(const QString& Path)
{
    QString dir = FixupDestinationDir(ExtractFilePath(ExpandLocal(Path)), true);
    if (!dir.endsWith(QLatin1Char('\\'))) dir += QLatin1Char('\\');
    return dir;
}

// Folds only paths that start with ".\": ".\C:\Work\a.obj" becomes ".\c__drive\Work\a.obj", while
// ".\src\a.obj" and "C:\Work\a.obj" keep their places. The length test also guards the read of the
// fourth character.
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

// An empty path comes back as "\", so a caller for whom empty means "no directory" must test for
// that first, as PutRemoteFile does.
QString TRAClient::FixupDirectoryName(const QString& Path)
{
    QString p = kx::toWindowsPath(Path);
    if (!p.endsWith(QLatin1Char('\\'))) p += QLatin1Char('\\');
    return p;
}

// "libz.tbd" becomes "libz" when DropExtension is set and "libz.dylib" otherwise. Other extensions
// pass through unchanged.
QString TRAClient::FixupTbdExtension(const QString& Path, bool DropExtension)
{
    if (ExtractFileExt(Path).compare(QLatin1String(".tbd"), Qt::CaseInsensitive) != 0) return Path;
    return ChangeFileExt(Path, DropExtension ? QString() : QStringLiteral(".dylib"));
}

// Looks a file up relative to an open descriptor of its folder, so a run of files in one folder
// does not resolve the whole path each time. Without a "/" in Target, or when the folder cannot be
// opened, it falls back to LocalFileInfo.
bool TRAClient::LocalFileInfoAt(const QString& Target, TDateTime& LastWriteTime, std::int64_t& Size)
{
    const qsizetype cut = Target.lastIndexOf(QLatin1Char('/'));
    if (cut < 0) return LocalFileInfo(Target, FPlatform, LastWriteTime, Size);
    const QString folder = Target.left(cut + 1);
    // The folder name is remembered even if the open fails, so a folder that cannot be opened is
    // not tried again for each of its files. The old descriptor must be closed before it is
    // replaced, or it would leak.
    if (folder != FStatFolder) {
        if (FStatFolderFd >= 0) ::close(FStatFolderFd);
        FStatFolder = folder;
        FStatFolderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (FStatFolderFd < 0) return LocalFileInfo(Target, FPlatform, LastWriteTime, Size);
    struct stat st {};
    // Flag 0 follows symbolic links, so time and size are those of the link's target. On failure
    // both outputs keep what the caller had in them.
    if (::fstatat(FStatFolderFd, QFile::encodeName(Target.mid(cut + 1)).constData(), &st, 0) != 0) return false;
    Size = st.st_size;
    LastWriteTime = EpochToLocal(st.st_mtim, KeepsMilliseconds(FPlatform));
    return true;
}

// Drops what earlier walks remembered. The caches hold only while folders stay as they were;
// without this reset a root or folder replaced between two calls would still be answered from the
// old path or descriptor.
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
    // Resolving the root touches the file system, so it is repeated only when the root's text
    // changes or StartWalk has cleared the remembered one.
    if (root != FMirrorRootOf) {
        FMirrorRootOf = root;
        FMirrorRoot = CanonicalRoot(root);
    }
    return FMirrorRoot;
}

QString TRAClient::FormFileName(const QString& Path)
{
    QString rest = kx::toWindowsPath(Path);
    if (!FSDKPath.isEmpty() && rest.startsWith(FSDKPath, Qt::CaseInsensitive)) rest.remove(0, FSDKPath.size());
    else if (!FSDKPathEx.isEmpty() && rest.startsWith(FSDKPathEx, Qt::CaseInsensitive))
        rest.remove(0, FSDKPathEx.size());
    const QString root = LocalForm(GetSysRoot());
    // Without an absolute system root there is no fixed folder to stay below, so no path is
    // accepted.
    if (root.isEmpty() || IsRelativePath(root)) return QString();
    while (rest.startsWith(QLatin1Char('\\'))) rest.remove(0, 1);
    // The folder is checked once for all the files of a walk that lie in
    // it; each name must be one plain component.
    const qsizetype cut = rest.lastIndexOf(QLatin1Char('\\'));
    const QString folderPart = cut < 0 ? QString() : rest.left(cut);
    const QString name = rest.mid(cut + 1);
    const QString key = root + QLatin1Char('|') + folderPart;
    // "usr\\a.h" with a doubled separator leaves "usr\" as its folder part and is refused here.
    if (folderPart.endsWith(QLatin1Char('\\'))) return QString(); // an empty component
    // The key joins root and folder, so changing either one forces a new check. It is stored only
    // after the check has passed; a refused folder therefore cannot be taken for a checked one by
    // the next file.
    if (key != FMirrorKey) {
        QString folder;
        if (folderPart.isEmpty()) folder = MirrorRoot();
        else if (!kx::safeRelativePath(root, folderPart, &folder)) return QString();
        FMirrorKey = key;
        FMirrorFolder = IncludeTrailingPathDelimiter(folder);
    }
    // A path ending in "\" names the folder itself: "usr\lib\" yields the mirror folder with its
    // trailing delimiter.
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
    // One remembered entry is enough for repeated questions about the same path. The test for
    // empty keeps the initial empty state from passing as a computed result.
    if (Path != FLastPath || FLastPath.isEmpty()) {
        FLastPath = Path;
        FLastExtendedPath = RAUtils::FormExtendedPath(Path);
    }
    return FLastExtendedPath;
}

// Returning false lets callers record the error and leave in one statement.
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
        // A virtual file source answers in place of the disk, with a packed time and a 32-bit size
        // that are converted here.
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

// ---- removal from the local mirror -----------------------------------------------------------

bool TRAClient::RemoveLocalFile(const QString& Path, const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    StartWalk();
    try {
        // With LocalPath false, a leading "\" means the system root and not the local disk's root.
        const QString path = FormFileName(FixupDestinationDir(Path, false));
        if (path.isEmpty()) return RefuseOutsidePath(Path);
        QString dir;
        bool includeSubDir = false;
        std::optional<QJsonArray> filterList;
        if (HasFileFilter(path, dir, includeSubDir, filterList))
            return DoRemoveLocalFiles(LocalForm(dir), includeSubDir, nullptr, Listener, filterList, true);
        // The listener hears only of a name that was really removed; a failed unlink still leaves
        // the result true.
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

// Works depth first: a folder's contents go before the folder. Only the outermost call sets
// RemoveParents, so nested calls leave their own folder to the caller's rmdir.
bool TRAClient::DoRemoveLocalFiles(const QString& Dir, bool IncludeSubDir, const IPtr<IFileIteration>& Filter,
                                   const IPtr<IFileListener>& Listener, const std::optional<QJsonArray>& FilterList,
                                   bool RemoveParents)
{
    bool result = true;
    const QString dir = IncludeTrailingPathDelimiter(ExpandLocal(Dir));
    try {
        const TStringList list = RAUtils::ListFiles(
            ExtendedPath(dir), IncludeSubDir, FilterList ? &*FilterList : nullptr, FFileMarker, FDirectoryMarker.get());
        for (int i = 0; i < list.Count(); ++i) {
            const QString name = list[i];
            const QString full = dir + name;
            // A symbolic link is removed as a link, never followed.
            const bool isDir = list.Objects(i) == FDirectoryMarker.get() && !QFileInfo(full).isSymLink();
            std::int32_t flags = 0;
            // Answer 1 takes the entry, 3 ends the loop over this folder, and other values skip
            // the entry. Without a filter everything listed is taken.
            const std::uint8_t answer = Filter ? Filter->Accept(dir, name, isDir, flags) : 1;
            if (answer == 3) break;
            if (answer != 1) continue;
            if (!isDir) {
                if (::unlink(QFile::encodeName(ExtendedPath(full)).constData()) == 0 && Listener)
                    Listener->Deleted(dir, name);
            } else {
                result = DoRemoveLocalFiles(full, IncludeSubDir, Filter, Listener, FilterList, false);
                // rmdir refuses a folder that is not empty, so one that still holds entries the
                // filter kept stays in place and is not reported. An empty file name tells the
                // listener that a folder went.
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
        // The root ends in "/" and the folder does not, so with root "/sdk/root/" the climb from
        // "/sdk/root/usr/lib" tries "lib", then "usr", and stops at "/sdk/root", which no longer
        // has the prefix.
        while (folder.startsWith(root) && folder.size() > root.size()) {
            if (::rmdir(QFile::encodeName(ExtendedPath(folder)).constData()) != 0) {
                // A folder that still exists holds something, so its parents cannot be empty
                // either. One that is already gone does not stop the climb.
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
