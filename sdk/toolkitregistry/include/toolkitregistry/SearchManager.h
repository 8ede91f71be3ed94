// The recursive search of the Android SDK detection: file or folder names
// looked for below root folders, depth first, with a processing step per
// name that picks one of the matches, and the rules shared by its three
// users (the finder, the SDK object and the wizard's threads).
//
// A key is a root folder followed by the name looked for; a key ending
// with a delimiter asks for a folder.  A key with a processing step is
// searched in list mode (every match collected, folders with a match not
// entered), one without in first-match mode.  Tool names are matched
// without regard to case, and a Windows tool name ("Adb.exe",
// "Android.bat") also matches its Linux name ("adb", "android").  Folders
// are listed in name order (case-insensitive), so a search always gives
// the same answer on the same tree; links to folders are not followed.
#pragma once

#include "toolkitregistry/Export.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <set>
#include <utility>

#include <sys/types.h>

namespace SearchManager {

class TSearchManager;

// Stores a run's joined result into one property.
using TProcAssignValueToProperty = std::function<void(const QString& Value)>;
// Picks the path from the matches collected so far (empty: none chosen).
using TProcessingAfterSearchFilesEvent =
    std::function<void(TSearchManager* Sender, QString& FoundFilePath, const QStringList& FileList)>;
using TNotifyEvent = std::function<void()>;

class TOOLKITREGISTRY_EXPORT TSearchManager {
public:
    TSearchManager(TProcAssignValueToProperty AProc, TNotifyEvent TerminateEvent);

    // Raises EListError for a key added twice.
    void AddFileToFound(const QString& FileName, TProcessingAfterSearchFilesEvent ProcessingAfterSearchFilesEvent = {});
    // Runs every key in the order added, then reports: the callback gets
    // the ";"-joined result when it is not empty, then the terminate event
    // runs.  Raises the file error of a processing step.
    void Execute();
    void RecSearch(const QString& sPath, const QString& sFileName, bool SubDirs, bool AStopAtFirstMatch,
                   bool AisDirectory);
    void AddFile();

    // A run on a worker thread: when the flag is set the walk stops at the
    // next folder and Execute after the current key (what was found so
    // far is still reported).
    void SetStopFlag(const std::atomic<bool>* Stop) { FStop = Stop; }
    bool StopRequested() const { return FStop && FStop->load(std::memory_order_relaxed); }

    QString FoundFilePath() const { return FFoundFilePath; }
    const QStringList& FileList() const { return FFileList; }
    int KeyCount() const { return int(FFilesToFound.size()); }

private:
    void Walk(const QByteArray& Folder, bool AStopAtFirstMatch, bool AisDirectory);

    TProcAssignValueToProperty FProperty;
    TNotifyEvent FTerminateEvent;
    QString FFoundFilePath;
    QStringList FFileList;
    QList<QPair<QString, TProcessingAfterSearchFilesEvent>> FFilesToFound;
    // The names of the current RecSearch (UTF-8) and the text a folder
    // path must hold in folder mode.
    QList<QByteArray> FNames;
    QByteArray FFolderText;
    // The folders (device, inode) the current walk has entered.
    std::set<std::pair<dev_t, ino_t>> FVisited;
    const std::atomic<bool>* FStop = nullptr;
};

// ---- rules shared by the finder, the SDK object and the wizard -----------------------

// The names a tool name matches: itself and, for a Windows program name,
// the name without ".exe", ".bat" or ".cmd".
TOOLKITREGISTRY_EXPORT QStringList ToolNameForms(const QString& FileName);
// Offset of the first occurrence of Text in Data; -1 when there is none.
TOOLKITREGISTRY_EXPORT qsizetype FindAnsiInMemStream(const QByteArray& Data, const QByteArray& Text);
// The first existing file of the list that holds Text (single-byte); empty
// when none.  Raises EFOpenError naming a file that cannot be read.
TOOLKITREGISTRY_EXPORT QString GetFileByText(const QStringList& List, const QString& Text);
// The folder (with trailing delimiter) of the first existing file whose
// path holds Text (exact case); empty when none.
TOOLKITREGISTRY_EXPORT QString GetFilePath(const QStringList& List, const QString& Text);
// The folders of all such files, in list order; false when none.
TOOLKITREGISTRY_EXPORT bool GetFilePath(const QStringList& List, const QString& Text, QStringList& Folders);
// The processing steps.
TOOLKITREGISTRY_EXPORT void FindExternalLinker(QString& FoundFilePath, const QStringList& FileList);
// The wizard's form: the match of the highest toolchain version (the text
// after the first "arm-linux-androideabi-" up to the next delimiter);
// dotted versions compare part by part as numbers, others as text.
TOOLKITREGISTRY_EXPORT void FindExternalLinkerByVersion(QString& FoundFilePath, const QStringList& FileList);
TOOLKITREGISTRY_EXPORT void FindCrtBeginLib(QString& FoundFilePath, const QStringList& FileList,
                                            const QString& NDKApiLevel, const QString& Architecture);
// GnuSTLVersion receives the path element after "gnu-libstdc++".
TOOLKITREGISTRY_EXPORT void FindGnuStlLib(QString& FoundFilePath, const QStringList& FileList,
                                          const QString& ArchitectureVersion, QString& GnuSTLVersion);
TOOLKITREGISTRY_EXPORT void FindGdbByArchitecture(QString& FoundFilePath, const QStringList& FileList);
// The finder's name check and the file and folder tests.
TOOLKITREGISTRY_EXPORT bool ValidFileNameText(const QString& FileName);
TOOLKITREGISTRY_EXPORT bool ValidateFileName(const QString& FileName);
TOOLKITREGISTRY_EXPORT bool ValidatePath(const QString& Path);
// Root + delimiter + name; a Windows-form name ("platforms\") is made local.
// An empty root gives an empty key, which Execute skips.
TOOLKITREGISTRY_EXPORT QString SearchKey(const QString& Root, const QString& Name);
// The names of the entries of a folder in name order (no "." or "..").
TOOLKITREGISTRY_EXPORT QStringList FolderEntries(const QString& Folder, bool FoldersOnly);

} // namespace SearchManager
