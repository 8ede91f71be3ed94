// TDirectoryWatcher (unit DirectoryWatcher): reports changes below a folder
// as the shell's notification types.  On Linux the folder and, with
// WatchSubDirectories, every subfolder (also those made later) carry an
// inotify watch; the events are read on the thread that made the watcher
// (the IDE's main thread) through its event loop and passed to
// ShellNotification.  A folder that cannot be watched turns the watcher
// inactive.
#pragma once

#include "snippetmanager/Export.h"

#include <QString>

#include <cstdint>
#include <memory>

enum TNotificationType {
    ntAssociationChange,
    ntAttributesChange,
    ntFileChange,
    ntFileCreate,
    ntFileDelete,
    ntFileRename,
    ntDriveAdd,
    ntDriveRemove,
    ntShellDriveAdd,
    ntDriveSpaceChange,
    ntMediaInsert,
    ntMediaRemove,
    ntFolderCreate,
    ntFolderDelete,
    ntFolderRename,
    ntFolderUpdate,
    ntNetShare,
    ntNetUnShare,
    ntServerDisconnect,
    ntImageListChange,
};
// A set of notification types, one bit per type.
using TNotificationTypes = std::uint32_t;
constexpr TNotificationTypes notificationBit(TNotificationType t) { return TNotificationTypes(1) << t; }

class SNIPPETMANAGER_EXPORT TDirectoryWatcher {
public:
    TDirectoryWatcher();
    virtual ~TDirectoryWatcher();
    TDirectoryWatcher(const TDirectoryWatcher&) = delete;
    TDirectoryWatcher& operator=(const TDirectoryWatcher&) = delete;

    // Kept with a trailing delimiter; a change restarts the watch.
    QString Path() const { return FPath; }
    void SetPath(const QString& path);
    // Kept for callers; as with the shell, every change is reported.
    TNotificationTypes NotificationTypes() const { return FNotificationTypes; }
    void SetNotificationTypes(TNotificationTypes types);
    bool WatchSubDirectories() const { return FWatchSubDirectories; }
    void SetSubDirectories(bool value);
    // True begins the watch; it turns False again when the folder cannot be
    // watched.
    bool Active() const { return FActive; }
    void SetActive(bool value);
    // How many folders carry a watch now.
    int WatchedFolderCount() const;

protected:
    // Called on the watcher's thread for every change; does nothing here.
    virtual void ShellNotification(TDirectoryWatcher* sender, TNotificationType type, const QString& path1,
                                   const QString& path2);

private:
    struct Impl;
    friend struct Impl;
    void BeginWatch();
    void EndWatch();
    void deliver(TNotificationType type, const QString& path1, const QString& path2);

    TNotificationTypes FNotificationTypes = 0;
    QString FPath;
    QString FPrevPath1;
    QString FPrevPath2;
    int FPrevEvent = 0;
    bool FWatchSubDirectories = false;
    bool FActive = false;
    std::unique_ptr<Impl> d;
};
