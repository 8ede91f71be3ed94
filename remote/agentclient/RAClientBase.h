// The shared vocabulary of the agent client: enumerations and records in
// which results are handed to callers, the error class, the archive-file
// marker, the listener interfaces through which callers take part in long
// operations, and the adapters the client puts between them.
#pragma once

#include "RACredential.h"

#include "rtl/Exceptions.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QIODevice>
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
KX_EXPORT extern const QString XcodePlatformNames[4];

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

struct TRAPathItem {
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
class KX_EXPORT TRAException : public Exception {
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
KX_EXPORT QString FormArchiveFileName(const QString& Name, std::int64_t Size);
// Name without its extension when the extension begins with ".__RA".
KX_EXPORT QString RemoveArchiveFileMarker(const QString& Name);
// The number after ".__RA" (32-bit signed, widened); -1 when there is none.
KX_EXPORT std::int64_t GetArchiveFileSize(const QString& Name);
// NewName := the name without marker and Size := its size; false when the
// name carries no marker (Size -1).
KX_EXPORT bool HasArchiveFileMarker(const QString& Name, QString& NewName, std::int64_t& Size);

// ---- listener interfaces ---------------------------------------------------------

struct IConnectionListener : IInterface {
    KX_INTERFACE(IConnectionListener, IInterface, "{338D650B-3914-47DD-AE4A-77AD973F93F4}");
    // Asked after a connect attempt opened no connection; true retries.
    virtual bool Retry() = 0;
    virtual bool Abort() = 0;
};

struct IFileListener : IInterface {
    KX_INTERFACE(IFileListener, IInterface, "{116B92F7-13DE-4C73-AD0C-C18DED3CFE52}");
    virtual bool Overwrite(const QString& Name, TDateTime OldDate, std::int64_t OldSize, TDateTime NewDate,
                           std::int64_t NewSize) = 0;
    virtual void PreCopy(const QString& Parent, const QString& Dir, const QString& Name, std::int64_t FileSize) = 0;
    // 1 continue, 4 continue silently, 3 stop and discard, else stop and keep.
    virtual std::uint8_t BytesCopied(const QString& Parent, const QString& Dir, const QString& Name, std::int64_t Copied,
                                     std::int64_t Total, QIODevice* Stream) = 0;
    virtual bool ContinueOnError(const QString& Name, const QString& ErrorMessage) = 0;
    virtual void Deleted(const QString& Dir, const QString& Name) = 0;
};

struct IFileIteration : IInterface {
    KX_INTERFACE(IFileIteration, IInterface, "{B3161FDB-1014-41F2-BB7B-C506090A1A1D}");
    // 1 take, 2 skip, 3 stop the walk; Flags become an upload's transfer flags.
    virtual std::uint8_t Accept(const QString& Dir, const QString& Name, bool IsDir, std::int32_t& Flags) = 0;
};

struct IProgressListener : IInterface {
    KX_INTERFACE(IProgressListener, IInterface, "{12D5B8DB-FC65-40E7-A8AF-682DF6EED027}");
    virtual void Changed(IProgressListenerControl State, const QString& Message) = 0;
    virtual void Completed() = 0;
    virtual bool Abort() = 0;
};

struct IVirtualFile : IInterface {
    KX_INTERFACE(IVirtualFile, IInterface, "{12A93091-4C18-4045-BBAF-092F4F6E7B59}");
    // Mode 0 reads, 1 creates; answers a handle.
    virtual std::int32_t Open(const QString& Name, std::int32_t Mode, bool NeedBOM) = 0;
    virtual std::int32_t Close(std::int32_t Handle) = 0;
    // Bytes read or written; all bits set means failure.
    virtual std::uint32_t Read(std::int32_t Handle, void* Buffer, std::uint32_t Count) = 0;
    virtual std::uint32_t Write(std::int32_t Handle, void* Buffer, std::uint32_t Count) = 0;
    // Origin 0 start, 1 current, 2 end; answers the new position.
    virtual std::int32_t Seek(std::int32_t Handle, std::int32_t Offset, std::int32_t Origin) = 0;
    virtual void Flush(std::int32_t Handle) = 0;
    // Last-write time as a DOS packed date and time, and size.
    virtual std::int32_t FileInfo(const QString& Name, std::int32_t& Time, std::int32_t& Size) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
};

// ---- adapters ------------------------------------------------------------------------

// A stream over a file of an IVirtualFile.  Mode 0 opens for reading,
// anything else creates the file.
class KX_EXPORT TVirtualFileStream : public QIODevice {
public:
    TVirtualFileStream(const IPtr<IVirtualFile>& FileSystem, const QString& Name, std::int32_t Mode);
    ~TVirtualFileStream() override;

    std::int32_t Handle() const { return FHandle; }
    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override;
    qint64 size() const override;
    // Setting the size does nothing.
    void SetSize(qint64) {}

protected:
    qint64 readData(char* data, qint64 maxlen) override;
    qint64 writeData(const char* data, qint64 len) override;

private:
    std::int32_t SeekRaw(std::int32_t Offset, std::int32_t Origin) const;

    std::int32_t FHandle = -1;
    IPtr<IVirtualFile> FFileSystem;
};

// Takes every entry and gives it the caller's transfer flags.
class KX_EXPORT TFileIterationAdapter : public TInterfacedObject, public IFileIteration {
public:
    KX_INTERFACES(IFileIteration)
    explicit TFileIterationAdapter(std::int32_t Flags) : FFlags(Flags) {}
    std::uint8_t Accept(const QString& Dir, const QString& Name, bool IsDir, std::int32_t& Flags) override;

private:
    std::int32_t FFlags;
};

// Skips one entry by name and asks the wrapped filter (or takes) the rest.
class KX_EXPORT TFrameworkFileIterationAdapter : public TInterfacedObject, public IFileIteration {
public:
    KX_INTERFACES(IFileIteration)
    TFrameworkFileIterationAdapter(const QString& Name, const IPtr<IFileIteration>& Filter)
        : FName(Name), FFilter(Filter) {}
    std::uint8_t Accept(const QString& Dir, const QString& Name, bool IsDir, std::int32_t& Flags) override;

private:
    QString FName;
    IPtr<IFileIteration> FFilter;
};

} // namespace RAClientBase
