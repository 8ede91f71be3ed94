// The SDK objects: one platform SDK each (TPlatformSDK), with a class per
// kind (macOS/iOS mirrors, Linux 64 mirrors, Android tool sets, Windows 10
// SDK tools) handed out as the host's IOTAPlatformSDK and the interface of
// its kind.
//
// Two views of one object.  Asked for the common id (IOTAPlatformSDK, its
// older id, IInterface), an object answers a view whose optional accessors
// (build versions, framework root, paths, remote path) are inert: empty
// answers, values ignored.  Asked for its kind's id, it answers the kind's
// interface, whose inherited slots are the kind's own methods.  The common
// view is the object's identity: the SDK service keeps and hands out that.
//
// A setter signals the change before it stores the value; inside an update
// bracket the change callback runs once, at the outermost EndUpdate.
#pragma once

#include "toolkitregistry/Export.h"

#include "hostdesign/PlatformSDKIntf.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace PlatformSDKManager {

class TPlatformSDK;

// The change callback: the service passes its SDKChanged.
using TSDKChangedEvent = std::function<void(TPlatformSDK* Sender)>;

class TOOLKITREGISTRY_EXPORT TPlatformSDK : public TInterfacedObject {
public:
    explicit TPlatformSDK(TSDKChangedEvent OnChanged = {});
    ~TPlatformSDK() override;

    // The common view (the SDK's identity).
    IPtr<IOTAPlatformSDK> CommonView();
    // The object behind an interface of an SDK object; null for other
    // objects.  The caller keeps its own reference.
    static TPlatformSDK* FromInterface(IInterface* Intf);
    template <class T>
    static TPlatformSDK* FromInterface(const IPtr<T>& Intf)
    {
        return FromInterface(static_cast<IInterface*>(Intf.get()));
    }

    QString GetName() const { return FName; }
    QString GetDisplayName() const { return FDisplayName; }
    QString GetVersion() const { return FVersion; }
    QString GetPlatformName() const { return FPlatformName; }
    QString GetSystemRoot() const { return FSystemRoot; }
    bool GetIsDefault() const { return FIsDefault; }
    void SetName(const QString& Value);
    void SetDisplayName(const QString& Value);
    void SetVersion(const QString& Value);
    void SetPlatformName(const QString& Value);
    void SetSystemRoot(const QString& Value);
    void SetIsDefault(bool Value);

    // Optional accessors: inert here, the kinds that have the values
    // override them.
    virtual QString GetBuildVersion();
    virtual QString GetXCodeBuildVersion();
    virtual QString GetFrameworkRoot();
    virtual TOTARemoteProfilePathArray GetPaths();
    virtual QString GetRemotePath();
    virtual void SetBuildVersion(const QString& Value);
    virtual void SetXCodeBuildVersion(const QString& Value);
    virtual void SetFrameworkRoot(const QString& Value);
    virtual void SetPaths(const TOTARemoteProfilePathArray& Value);
    virtual void SetRemotePath(const QString& Value);

    void BeginUpdate();
    void EndUpdate();
    // Copies Name, DisplayName, SystemRoot, Version, PlatformName and
    // IsDefault through the setters; the kinds add their own values.
    virtual void Assign(const IPtr<IOTAPlatformSDK180>& PlatformSDK);

    int UpdateCount() const { return FUpdateCount; }

protected:
    void Changed();
    // A string setter: signal, then store, when the value differs.
    void SetField(QString& Field, const QString& Value);
    // Answers the kind's own interface ids; the common ids are answered
    // before this is asked.
    virtual HResult QueryKind(const TGUID& iid, void** obj);
    HResult QueryAny(const TGUID& iid, void** obj);
    std::int32_t AddRefObject() { return addRefImpl(); }
    std::int32_t ReleaseObject() { return releaseImpl(); }

private:
    class TCommonView;
    friend class TCommonView;
    TCommonView* FView;

    QString FName;
    QString FDisplayName;
    QString FVersion;
    QString FPlatformName;
    QString FSystemRoot;
    TSDKChangedEvent FOnChanged;
    bool FChanged = false;
    int FUpdateCount = 0;
    bool FIsDefault = false;
};

// The kind's interface K over TPlatformSDK: its inherited slots call the
// object's methods (virtual ones reach the kind's overrides).
template <class K>
class TPlatformSDKKind : public TPlatformSDK, public K {
public:
    using TPlatformSDK::TPlatformSDK;

    HResult QueryInterface(const TGUID& iid, void** obj) override { return QueryAny(iid, obj); }
    std::int32_t _AddRef() override { return AddRefObject(); }
    std::int32_t _Release() override { return ReleaseObject(); }

    QString GetName() override { return TPlatformSDK::GetName(); }
    QString GetDisplayName() override { return TPlatformSDK::GetDisplayName(); }
    QString GetVersion() override { return TPlatformSDK::GetVersion(); }
    QString GetPlatformName() override { return TPlatformSDK::GetPlatformName(); }
    QString GetSystemRoot() override { return TPlatformSDK::GetSystemRoot(); }
    bool GetIsDefault() override { return TPlatformSDK::GetIsDefault(); }
    QString GetBuildVersion() override { return TPlatformSDK::GetBuildVersion(); }
    QString GetXCodeBuildVersion() override { return TPlatformSDK::GetXCodeBuildVersion(); }
    QString GetFrameworkRoot() override { return TPlatformSDK::GetFrameworkRoot(); }
    TOTARemoteProfilePathArray GetPaths() override { return TPlatformSDK::GetPaths(); }
    QString GetRemotePath() override { return TPlatformSDK::GetRemotePath(); }
    void SetName(const QString& Value) override { TPlatformSDK::SetName(Value); }
    void SetDisplayName(const QString& Value) override { TPlatformSDK::SetDisplayName(Value); }
    void SetVersion(const QString& Value) override { TPlatformSDK::SetVersion(Value); }
    void SetPlatformName(const QString& Value) override { TPlatformSDK::SetPlatformName(Value); }
    void SetSystemRoot(const QString& Value) override { TPlatformSDK::SetSystemRoot(Value); }
    void SetIsDefault(bool Value) override { TPlatformSDK::SetIsDefault(Value); }
    void SetBuildVersion(const QString& Value) override { TPlatformSDK::SetBuildVersion(Value); }
    void SetXCodeBuildVersion(const QString& Value) override { TPlatformSDK::SetXCodeBuildVersion(Value); }
    void SetFrameworkRoot(const QString& Value) override { TPlatformSDK::SetFrameworkRoot(Value); }
    void SetPaths(const TOTARemoteProfilePathArray& Value) override { TPlatformSDK::SetPaths(Value); }
    void SetRemotePath(const QString& Value) override { TPlatformSDK::SetRemotePath(Value); }
    void BeginUpdate() override { TPlatformSDK::BeginUpdate(); }
    void EndUpdate() override { TPlatformSDK::EndUpdate(); }
    void Assign(const IPtr<IOTAPlatformSDK180>& PlatformSDK) override { TPlatformSDK::Assign(PlatformSDK); }

protected:
    HResult QueryKind(const TGUID& iid, void** obj) override
    {
        return ::kx::detail::queryChains<TPlatformSDKKind, K>(this, iid, obj);
    }
};

// ---- macOS and iOS SDKs mirrored from a Mac -----------------------------------------

class TOOLKITREGISTRY_EXPORT TPlatformSDKOSX : public TPlatformSDKKind<IOTAPlatformSDKOSX> {
public:
    explicit TPlatformSDKOSX(TSDKChangedEvent OnChanged = {});
    ~TPlatformSDKOSX() override;

    QString GetBuildVersion() override { return FBuildVersion; }
    QString GetXCodeBuildVersion() override { return FXCodeBuildVersion; }
    QString GetFrameworkRoot() override { return FFrameworkRoot; }
    TOTARemoteProfilePathArray GetPaths() override { return FPaths; }
    QString GetRemotePath() override { return FRemotePath; }
    void SetBuildVersion(const QString& Value) override { SetField(FBuildVersion, Value); }
    void SetXCodeBuildVersion(const QString& Value) override { SetField(FXCodeBuildVersion, Value); }
    void SetFrameworkRoot(const QString& Value) override { SetField(FFrameworkRoot, Value); }
    // Stores the items and rebuilds the framework root from the framework
    // items (kept as it was when there are none).
    void SetPaths(const TOTARemoteProfilePathArray& Value) override;
    void SetRemotePath(const QString& Value) override { SetField(FRemotePath, Value); }
    void Assign(const IPtr<IOTAPlatformSDK180>& PlatformSDK) override;

private:
    QString FBuildVersion;
    QString FXCodeBuildVersion;
    TOTARemoteProfilePathArray FPaths;
    QString FFrameworkRoot;
    QString FRemotePath;
};

// ---- Linux 64 SDKs mirrored from a Linux host -------------------------------------------

class TOOLKITREGISTRY_EXPORT TPlatformSDKLinux : public TPlatformSDKKind<IOTAPlatformSDKLinux> {
public:
    explicit TPlatformSDKLinux(TSDKChangedEvent OnChanged = {});
    ~TPlatformSDKLinux() override;

    TOTARemoteProfilePathArray GetPaths() override { return FPaths; }
    // Stores the items, then derives the include and library texts (the
    // GCC version folder found in the cache) and completes the object files.
    void SetPaths(const TOTARemoteProfilePathArray& Value) override;
    QString GetIncludePath() override { return FIncludePath; }
    QString GetLibraryPath() override { return FLibraryPath; }
    QString GetStartupObj() override { return FStartupObj; }
    QString GetEndCodeObj() override { return FEndCodeObj; }
    QString GetStartupObjS() override { return FStartupObjS; }
    QString GetEndCodeObjS() override { return FEndCodeObjS; }
    void SetIncludePath(const QString& Value) override { SetField(FIncludePath, Value); }
    void SetLibraryPath(const QString& Value) override { SetField(FLibraryPath, Value); }
    void SetStartupObj(const QString& Value) override { SetField(FStartupObj, Value); }
    void SetEndCodeObj(const QString& Value) override { SetField(FEndCodeObj, Value); }
    void SetStartupObjS(const QString& Value) override { SetField(FStartupObjS, Value); }
    void SetEndCodeObjS(const QString& Value) override { SetField(FEndCodeObjS, Value); }
    void Assign(const IPtr<IOTAPlatformSDK180>& PlatformSDK) override;

    // Each ";"-entry of Path by its file name, from the first of the
    // folders that holds that file; entries found nowhere are dropped.
    static QString FixupPath(const QString& Path, const QStringList& LibraryFolders);

private:
    TOTARemoteProfilePathArray FPaths;
    QString FIncludePath;
    QString FLibraryPath;
    QString FStartupObj;
    QString FEndCodeObj;
    QString FStartupObjS;
    QString FEndCodeObjS;
};

// ---- the local Android tool set -------------------------------------------------------

class TOOLKITREGISTRY_EXPORT TPlatformSDKAndroid : public TPlatformSDKKind<IOTAPlatformSDKAndroid> {
public:
    explicit TPlatformSDKAndroid(TSDKChangedEvent OnChanged = {});
    ~TPlatformSDKAndroid() override;

    QString GetNDKBasePath() override { return FNDKBasePath; }
    QString GetNDKArmLinuxAndroidFile() override { return FNDKArmLinuxAndroidFile; }
    QString GetNDKArmLinuxAndroidStripFile() override { return FNDKArmLinuxAndroidStripFile; }
    QString GetNDKApiPath() override { return FNDKApiPath; }
    QString GetNDKGdbServerPath() override { return FNDKGdbServerPath; }
    QString GetSDKZipAlignPath() override { return FSDKZipAlignPath; }
    QString GetSDKAndroidPath() override { return FSDKAndroidPath; }
    QString GetSDKAdbPath() override { return FSDKAdbPath; }
    QString GetSDKAaptPath() override { return FSDKAaptPath; }
    QString GetSDKApiLevel() override { return FSDKApiLevel; }
    QString GetJDKPath() override { return FJDKPath; }
    QString GetJDKJarsignerPath() override { return FJDKJarsignerPath; }
    QString GetJDKKeyToolPath() override { return FJDKKeyToolPath; }
    QString GetOrnithNDKLibraryPath() override { return FOrnithNDKLibraryPath; }
    QString GetCorvaneNDKLibraryPath() override { return FCorvaneNDKLibraryPath; }
    QString GetGnuSTLVersion() override { return FGnuSTLVersion; }
    void SetNDKBasePath(const QString& Value) override { SetField(FNDKBasePath, Value); }
    void SetNDKArmLinuxAndroidFile(const QString& Value) override { SetField(FNDKArmLinuxAndroidFile, Value); }
    void SetNDKArmLinuxAndroidStripFile(const QString& Value) override
    {
        SetField(FNDKArmLinuxAndroidStripFile, Value);
    }
    void SetNDKApiPath(const QString& Value) override { SetField(FNDKApiPath, Value); }
    void SetNDKGdbServerPath(const QString& Value) override { SetField(FNDKGdbServerPath, Value); }
    void SetSDKZipAlignPath(const QString& Value) override { SetField(FSDKZipAlignPath, Value); }
    void SetSDKAndroidPath(const QString& Value) override { SetField(FSDKAndroidPath, Value); }
    void SetSDKAdbPath(const QString& Value) override { SetField(FSDKAdbPath, Value); }
    void SetSDKAaptPath(const QString& Value) override { SetField(FSDKAaptPath, Value); }
    void SetSDKApiLevel(const QString& Value) override { SetField(FSDKApiLevel, Value); }
    void SetJDKPath(const QString& Value) override { SetField(FJDKPath, Value); }
    void SetJDKJarsignerPath(const QString& Value) override { SetField(FJDKJarsignerPath, Value); }
    void SetJDKKeyToolPath(const QString& Value) override { SetField(FJDKKeyToolPath, Value); }
    void SetOrnithNDKLibraryPath(const QString& Value) override { SetField(FOrnithNDKLibraryPath, Value); }
    void SetCorvaneNDKLibraryPath(const QString& Value) override { SetField(FCorvaneNDKLibraryPath, Value); }
    void SetGnuSTLVersion(const QString& Value) override { SetField(FGnuSTLVersion, Value); }
    void Assign(const IPtr<IOTAPlatformSDK180>& PlatformSDK) override;
    // Searches every tool and folder that is not valid below the SDK
    // (SystemRoot), NDK and JDK roots (the JDK root is used as it stands);
    // true when all are valid afterwards.  The SDK API levels come from the
    // local agent's target list of the android tool.  Raises the file
    // error of a candidate file that cannot be read.
    bool AutoDetectPaths() override;
    bool ValidateFields();
    // "Pkg.Revision" of "<Path>/tools/source.properties".
    static bool GetAndroidSDKVersion(const QString& Path, QString& SDKVersion);
    // The "android-N" folders of a folder, by number, and the last of them.
    static QStringList GetNDKApiLevels(const QString& NDKApiLevelLocation);
    static QString GetLastNDKApiLevel(const QString& NDKApiLevelLocation);
    // The Android targets ("android-N") that the local agent lists for the
    // android tool; empty when it cannot connect or the tool fails.
    static QStringList GetSDKApiLevels(const QString& AndroidToolPath);
    void SetDefaultToolsAndPaths() {}

private:
    QString FNDKBasePath;
    QString FNDKArmLinuxAndroidFile;
    QString FNDKArmLinuxAndroidStripFile;
    QString FNDKApiPath;
    QString FNDKGdbServerPath;
    QString FSDKZipAlignPath;
    QString FSDKAndroidPath;
    QString FSDKAdbPath;
    QString FSDKAaptPath;
    QString FSDKApiLevel;
    QString FJDKPath;
    QString FJDKJarsignerPath;
    QString FJDKKeyToolPath;
    QString FOrnithNDKLibraryPath;
    QString FCorvaneNDKLibraryPath;
    QString FGnuSTLVersion;
};

// ---- the local Windows 10 SDK tools ------------------------------------------------------

class TOOLKITREGISTRY_EXPORT TPlatformSDKWin10 : public TPlatformSDKKind<IOTAPlatformSDKWin10> {
public:
    using TPlatformSDKKind::TPlatformSDKKind;

    QString GetMakeAppx() override { return FMakeAppx; }
    QString GetMakeCert() override { return FMakeCert; }
    QString GetPvk2pfx() override { return FPvk2pfx; }
    QString GetSDKBasePath() override { return FSDKBasePath; }
    QString GetSignTool() override { return FSignTool; }
    void SetMakeAppx(const QString& Value) override { SetField(FMakeAppx, Value); }
    void SetMakeCert(const QString& Value) override { SetField(FMakeCert, Value); }
    void SetPvk2pfx(const QString& Value) override { SetField(FPvk2pfx, Value); }
    void SetSDKBasePath(const QString& Value) override { SetField(FSDKBasePath, Value); }
    void SetSignTool(const QString& Value) override { SetField(FSignTool, Value); }
    // The five tool values are taken without a change signal.
    void Assign(const IPtr<IOTAPlatformSDK180>& PlatformSDK) override;

private:
    QString FMakeAppx;
    QString FMakeCert;
    QString FPvk2pfx;
    QString FSDKBasePath;
    QString FSignTool;
};

// True when both name the same SDK object (or the same foreign object).
TOOLKITREGISTRY_EXPORT bool SameSDK(IInterface* A, IInterface* B);

} // namespace PlatformSDKManager
