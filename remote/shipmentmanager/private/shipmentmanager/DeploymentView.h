// The deployment view's state and rules without widgets: the rows it lists
// for a configuration and platform, their cell texts, grey rows, the
// comparison cache of local files with their remote copies, the Deploy
// button's rule and the row order of a header sort.  The frame (a widget)
// keeps one of these and asks it everything it shows.
#pragma once

#include "shipmentmanager/Export.h"

#include "hostdesign/DeploymentIntf.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/RemoteProfileIntf.h"

#include <QHash>
#include <QString>
#include <QStringList>

// RemoteState of a cache entry.
enum TRemoteFileState : int {
    rfsSame = 0,       // same time stamp
    rfsNewer = 1,      // the remote copy is newer
    rfsOlder = 2,      // the remote copy is older
    rfsNotFound = 3,   // no remote copy
    rfsNotCompared = 4 // the view was not connected
};

struct TFileState {
    int RemoteState = rfsNotCompared;
    bool LocalFileExists = false;
    friend bool operator==(const TFileState&, const TFileState&) = default;
};

// The view's columns, in order.
enum TDeploymentColumn : int {
    colLocalPath = 0,
    colLocalName,
    colType,
    colConfiguration,
    colPlatforms,
    colRemotePath,
    colRemoteName,
    colRemoteStatus,
    colOverwrite,
    colCount
};

// The captions of the columns, in order.
SHIPMENTMANAGER_EXPORT QStringList DeploymentColumnCaptions();

// The texts the view shows.
inline const QString sDeployNotConnected = QStringLiteral("Not Connected");
inline const QString sDeploySame = QStringLiteral("Same");
inline const QString sDeployNewer = QStringLiteral("Newer");
inline const QString sDeployOlder = QStringLiteral("Older");
inline const QString sDeployNotFound = QStringLiteral("Not Found");
inline const QString sDeployUnknown = QStringLiteral("Unknown");
inline const QString sDeployAlways = QStringLiteral("Always");
inline const QString sDeployNever = QStringLiteral("Never");
inline const QString sDeployBaseConfiguration = QStringLiteral("Base");

class SHIPMENTMANAGER_EXPORT TDeploymentViewModel {
public:
    TDeploymentViewModel() = default;

    // Binds the model to a project; the platform and configuration shown
    // start as the project's current ones.
    void SetProject(const IPtr<IOTAProject>& Project);
    IPtr<IOTAProject> Project() const { return FProject; }
    // The project's deployment list, platform interface; null without.
    IPtr<IProjectDeployment> Deployment() const;
    IPtr<IOTAProjectPlatforms> Platforms() const;
    // The platforms of the project's platform interface, in its order.
    QStringList ProjectPlatforms() const;

    QString FActivePlatform;
    QString FConfiguration;
    bool FConnected = false;
    bool FConnecting = false;
    bool FCancelConnect = false;
    OTAProfile FProfile;
    QHash<QString, TFileState> FFileCache;

    // True for an empty platform, "All Platforms", or one of the file's
    // platforms (ignoring case).
    static bool IsInPlatform(const QString& Platform, const IPtr<IProjectDeploymentFile>& File);
    // Makes the file belong to the platform: its remote name there becomes
    // the file-name part of its local name.
    static void AddPlatform(const QString& Platform, const IPtr<IProjectDeploymentFile>& File);
    // Base when Path is empty; Base + Path for a relative Path not starting
    // with "~"; else Path; always with a trailing delimiter.
    static QString FixPath(const QString& Path, const QString& Base);
    // The host's operation code of a file added for a platform: 6 on
    // Windows; elsewhere 1 for a name without extension or with ".sh".
    static TDeployOperation OperationFor(const QString& Platform, const QString& RemoteName);

    // The text of a cell.
    QString CellText(const IPtr<IProjectDeploymentFile>& File, int Column) const;
    // Drawn grey: no cache entry, or a local file that does not exist.
    bool IsGreyed(const IPtr<IProjectDeploymentFile>& File) const;
    // The local file's full path: root macros, platform, configuration and
    // the Android NDK folder expanded, qualified against the project.
    QString ExpandedLocalPath(const IPtr<IProjectDeploymentFile>& File) const;
    // The file's full path on the remote machine.
    QString FullRemotePath(const IPtr<IProjectDeploymentFile>& File) const;

    // Recomputes one file's cache entry (nothing for a file outside the
    // platform shown or without a deployment list).
    void InternalUpdateFileCache(const IPtr<IProjectDeploymentFile>& File);
    // Refills the cache without asking the remote machine.
    void GatherInformation();
    // Refills the cache against the profile of the project's current
    // platform; nothing without one.
    void GatherRemoteFileInfo();
    // One file after an edit, against that profile.
    void UpdateFileCache(const IPtr<IProjectDeploymentFile>& File);

    // The files listed for the configuration chosen in the selector.
    TDeploymentFiles VisibleFiles(const QString& SelectedConfiguration) const;
    // Whether a file passes the configuration filter.
    bool PassesConfiguration(const IPtr<IProjectDeploymentFile>& File, const QString& SelectedConfiguration) const;
    // Enabled when one of the checked files has an existing local file.
    bool DeployEnabled(const TDeploymentFiles& Checked) const;
    // Order of two rows by a column: < 0, 0 or > 0.
    int CompareRows(const IPtr<IProjectDeploymentFile>& A, const IPtr<IProjectDeploymentFile>& B, int Column) const;

    // The profile assigned to the project's current platform, or null.
    OTAProfile CurrentPlatformProfile() const;

private:
    void storeState(const IPtr<IProjectDeploymentFile>& File);
    IPtr<IOTAProject> FProject;
};
