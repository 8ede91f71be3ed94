// One connection profile or platform SDK and its profile settings file
// (".profile", ".defaultprofilepaths", ".sdk", ".defaultsdkpaths"): a small
// MSBuild-namespace XML document of profile properties and path items.
#pragma once

#include "remoteagentclient/RAClientBase.h"
#include "remoteagentclient/RACredential.h"

#include "remoteagentclient/Export.h"

#include <QString>
#include <QStringList>

namespace RAClientBase {
class TRAClient;
}

namespace RAClientProfile {

using RAClientBase::IncludePathKind;
using RAClientBase::TRACredential;
using RAClientBase::TRAPathArray;
using RAClientBase::TRAPathItem;

// The name of the local-agent profile; its settings file is never read.
inline const QString kLocalAgentProfileName = QStringLiteral("@pqh_@@bjfeb_@@@bkxjmen_zjzc");

class REMOTEAGENTCLIENT_EXPORT TRAClientProfile {
public:
    TRAClientProfile();
    virtual ~TRAClientProfile();

    // Virtual operations, in slot order.
    virtual bool SetPlatform(const QString& aPlatform);
    virtual void SetDisplayName(const QString& v);
    virtual bool SetSysRoot(const QString& Dir);
    virtual void SetFrameworkRoot(const QString& v);
    virtual void SetIncludePath(const QString& v);
    virtual void SetLibraryPath(const QString& v);
    virtual void SetStartupObj(const QString& v);
    virtual void SetEndCodeObj(const QString& v);
    virtual void SetStartupObjS(const QString& v);
    virtual void SetEndCodeObjS(const QString& v);

    QString GetPlatform() const; // "OSX64" when none is set
    void SetHost(const QString& Host);
    QString GetHost() const; // "localhost" when none is set
    void SetPort(int Port);
    int GetPort() const; // 64211 when none is set
    QString GetSysRoot(bool TryDefaultSysRoot);

    QString GetSDKName() const { return FSDKName; }
    void SetSDKName(const QString& v) { setOnce(FSDKName, v); }
    QString GetDisplayName() const { return FDisplayName; }
    QString GetRemotePath() const { return FRemotePath; }
    void SetRemotePath(const QString& v) { setOnce(FRemotePath, v); }
    QString GetFrameworkRoot() const { return FFrameworkRoot; }
    QString GetIncludePath() const { return FIncludePath; }
    QString GetLibraryPath() const { return FLibraryPath; }
    QString GetStartupObj() const { return FStartupObj; }
    QString GetEndCodeObj() const { return FEndCodeObj; }
    QString GetStartupObjS() const { return FStartupObjS; }
    QString GetEndCodeObjS() const { return FEndCodeObjS; }
    QString GetVersion() const { return FVersion; }
    void SetVersion(const QString& v) { setOnce(FVersion, v); }
    QString GetBuildVersion() const { return FBuildVersion; }
    void SetBuildVersion(const QString& v) { setOnce(FBuildVersion, v); }
    QString GetXCodeBuildVersion() const { return FXCodeBuildVersion; }
    void SetXCodeBuildVersion(const QString& v) { setOnce(FXCodeBuildVersion, v); }
    QString GetNDKArmLinuxAndroidFile() const { return FNDKArmLinuxAndroidFile; }
    void SetNDKArmLinuxAndroidFile(const QString& v) { setOnce(FNDKArmLinuxAndroidFile, v); }
    QString GetNDKArmLinuxAndroidStripFile() const { return FNDKArmLinuxAndroidStripFile; }
    void SetNDKArmLinuxAndroidStripFile(const QString& v) { setOnce(FNDKArmLinuxAndroidStripFile, v); }
    QString GetNDKApiPath() const { return FNDKApiPath; }
    void SetNDKApiPath(const QString& v) { setOnce(FNDKApiPath, v); }
    QString GetNDKBasePath() const { return FNDKBasePath; }
    void SetNDKBasePath(const QString& v) { setOnce(FNDKBasePath, v); }
    QString GetNDKGdbServerPath() const { return FNDKGdbServerPath; }
    void SetNDKGdbServerPath(const QString& v) { setOnce(FNDKGdbServerPath, v); }
    QString GetSDKZipAlignPath() const { return FSDKZipAlignPath; }
    void SetSDKZipAlignPath(const QString& v) { setOnce(FSDKZipAlignPath, v); }
    QString GetSDKAndroidPath() const { return FSDKAndroidPath; }
    void SetSDKAndroidPath(const QString& v) { setOnce(FSDKAndroidPath, v); }
    QString GetSDKAdbPath() const { return FSDKAdbPath; }
    void SetSDKAdbPath(const QString& v) { setOnce(FSDKAdbPath, v); }
    QString GetSDKAaptPath() const { return FSDKAaptPath; }
    void SetSDKAaptPath(const QString& v) { setOnce(FSDKAaptPath, v); }
    QString GetSDKApiLevelPath() const { return FSDKApiLevelPath; }
    void SetSDKApiLevelPath(const QString& v) { setOnce(FSDKApiLevelPath, v); }
    QString GetJDKPath() const { return FJDKPath; }
    void SetJDKPath(const QString& v) { setOnce(FJDKPath, v); }
    QString GetJDKJarsignerPath() const { return FJDKJarsignerPath; }
    void SetJDKJarsignerPath(const QString& v) { setOnce(FJDKJarsignerPath, v); }
    QString GetJDKKeyToolPath() const { return FJDKKeyToolPath; }
    void SetJDKKeyToolPath(const QString& v) { setOnce(FJDKKeyToolPath, v); }
    QString GetOrnithNDKLibraryPath() const { return FOrnithNDKLibraryPath; }
    void SetOrnithNDKLibraryPath(const QString& v) { setOnce(FOrnithNDKLibraryPath, v); }
    QString GetCorvaneNDKLibraryPath() const { return FCorvaneNDKLibraryPath; }
    void SetCorvaneNDKLibraryPath(const QString& v) { setOnce(FCorvaneNDKLibraryPath, v); }
    QString GetGnuSTLVersion() const { return FGnuSTLVersion; }
    void SetGnuSTLVersion(const QString& v) { FGnuSTLVersion = v; } // always stores
    QString GetSDKBasePath() const { return FSDKBasePath; }
    void SetSDKBasePath(const QString& v) { setOnce(FSDKBasePath, v); }
    QString GetSDKMakeAppxPath() const { return FSDKMakeAppxPath; }
    void SetSDKMakeAppxPath(const QString& v) { setOnce(FSDKMakeAppxPath, v); }
    QString GetSDKSignToolPath() const { return FSDKSignToolPath; }
    void SetSDKSignToolPath(const QString& v) { setOnce(FSDKSignToolPath, v); }
    QString GetSDKMakeCertPath() const { return FSDKMakeCertPath; }
    void SetSDKMakeCertPath(const QString& v) { setOnce(FSDKMakeCertPath, v); }
    QString GetSDKPvk2pfxPath() const { return FSDKPvk2pfxPath; }
    void SetSDKPvk2pfxPath(const QString& v) { setOnce(FSDKPvk2pfxPath, v); }

    void SetProfileName(const QString& Profile);
    QString GetProfileName() const { return FProfile; }
    void SetAllowOverwrite(bool AllowOverwrite) { FAllowOverwrite = AllowOverwrite; }
    bool GetAllowOverwrite() const { return FAllowOverwrite; }
    void SetCredential(const TRACredential& Credential);
    TRACredential GetCredential() const { return FCredential; }

    // Stores the list of that kind (set-once rule); other kinds do nothing.
    void SetIncludePaths(const TRAPathArray& Paths, IncludePathKind Kind);
    // Parses the text form of path items (one or more ";"-lists per line).
    void SetIncludePaths(const QStringList& List, IncludePathKind Kind);
    TRAPathArray GetIncludePaths(IncludePathKind Kind) const;
    bool HasIncludePaths() const;

    // Default settings file of the profile (cached until SetProfileName).
    QString GetProfilePath();
    // Default local system root of the profile (cached).
    QString GetDefaultSysRoot();

    // False for a malformed file (what was read before the fault stays);
    // a missing file or the local-agent profile reads nothing and is true.
    // A file that cannot be read, or is larger than
    // MaxProfileSettingsFileSize, reads as an empty one and answers false;
    // ReadError tells why.
    bool ReadProfileSettings(const QString& FileName);
    QString ReadError() const { return FReadError; }
    static constexpr qint64 MaxProfileSettingsFileSize = 16 * 1024 * 1024;
    // The same for the bytes of a settings file already read.
    bool ReadProfileSettingsData(const QByteArray& Data);
    // False when the file cannot be written, WriteError telling why; an
    // existing file is replaced only once the new one is complete.  Written
    // with mode 0600.  A plain password that the stored encoding cannot
    // hold (RACipher::PasswordEncodingError) is refused: nothing is written.
    bool SaveProfileSettings(const QString& FileName);
    QString WriteError() const { return FWriteError; }

    // A new, unconnected agent client configured from this profile; the
    // caller owns it.
    RAClientBase::TRAClient* GetNewClientInstance(RAClientBase::IVirtualFile* VFS);

    // $(NAME) macros expanded from the environment; an unset NAME becomes
    // %NAME%.  Raises Exception when one expansion exceeds 4096 characters.
    static QString ExpandRootMacro(const QString& Str);
    static QString ExpandEnvStrings(const QString& Name);

private:
    void setOnce(QString& field, const QString& value)
    {
        if (field.isEmpty() || FAllowOverwrite) field = value;
    }
    void SetPasswordOrPassFile(const QString& Value, bool IsPassword);
    bool readDocument(const QByteArray& bytes, TRAPathArray lists[4]);
    void writeDocument(QByteArray* out) const;

    QString FPlatform;
    QString FHost;
    int FPort = -1;
    QString FSDKName;
    QString FDisplayName;
    QString FSysRoot;
    QString FRemotePath;
    QString FFrameworkRoot;
    QString FIncludePath;
    QString FLibraryPath;
    QString FStartupObj;
    QString FEndCodeObj;
    QString FStartupObjS;
    QString FEndCodeObjS;
    QString FVersion;
    QString FBuildVersion;
    QString FXCodeBuildVersion;
    QString FNDKArmLinuxAndroidFile;
    QString FNDKArmLinuxAndroidStripFile;
    QString FNDKApiPath;
    QString FNDKBasePath;
    QString FNDKGdbServerPath;
    QString FSDKZipAlignPath;
    QString FSDKAndroidPath;
    QString FSDKAdbPath;
    QString FSDKAaptPath;
    QString FSDKApiLevelPath;
    QString FJDKPath;
    QString FJDKJarsignerPath;
    QString FJDKKeyToolPath;
    QString FOrnithNDKLibraryPath;
    QString FCorvaneNDKLibraryPath;
    QString FGnuSTLVersion;
    QString FSDKBasePath;
    QString FSDKMakeAppxPath;
    QString FSDKSignToolPath;
    QString FSDKMakeCertPath;
    QString FSDKPvk2pfxPath;
    TRAPathArray FOtherPathArray;
    TRAPathArray FIncludePathArray;
    TRAPathArray FLibraryPathArray;
    TRAPathArray FFrameworkPathArray;
    QString FProfile;
    QString FReadError;
    QString FWriteError;
    QString FProfilePath;
    QString FDefaultSysRoot;
    bool FAllowOverwrite = true;
    TRACredential FCredential;
};

} // namespace RAClientProfile
