// The recursive search of the Android SDK detection and the rules its
// users share (processing steps, validity tests).
#include "toolkitregistry/SearchManager.h"

#include "rtl/Exceptions.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

namespace SearchManager {

namespace {

bool searchIsDelimiter(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// Case-insensitive (ASCII) order of names, then byte order.
bool searchNameLess(const QByteArray& a, const QByteArray& b)
{
    const int c = ::strcasecmp(a.constData(), b.constData());
    return c != 0 ? c < 0 : a < b;
}

// Folder entry kinds as the search sees them.
enum class SearchEntryKind { Other, File, Folder, FolderLink };

SearchEntryKind searchEntryKind(int dirFd, const dirent* e)
{
    switch (e->d_type) {
    case DT_DIR: return SearchEntryKind::Folder;
    case DT_REG: return SearchEntryKind::File;
    case DT_LNK: {
        struct stat st {};
        if (::fstatat(dirFd, e->d_name, &st, 0) != 0) return SearchEntryKind::Other;
        return S_ISDIR(st.st_mode) ? SearchEntryKind::FolderLink : SearchEntryKind::File;
    }
    case DT_UNKNOWN: {
        struct stat st {};
        if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return SearchEntryKind::Other;
        if (S_ISDIR(st.st_mode)) return SearchEntryKind::Folder;
        if (S_ISLNK(st.st_mode)) {
            if (::fstatat(dirFd, e->d_name, &st, 0) != 0) return SearchEntryKind::Other;
            return S_ISDIR(st.st_mode) ? SearchEntryKind::FolderLink : SearchEntryKind::File;
        }
        return SearchEntryKind::File;
    }
    default: return SearchEntryKind::File; // devices, pipes, sockets: not folders
    }
}

} // namespace

// ---- TSearchManager ---------------------------------------------------------------------------

TSearchManager::TSearchManager(TProcAssignValueToProperty AProc, TNotifyEvent TerminateEvent)
    : FProperty(std::move(AProc)), FTerminateEvent(std::move(TerminateEvent))
{}

void TSearchManager::AddFileToFound(const QString& FileName, TProcessingAfterSearchFilesEvent Step)
{
    for (const auto& entry : std::as_const(FFilesToFound))
        if (entry.first == FileName) throw EListError(QStringLiteral("Duplicates not allowed"));
    FFilesToFound.append({FileName, std::move(Step)});
}

void TSearchManager::AddFile()
{
    if (FProperty) FProperty(FFoundFilePath);
}

void TSearchManager::RecSearch(const QString& sPath, const QString& sFileName, bool SubDirs, bool AStopAtFirstMatch,
                               bool AisDirectory)
{
    const QString p = IncludeTrailingPathDelimiter(sPath);
    if (!QFileInfo(p).isDir()) return;
    FNames.clear();
    for (const QString& form : ToolNameForms(sFileName)) FNames << form.toUtf8();
    FFolderText = sFileName.toUtf8();
    const QByteArray folder = QFile::encodeName(p);
    if (SubDirs) {
        FVisited.clear();
        Walk(folder, AStopAtFirstMatch, AisDirectory);
        FVisited.clear();
        return;
    }
    // One folder only: the same test without entering its subfolders.
    const QList<QByteArray> names = FNames;
    DIR* d = ::opendir(folder.constData());
    if (!d) return;
    QByteArray best;
    while (const dirent* e = ::readdir(d)) {
        const SearchEntryKind kind = searchEntryKind(::dirfd(d), e);
        if (kind == SearchEntryKind::Folder || kind == SearchEntryKind::FolderLink) continue;
        for (const QByteArray& n : names)
            if (::strcasecmp(e->d_name, n.constData()) == 0 && (best.isEmpty() || searchNameLess(e->d_name, best)))
                best = e->d_name;
    }
    ::closedir(d);
    QString match;
    if (!best.isEmpty()) match = QFile::decodeName(folder + best);
    else if (AisDirectory && folder.contains(FFolderText)) match = QFile::decodeName(folder);
    if (match.isEmpty()) return;
    if (AStopAtFirstMatch) FFoundFilePath = match;
    else FFileList << match;
}

void TSearchManager::Walk(const QByteArray& Folder, bool AStopAtFirstMatch, bool AisDirectory)
{
    DIR* d = ::opendir(Folder.constData());
    if (!d) return; // unreadable: nothing below it
    const int fd = ::dirfd(d);
    // Folder links are followed; a folder reached a second time (a link
    // back up the tree, or two links to one folder) is not entered again.
    struct stat self {};
    if (::fstat(fd, &self) != 0 || !FVisited.insert({self.st_dev, self.st_ino}).second) {
        ::closedir(d);
        return;
    }
    QByteArray best;
    QList<QByteArray> subFolders;
    while (const dirent* e = ::readdir(d)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        const SearchEntryKind kind = searchEntryKind(fd, e);
        if (kind == SearchEntryKind::Folder || kind == SearchEntryKind::FolderLink) {
            subFolders << QByteArray(name);
            continue;
        }
        if (kind == SearchEntryKind::Other) continue;
        const size_t len = std::strlen(name);
        for (const QByteArray& n : std::as_const(FNames)) {
            if (size_t(n.size()) == len && ::strncasecmp(name, n.constData(), len) == 0
                && (best.isEmpty() || searchNameLess(QByteArray(name), best))) {
                best = QByteArray(name);
                break;
            }
        }
    }
    ::closedir(d);
    QString match;
    if (!best.isEmpty()) match = QFile::decodeName(Folder + best);
    else if (AisDirectory && Folder.contains(FFolderText)) match = QFile::decodeName(Folder);
    if (!match.isEmpty()) {
        if (AStopAtFirstMatch) FFoundFilePath = match;
        else FFileList << match;
        return; // a folder with a match is not entered
    }
    std::sort(subFolders.begin(), subFolders.end(), searchNameLess);
    for (const QByteArray& sub : std::as_const(subFolders)) {
        if (StopRequested()) return;
        Walk(Folder + sub + '/', AStopAtFirstMatch, AisDirectory);
        if (!FFoundFilePath.isEmpty()) return;
    }
}

void TSearchManager::Execute()
{
    QString result;
    for (const auto& [key, step] : std::as_const(FFilesToFound)) {
        const bool isFolder = !key.isEmpty() && searchIsDelimiter(key.back());
        const QString k = isFolder ? key.left(key.size() - 1) : key;
        const QString folder = ExtractFilePath(k);
        const QString name = ExtractFileName(k);
        if (!folder.isEmpty() && !name.isEmpty() && QFileInfo(folder).isDir()) {
            if (step) {
                RecSearch(folder, name, true, false, isFolder);
                if (!FFileList.isEmpty()) step(this, FFoundFilePath, FFileList);
            } else {
                RecSearch(folder, name, true, true, isFolder);
            }
        }
        if (!FFoundFilePath.isEmpty()) {
            if (!result.isEmpty()) result += QLatin1Char(';');
            result += ExcludeTrailingPathDelimiter(FFoundFilePath);
        }
        FFoundFilePath.clear();
        if (StopRequested()) break;
    }
    FFoundFilePath = result;
    if (!result.isEmpty()) AddFile();
    if (FTerminateEvent) FTerminateEvent();
}

// ---- shared rules ------------------------------------------------------------------------------

QStringList ToolNameForms(const QString& FileName)
{
    QStringList forms{FileName};
    for (const char* ext : {".exe", ".bat", ".cmd"}) {
        if (FileName.endsWith(QLatin1String(ext), Qt::CaseInsensitive) && FileName.size() > 4) {
            forms << FileName.left(FileName.size() - 4);
            break;
        }
    }
    return forms;
}

qsizetype FindAnsiInMemStream(const QByteArray& Data, const QByteArray& Text)
{
    if (Text.isEmpty()) return -1;
    return Data.indexOf(Text);
}

QString GetFileByText(const QStringList& List, const QString& Text)
{
    const QByteArray text = Text.toLatin1();
    for (const QString& entry : List) {
        if (!QFileInfo(entry).isFile()) continue;
        QFile f(entry);
        if (!f.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(entry, f.errorString()));
        const QByteArray data = f.readAll();
        if (f.error() != QFileDevice::NoError)
            throw EFOpenError(QStringLiteral("Cannot read file \"%1\". %2").arg(entry, f.errorString()));
        if (FindAnsiInMemStream(data, text) >= 0) return entry;
    }
    return {};
}

QString GetFilePath(const QStringList& List, const QString& Text)
{
    for (const QString& entry : List)
        if (entry.contains(Text) && QFileInfo(entry).isFile()) return ExtractFilePath(entry);
    return {};
}

bool GetFilePath(const QStringList& List, const QString& Text, QStringList& Folders)
{
    Folders.clear();
    for (const QString& entry : List)
        if (entry.contains(Text) && QFileInfo(entry).isFile()) Folders << ExtractFilePath(entry);
    return !Folders.isEmpty();
}

void FindExternalLinker(QString& FoundFilePath, const QStringList& FileList)
{
    FoundFilePath = GetFileByText(FileList, QStringLiteral("(GNU Binutils) 2.21"));
}

namespace {

// Whether version a comes before version b in the wizard's linker order.
bool searchVersionFirst(const QString& a0, const QString& b0)
{
    const QString a = a0.toLower(), b = b0.toLower();
    if (a.contains(QLatin1Char('.')) || b.contains(QLatin1Char('.'))) {
        const QStringList pa = a.split(QLatin1Char('.')), pb = b.split(QLatin1Char('.'));
        for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
            const int x = i < pa.size() ? pa[i].toInt() : 0; // non-numeric: 0
            const int y = i < pb.size() ? pb[i].toInt() : 0;
            if (x != y) return x > y; // the higher version first
        }
        return false;
    }
    return a.trimmed() < b.trimmed();
}

} // namespace

void FindExternalLinkerByVersion(QString& FoundFilePath, const QStringList& FileList)
{
    const QString prefix = QStringLiteral("arm-linux-androideabi-");
    QList<QPair<QString, QString>> pairs;
    for (const QString& entry : FileList) {
        const qsizetype at = entry.indexOf(prefix);
        if (at < 0) continue;
        const qsizetype from = at + prefix.size();
        qsizetype end = -1;
        for (qsizetype i = from; i < entry.size(); ++i)
            if (searchIsDelimiter(entry.at(i))) {
                end = i;
                break;
            }
        pairs.append({end < 0 ? QString() : entry.mid(from, end - from), entry});
    }
    if (pairs.isEmpty()) {
        FoundFilePath.clear();
        return;
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& x, const auto& y) { return searchVersionFirst(x.first, y.first); });
    FoundFilePath = pairs.first().second;
}

void FindCrtBeginLib(QString& FoundFilePath, const QStringList& FileList, const QString& NDKApiLevel,
                     const QString& Architecture)
{
    QString level = NDKApiLevel;
    while (!level.isEmpty() && searchIsDelimiter(level.back())) level.chop(1);
    FoundFilePath = GetFilePath(FileList, level + QLatin1Char('/') + Architecture);
}

void FindGnuStlLib(QString& FoundFilePath, const QStringList& FileList, const QString& ArchitectureVersion,
                   QString& GnuSTLVersion)
{
    QStringList folders;
    if (!GetFilePath(FileList, ArchitectureVersion, folders)) {
        FoundFilePath.clear();
        return;
    }
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    FoundFilePath = folders.last();
    GnuSTLVersion.clear();
    const QStringList parts = kx::normalizeSeparators(FoundFilePath).split(QLatin1Char('/'));
    const qsizetype at = parts.indexOf(QStringLiteral("gnu-libstdc++"));
    if (at >= 0 && at + 1 < parts.size()) GnuSTLVersion = parts.at(at + 1);
}

void FindGdbByArchitecture(QString& FoundFilePath, const QStringList& FileList)
{
    FoundFilePath = GetFileByText(FileList, QStringLiteral("<architecture>arm</architecture>"));
}

bool ValidFileNameText(const QString& FileName)
{
    if (FileName.isEmpty() || FileName.size() > 260) return false;
    if (FileName.startsWith(QLatin1String("\\\\"))) return true;
    for (qsizetype i = 0; i < FileName.size(); ++i) {
        const QChar c = FileName.at(i);
        if (c.unicode() < 32) return false;
        switch (c.unicode()) {
        case '"':
        case '*':
        case '<':
        case '>':
        case '?':
        case '|': return false;
        case ':':
            if (i != 1) return false;
            break;
        default: break;
        }
    }
    return true;
}

bool ValidateFileName(const QString& FileName) { return ValidFileNameText(FileName) && QFileInfo(FileName).isFile(); }

bool ValidatePath(const QString& Path) { return !Path.isEmpty() && QFileInfo(Path).isDir(); }

QString SearchKey(const QString& Root, const QString& Name)
{
    // No key for an empty root: it would stand for the file system's root.
    if (Root.trimmed().isEmpty()) return {};
    return IncludeTrailingPathDelimiter(Root) + kx::fromWindowsPath(Name);
}

QStringList FolderEntries(const QString& Folder, bool FoldersOnly)
{
    QDir dir(Folder);
    if (Folder.isEmpty() || !dir.exists()) return {};
    const QDir::Filters filters =
        (FoldersOnly ? QDir::Dirs : QDir::AllEntries) | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    return dir.entryList(filters, QDir::Name | QDir::IgnoreCase);
}

} // namespace SearchManager
