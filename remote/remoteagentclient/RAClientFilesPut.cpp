// The agent client's uploads to the agent host (single files, file sets,
// the archive form), copies, removal and cleaning there, and queries of its
// file system.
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

namespace RAClientBase {

using RAClientProxy::TPutFileListenerCallBack;
using RAClientProxy::TRemoveFileListenerCallBack;
using namespace FilesSupport;

namespace {

const QString SDirNotFound = QStringLiteral("Directory does not exist: %1");

// Transfer flag asking the agent for the archive form.
constexpr std::int32_t ArchiveFlag = 2;

// Operation of the error numbers of an upload with these transfer flags.
TRAOperation OperationOfFlags(std::int32_t Flags)
{
    // The value is matched as a whole, not bit by bit. Other values, 0 among them, give raoNone.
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

} // namespace

// ---- uploads -------------------------------------------------------------------------------

bool TRAClient::PutFile(const QString& DestDir, const QString& Path, std::int32_t Flags, const QString& DestName,
                        const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    // Without a connection the call returns false before any local file is looked at, and sets no
    // error here.
    if (!FConnected || !FClientProxy) return false;
    try {
        const QString path = ExpandLocal(Path);
        QString destDir = kx::toWindowsPath(DestDir);
        QString dir;
        bool includeSubDir = false;
        std::optional<QJsonArray> filterList;
        // A path that carries a file filter is sent as a set from its folder; otherwise it must
        // name one existing file. A plain directory is answered with the file-not-found error,
        // since sending a directory is the work of PutFiles.
        if (HasFileFilter(path, dir, includeSubDir, filterList)) {
            UpdateBracket update(FVirtualFile);
            // DoPutFiles takes the transfer flags of each file from its filter, so Flags has to
            // travel inside an adapter. The bracket above lives until the whole set has been sent.
            IPtr<IFileIteration> adapter(new TFileIterationAdapter(Flags));
            return DoPutFiles(destDir, LocalForm(dir), includeSubDir, adapter, Listener, filterList);
        }
        const QFileInfo source(ExtendedPath(LocalForm(path)));
        if (source.exists() && !source.isDir()) {
            // DoPutFile joins directory and name without adding a separator: "bin" must become
            // "bin\" to give "bin\app". An empty destination stays empty, because that selects the
            // mirror place.
            if (!destDir.isEmpty() && !destDir.endsWith(QLatin1Char('\\'))) destDir += QLatin1Char('\\');
            UpdateBracket update(FVirtualFile);
            const QString name = DestName.isEmpty() ? ExtractFileName(path) : DestName;
            TDateTime date = 0;
            std::int64_t size = 0;
            // The result is not tested: both values start at 0, and a file that cannot be read
            // shows itself when DoPutFile opens it.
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

// The empty destination makes the file go to the mirror place of its own path: "/home/me/app" is
// sent to "root__drive\home\me\".
bool TRAClient::PutFile(const QString& Path, std::int32_t Flags, const QString& DestName,
                        const IPtr<IFileListener>& Listener)
{
    // The overload called below opens a scope of its own, so TCallScope has to bear nesting.
    TCallScope scope(this);
    return PutFile(QString(), Path, Flags, DestName, Listener);
}

// Sends one file unless the agent already has it. It opens neither a call scope nor an update
// bracket; the public methods do that once around a whole transfer. True means there is nothing
// left to do, which includes a file that was skipped.
bool TRAClient::DoPutFile(const QString& DestDir, const QString& Path, const QString& Name, TDateTime Date,
                          std::int64_t Size, std::int32_t Flags, const IPtr<IFileListener>& Listener)
{
    const TRAOperation operation = OperationOfFlags(Flags);
    try {
        const QString display = Name;
        QString remoteDir;
        QString remoteName;
        // The destination takes one of two forms. With DestDir "bin\" the directory stays empty
        // and the name is "bin\app"; without it the directory is "root__drive\home\me\" and the
        // name just "app".
        if (!DestDir.isEmpty()) {
            remoteName = DestDir + Name;
        } else {
            remoteDir = GetDestinationDir(Path);
            remoteName = Name;
        }
        // The flag is tested as a bit, so Flags 2 and 3 look for the archive's name while 5
        // (binary 101) looks for the plain one. The altered name serves this query only; the
        // transfer itself is given remoteName.
        const QString probe = (Flags & ArchiveFlag) ? FormArchiveFileName(remoteName, Size) : remoteName;

        std::int32_t remoteDate = 0;
        std::int32_t remoteTime = 0;
        std::int64_t remoteSize = 0;
        if (FClientProxy->FileExistsEx(remoteDir, probe, remoteDate, remoteTime, remoteSize, Flags)) {
            std::int32_t localDate = 0;
            std::int32_t localTime = 0;
            RAUtils::TDateTimeToTSDateTime(Date, localDate, localTime);
            // Times are compared as the date and time pair the agent reports, not as
            // floating-point values, where rounding could make equal times differ. The same time
            // and size count as unchanged, and the listener is not asked.
            if (remoteDate == localDate && remoteTime == localTime && remoteSize == Size) return true;
            // A refused overwrite returns true, so a set of files goes on with the next one.
            // Without a listener a differing remote file is replaced unasked.
            if (Listener
                && !Listener->Overwrite(display, RAUtils::TSDateTimeToTDateTime(remoteDate, remoteTime), remoteSize,
                                        Date, Size))
                return true;
        }

        std::unique_ptr<QIODevice> stream;
        if (FVirtualFile) {
            // The virtual source is given Path as it came, while a disk file needs its local and
            // extended form.
            stream = std::make_unique<TVirtualFileStream>(FVirtualFile, Path, 0);
        } else {
            auto file = std::make_unique<QFile>(ExtendedPath(LocalForm(Path)));
            if (!file->open(QIODevice::ReadOnly))
                throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(Path, file->errorString()));
            stream = std::move(file);
        }
        // The length sent is that of the opened stream, while Size from the earlier look served
        // the comparison. It has to be read here because the stream is moved into the call below.
        const std::int64_t size = stream->size();
        std::int32_t tsDate = 0;
        std::int32_t tsTime = 0;
        RAUtils::TDateTimeToTSDateTime(Date, tsDate, tsTime);
        bool ok = false;
        if (Listener) {
            // The listener is told the destination directory in either form: the one the caller
            // gave, or the mirror place worked out above.
            const RAClientProxy::TCallbackRef callback(new TPutFileListenerCallBack(
                Listener, FHostName, size, display, DestDir.isEmpty() ? remoteDir : DestDir));
            ok = FClientProxy->PutFileEx(remoteDir, remoteName, tsDate, tsTime, size, std::move(stream), Flags,
                                         callback);
        } else {
            ok = FClientProxy->PutFile(remoteDir, remoteName, tsDate, tsTime, size, std::move(stream), Flags);
        }
        // A refusal by the agent and a local exception are recorded differently, but both are tied
        // to the operation that the flags stand for.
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
    // One bracket spans the whole tree, since DoPutFiles calls itself and opens none.
    UpdateBracket update(FVirtualFile);
    // No filter list is given here, so the choice of entries rests with Filter alone.
    return DoPutFiles(kx::toWindowsPath(DestDir), SrcDir, IncludeSubDir, Filter, Listener, std::nullopt);
}

bool TRAClient::PutFiles(const QString& SrcDir, bool IncludeSubDir, const IPtr<IFileIteration>& Filter,
                         const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    return PutFiles(QString(), SrcDir, IncludeSubDir, Filter, Listener);
}

// Sends a folder's entries in list order and calls itself for subfolders. The first failure ends
// the whole transfer; files sent before it stay on the agent.
bool TRAClient::DoPutFiles(const QString& DestDir, const QString& SrcDir, bool IncludeSubDir,
                           const IPtr<IFileIteration>& Filter, const IPtr<IFileListener>& Listener,
                           const std::optional<QJsonArray>& FilterList)
{
    try {
        // Tested at each level, so a subfolder that vanished after its parent was listed gives the
        // directory error and not an empty success.
        if (!QFileInfo(ExtendedPath(LocalForm(SrcDir))).isDir()) {
            SetError(RAErrDirNotFound, SDirNotFound.arg(SrcDir));
            return false;
        }
        QString destDir = DestDir;
        if (!destDir.isEmpty() && !destDir.endsWith(QLatin1Char('\\'))) destDir += QLatin1Char('\\');
        const QString srcDir = IncludeTrailingPathDelimiter(ExpandLocal(SrcDir));

        const TStringList list =
            RAUtils::ListFiles(ExtendedPath(srcDir), IncludeSubDir, FilterList ? &*FilterList : nullptr, FFileMarker,
                               FDirectoryMarker.get());
        for (int i = 0; i < list.Count(); ++i) {
            const QString name = list[i];
            const bool isDir = list.Objects(i) == FDirectoryMarker.get();
            // Accept may set the flags for each file. Without a filter they stay 0, which sends
            // the plain form.
            std::int32_t flags = 0;
            const std::uint8_t answer = Filter ? Filter->Accept(srcDir, name, isDir, flags) : 1;
            // This leaves the current folder only: the call still returns true, and a parent
            // folder's loop goes on with its next entry.
            if (answer == 3) break;
            if (answer != 1) continue;
            if (isDir) {
                // An empty destination is passed on as empty, so files in subfolders go to the
                // mirror places of their own paths. Otherwise "out\" and "res" make "out\res", and
                // the nested call adds the closing "\".
                if (!DoPutFiles(destDir.isEmpty() ? QString() : destDir + name, srcDir + name, IncludeSubDir, Filter,
                                Listener, FilterList))
                    return false;
            } else {
                TDateTime date = 0;
                std::int64_t size = 0;
                // Reads time and size afresh for each file; DoPutFile needs them to tell whether
                // the agent's copy is the same.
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

// Copies a file that already lies on the agent host. Source and destination are both looked up
// through the agent, and no local file is opened.
bool TRAClient::PutRemoteFile(const QString& DestDir, const QString& Path, const QString& DestName,
                              const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    if (!FConnected || !FClientProxy) return false;
    try {
        std::int32_t srcDate = 0;
        std::int32_t srcTime = 0;
        std::int64_t srcSize = 0;
        // The source's time and size are needed twice: for the comparison with an existing
        // destination and as the values sent with the copy request.
        if (!FClientProxy->FileExistsEx(QString(), Path, srcDate, srcTime, srcSize, 0)) {
            SetError(RAErrFileNotFound, SFileNotFound.arg(Path));
            return false;
        }
        QString destName = DestName;
        // Without a name the copy keeps the source's: "/tmp/a.txt" gives "a.txt". The path is
        // brought to the Windows form first, so that either separator is understood.
        if (destName.isEmpty()) destName = ExtractFileName(kx::toWindowsPath(Path));
        const QString display = destName;
        const QString destDir; // the agent takes the whole destination in the name
        // The test for empty must come first, since FixupDirectoryName would turn an empty
        // directory into "\" and so root the name. "out" and "a.txt" give "out\a.txt".
        if (!DestDir.isEmpty()) destName = FixupDirectoryName(DestDir) + destName;

        std::int32_t dstDate = 0;
        std::int32_t dstTime = 0;
        std::int64_t dstSize = 0;
        if (FClientProxy->FileExistsEx(destDir, destName, dstDate, dstTime, dstSize, 0)) {
            // Follows the rules of an upload: an identical destination is left alone, and a
            // refused overwrite is a success.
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

// With no directory given, the destination is just the name: DestName or, if that is empty, the
// source's own.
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
        // An uploaded copy is addressed by its local path after ".\": ".\C:\Work\a.obj" must
        // become ".\c__drive\Work\a.obj", the folder an upload without a destination uses.
        const QString path = FixupPathNameAndDrive(Path);
        QString dir;
        bool includeSubDir = false;
        std::optional<QJsonArray> filterList;
        bool ok = false;
        // A path with a filter goes out as one request holding the folder and the filter list, not
        // as a call for each matching file.
        if (HasFileFilter(path, dir, includeSubDir, filterList)) {
            if (Listener)
                ok = FClientProxy->RemoveFilesEx(dir, includeSubDir, ListValue(filterList),
                                                 new TRemoveFileListenerCallBack(Listener, nullptr));
            else ok = FClientProxy->RemoveFiles(dir, includeSubDir, ListValue(filterList));
        } else if (Listener) {
            // The null second argument means that the callback has a listener to report to but no
            // filter to consult.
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

// Unlike RemoveRemoteFile, this takes a directory and an optional filter object, and does not look
// for a pattern in the path.
bool TRAClient::RemoveRemoteFiles(const QString& Dir, bool IncludeSubDir, const IPtr<IFileIteration>& Filter,
                                  const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    if (!FConnected || !FClientProxy) return false;
    try {
        const QString dir = FixupPathNameAndDrive(Dir);
        bool ok = false;
        // A filter without a listener also needs the Ex form, because the filter reaches the agent
        // call only through the callback. The plain form is left for removal without either.
        if (Filter || Listener)
            ok = FClientProxy->RemoveFilesEx(dir, IncludeSubDir, QJsonValue(),
                                             new TRemoveFileListenerCallBack(Listener, Filter));
        else ok = FClientProxy->RemoveFiles(dir, IncludeSubDir, QJsonValue());
        if (!ok) FetchAgentError();
        return ok;
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

// The directory lies on the agent, but the inclusion file is local and its contents are sent along
// as a stream.
bool TRAClient::CleanRemoteDir(const QString& Dir, const QString& InclusionFile, const IPtr<IFileListener>& Listener)
{
    TCallScope scope(this);
    if (!FConnected || !FClientProxy) return false;
    try {
        const QString dir = FixupPathNameAndDrive(Dir);
        const QString inclusionFile = ExpandLocal(InclusionFile);
        auto file = std::make_unique<QFile>(ExtendedPath(LocalForm(inclusionFile)));
        // A missing file is caught before the open, so it is reported as not found. A file that
        // exists but cannot be opened takes the exception path instead.
        if (inclusionFile.isEmpty() || !file->exists()) {
            SetError(RAErrFileNotFound, SFileNotFound.arg(inclusionFile));
            return false;
        }
        if (!file->open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(inclusionFile, file->errorString()));
        // Only the chosen branch runs, so the file is moved exactly once and belongs to the call
        // from then on.
        const bool ok = Listener ? FClientProxy->CleanDirEx(dir, std::move(file),
                                                            new TRemoveFileListenerCallBack(Listener, nullptr))
                                 : FClientProxy->CleanDir(dir, std::move(file));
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
    // An empty array also stands for a missing connection and for an exception, so a caller cannot
    // read it as proof of an empty folder.
    if (!FConnected || !FClientProxy) return {};
    try {
        // Read from the answer's text: no document of a big listing is made.
        return RAClientProxy::ReadFileList(FClientProxy->ListFilesText(Path, Attr, IncludesTimeStamp),
                                           IncludesTimeStamp);
    } catch (const Exception& E) {
        SetException(E);
        return {};
    }
}

// Hands out the agent's answer unparsed. ListFiles reads this same text with ReadFileList, which
// must be told the same IncludesTimeStamp as the request.
QByteArray TRAClient::ListFilesText(const QString& Path, std::int32_t Attr, bool IncludesTimeStamp)
{
    if (!FConnected || !FClientProxy) return {};
    try {
        return FClientProxy->ListFilesText(Path, Attr, IncludesTimeStamp);
    } catch (const Exception& E) {
        SetException(E);
        return {};
    }
}

bool TRAClient::FileExists(const QString& Path, TDateTime& LastWriteTime, std::int64_t& Size)
{
    TCallScope scope(this);
    // Cleared before the connection test, so both outputs are 0 whenever the result is false.
    LastWriteTime = 0;
    Size = 0;
    if (!FConnected || !FClientProxy) return false;
    try {
        std::int32_t tsDate = 0;
        std::int32_t tsTime = 0;
        std::int64_t size = 0;
        // A file that does not exist is an ordinary answer: the result is false and no error is
        // set. An exception also gives false but is recorded.
        if (!FClientProxy->FileExistsEx(QString(), Path, tsDate, tsTime, size, 0)) return false;
        LastWriteTime = RAUtils::TSDateTimeToTDateTime(tsDate, tsTime);
        Size = size;
        return true;
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

// False covers three cases: the directory is absent, there is no connection, or the query raised
// an exception, which alone is recorded here.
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
    // Cleared first, so a call that ends for lack of a connection cannot leave an earlier path in
    // the caller's variable.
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
    // Emptied before anything can return, as in ExpandPath. Paths goes to the agent in one request
    // and is not split here.
    NewPaths.clear();
    if (!FConnected || !FClientProxy) return false;
    try {
        return FClientProxy->ExpandAllPaths(Paths, NewPaths);
    } catch (const Exception& E) {
        SetException(E);
        return false;
    }
}

// Both paths go to the agent as given, without the folding of drives that the removals apply, so
// the caller must already use the agent's own form.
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

} // namespace RAClientBase
