// The agent client's fetches into the local mirror below the system root:
// single files and file sets, text stubs, frameworks with link files.  Every
// local path built from a name the agent sent is checked before anything is
// written: it stays below the system root (or the folder the caller named).
#include "RAClientFetchWriter.h"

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

#include "RALog.h"
#include "rezaveza/Client.h"
#include "rtl/Exceptions.h"

#include <algorithm>

namespace RAClientBase {

using RAClientProxy::TRAListedFile;
using namespace FilesSupport;

namespace {

const QString SInvalidFramework = QStringLiteral("Invalid framework");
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

// Size of one read from the agent's stream when fetching.
constexpr qint64 CopyBufferSize = 16384;

constexpr std::int32_t AllEntries = 0x1FF;
constexpr std::int32_t FilesOnly = 0x1EF;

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
            qCWarning(lcRemoteAgentClient, "Clearing the agent's resources failed: %s",
                      qUtf8Printable(currentExceptionText()));
        }
    }
    ClearResourcesAtEnd(const ClearResourcesAtEnd&) = delete;
    ClearResourcesAtEnd& operator=(const ClearResourcesAtEnd&) = delete;

private:
    RAClientProxy::TServerMethodsClient* proxy_;
};

} // namespace

// ---- fetches -------------------------------------------------------------------------------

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
            if (!destDir.endsWith(QLatin1Char('/')) && !destDir.endsWith(QLatin1Char('\\')))
                destDir += QLatin1Char('/');
            const qsizetype at = srcDir.indexOf(QLatin1String("%CLANGVERSION%"));
            if (at >= 0) {
                srcDir.truncate(at);
                flatten = true;
            }
        }
        std::vector<TLevel> levels;
        // Lists one folder onto the work list; false when the agent gave no list.
        auto enter = [&](const QString& Dest, const QString& Src) {
            if (int(levels.size()) >= MaxFolderDepth) throw Exception(SFolderTooDeep.arg(MaxFolderDepth).arg(Src));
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
    // A file the writer could not put on disk ends the walk once it is
    // known; the walk's result gives its error.
    if (FFetchWriter && FFetchWriter->Failed()) return false;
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
            const bool fresh =
                !FFreshFolder.isEmpty() && ExtractFilePath(target) == FFreshFolder && !FFreshNames.contains(name);
            exists = !fresh && LocalFileInfoAt(ExtendedPath(target), oldDate, oldSize);
        }
        if (exists) {
            if (SameTime(oldDate, Date) && oldSize == Size) return true;
            if (Listener && !Listener->Overwrite(name, oldDate, oldSize, Date, Size)) return true;
        }

        std::int32_t tsDate = 0;
        std::int32_t tsTime = 0;
        RAUtils::TDateTimeToTSDateTime(Date, tsDate, tsTime);
        std::unique_ptr<QIODevice> source = FClientProxy->GetFile(Path, tsDate, tsTime, Size, NeedTranslation);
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
        QString root;
        QString relativeFolder;
        if (Listener) {
            root = MirrorRoot();
            relativeFolder = folder.startsWith(root) ? folder.mid(root.size()) : folder;
            Listener->PreCopy(root, relativeFolder, name, Size);
            StopIfReleased();
        }

        if (!FVirtualFile && !FAllowPartialCopy && Size >= 0 && Size <= CopyBufferSize) {
            // A small file is taken whole; the writer puts it on disk while
            // the next file is asked for.  A listener hears of the whole
            // file at once, and one that stops and discards (3) gets
            // nothing written.  (A listener that reads the partial copy
            // needs it on disk, so that case stays on the path below.)
            QByteArray data(qsizetype(Size), Qt::Uninitialized);
            for (qint64 got = 0; got < Size;)
                got += ReadAnnounced(source.get(), data.data() + got, Size - got, got, Size, Path);
            std::uint8_t answer = 1;
            if (Listener) {
                answer = Listener->BytesCopied(root, relativeFolder, name, Size, Size, nullptr);
                StopIfReleased();
            }
            // The stream must end where it said; a listener that stopped
            // the copy does not wait for that.
            if (answer == 1 || answer == 4) ReadAnnounced(source.get(), nullptr, 0, Size, Size, Path);
            source.reset();
            if (answer != 3) FetchWriter().Submit({ExtendedPath(target), std::move(data), Date, exists});
            return true;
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
                    const std::uint8_t answer =
                        Listener->BytesCopied(root, relativeFolder, name, copied, Size, partial);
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
        const QString targetMirror =
            FixupTbdExtension(FormFileName(FixupDestinationDir(kx::toWindowsPath(target), false)), true);
        if (linkFile.isEmpty() || targetMirror.isEmpty()) return RefuseOutsidePath(linkFile.isEmpty() ? path : target);
        linkFile =
            textStub ? linkFile.left(linkFile.size() - 4) + QStringLiteral(".lnk") : linkFile + QStringLiteral(".lnk");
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
    if (!DoGetFile(QString(), kx::toWindowsPath(path), RAUtils::TSDateTimeToTDateTime(tsDate, tsTime), size,
                   needTranslation, Listener, true))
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

} // namespace RAClientBase
