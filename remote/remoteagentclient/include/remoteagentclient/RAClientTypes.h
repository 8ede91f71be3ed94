// The records of the agent client: the enumerations and plain data records
// in which it hands results to callers, its error class and the
// archive-file marker of names.
#pragma once

#include "remoteagentclient/Export.h"

#include "rtl/Exceptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// A date-time of the class library: days since 1899-12-30 in local time.
using TDateTime = double;

namespace RAClientBase {

// ---- enumerations (ordinal values from 0) -----------------------------------

enum IProgressListenerControl : std::int32_t {
    PROGRESS_LISTENER_NONE,
    PROGRESS_LISTENER_CONTINUE,
    PROGRESS_LISTENER_ABORT,
    PROGRESS_LISTENER_COMPLETED,
    PROGRESS_LISTENER_UNINSTALL,
    PROGRESS_LISTENER_INSTALL,
    PROGRESS_LISTENER_LAUNCH,
    PROGRESS_LISTENER_GDBSERVER,
};

enum XcodePlatform : std::int32_t { pMacOSX, piPhoneOS, piPhoneSimulator, pLinux };

enum DeviceType : std::int32_t { dtEmulator, dtDevice, dtSimulator };

enum BuildType : std::int32_t { btDebug, btAdHoc, btAppStore };

enum IncludePathKind : std::int32_t { OTHER_PATH, INCLUDE_PATH, LIBRARY_PATH, FRAMEWORK };

// Indexed by XcodePlatform.
REMOTEAGENTCLIENT_EXPORT extern const QString XcodePlatformNames[4];

// ---- records -------------------------------------------------------------------

struct TRAFileInfo {
    QString Name;
    std::int32_t Attr = 0; // file attributes, 0x10 = directory
    TDateTime Date = 0;
    std::int64_t Size = 0;
};
using TRAFileInfoArray = QList<TRAFileInfo>;

struct TRAXcodeSDKInfo {
    XcodePlatform Platform = pMacOSX;
    QString Path;
    QString Version;
    QString Name;
    QString DisplayName;
    QString ProductVersion;
    QString BuildVersion;
    QString XcodeVersion;
    QString XcodeBuildVersion;
};
using TRAXcodeSDKInfoArray = QList<TRAXcodeSDKInfo>;

struct TRADeviceInfo {
    DeviceType Kind = dtEmulator;
    QString Id;
    QString Name;
    QString Target;
    bool Connected = false;
    bool Online = false;
    std::int32_t Height = 0;
    std::int32_t Width = 0;
    std::int32_t Density = 0;
    double DiagonalSize = 0;
};
using TRADeviceInfoArray = QList<TRADeviceInfo>;

struct TRAEntitlement {
    QString AppIdentifier;
    QStringList KeychainAccess;
    QStringList ExtraKeyValues;
};

struct TRAProvisionProfileInfo {
    QString Name;
    QString Path;
    QString TeamID;
    QString TeamName;
    QString UUID;
    QStringList Devices;
    QStringList Certificates;
    TRAEntitlement Entitlements;
};
using TRAProvisionProfileInfoArray = QList<TRAProvisionProfileInfo>;

struct REMOTEAGENTCLIENT_EXPORT TRAPathItem {
    QString Path;
    QString MaskOrFramework;
    bool IncludeSubDir = false;
    QString DestDir;
    QString Flags;
    // Empties the strings and clears IncludeSubDir.
    void Init();
};
using TRAPathArray = QList<TRAPathItem>;

// Error of the agent client carrying the last-error text and number; its
// own message stays empty.
class REMOTEAGENTCLIENT_EXPORT TRAException : public Exception {
public:
    TRAException(const QString& lastError, std::int32_t lastErrNo);
    ~TRAException() override;
    QString ClassName() const override { return QStringLiteral("TRAException"); }
    const QString& LastError() const { return lastError_; }
    std::int32_t LastErrNo() const { return lastErrNo_; }

private:
    QString lastError_;
    std::int32_t lastErrNo_;
};

// ---- archive-file marker ---------------------------------------------------------

// The marker text that begins the extension of a file stored in archive form.
inline const QString ArchiveFileMarker = QStringLiteral(".__RA");

// Name + ".__RA" + decimal Size; with Size -1 the wildcard Name + ".__RA*".
REMOTEAGENTCLIENT_EXPORT QString FormArchiveFileName(const QString& Name, std::int64_t Size);
// Name without its extension when the extension begins with ".__RA".
REMOTEAGENTCLIENT_EXPORT QString RemoveArchiveFileMarker(const QString& Name);
// The number after ".__RA" (32-bit signed, widened); -1 when there is none.
REMOTEAGENTCLIENT_EXPORT std::int64_t GetArchiveFileSize(const QString& Name);
// NewName := the name without marker and Size := its size; false when the
// name carries no marker (Size -1).
REMOTEAGENTCLIENT_EXPORT bool HasArchiveFileMarker(const QString& Name, QString& NewName, std::int64_t& Size);

} // namespace RAClientBase
