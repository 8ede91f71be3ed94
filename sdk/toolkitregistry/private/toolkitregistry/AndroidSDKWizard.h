// The Android SDK wizard: page 1 asks for the SDK, NDK and Java roots,
// page 2 shows every tool and folder (defaults, completed by background
// searches) and lists the SDK's targets.  Its answers come back through
// IAndroidPlatformSDKWizardInfo; the callers build or update the SDK entry.
//
// The unit also holds the NDK header translation: the NDK's C headers
// listed in "munger.patch" rewritten by the outside translation library
// "munger" (beside the bin folder, in "binandroid"), each untranslated
// header kept as "<header>.orig", and a marker folder
// "vntl-cache-dir-<version>" below the NDK's sysroot so that one library
// version translates an NDK once.
#pragma once

#include "toolkitregistry/Export.h"

#include "hostdesign/PlatformSDKIntf.h"
#include "hostdesign/SimpleWizard.h"

#include <QPixmap>
#include <QString>

namespace AndroidSDKWizard {

// The wizard's answers; slot order as listed.
struct IAndroidPlatformSDKWizardInfo : IInterface {
    KX_INTERFACE(IAndroidPlatformSDKWizardInfo, IInterface, "{F13D5926-B60F-4E24-BC15-26A96169EDBF}");
    virtual void SetSDKBasePath(const QString& Value) = 0;
    virtual void SetNDKBasePath(const QString& Value) = 0;
    virtual void SetZipAlign(const QString& Value) = 0;
    virtual void SetAndroidBatFile(const QString& Value) = 0;
    virtual void SetAdb(const QString& Value) = 0;
    virtual void SetAapt(const QString& Value) = 0;
    virtual void SetExternalLinker(const QString& Value) = 0;
    virtual void SetArmLinuxAndroidStrip(const QString& Value) = 0;
    virtual void SetNDKApi(const QString& Value) = 0;
    virtual void SetNDKGdbServer(const QString& Value) = 0;
    virtual void SetNDKApiLevel(const QString& Value) = 0;
    virtual void SetSDKApiLevel(const QString& Value) = 0;
    virtual void SetJavaBasePath(const QString& Value) = 0;
    virtual void SetJavaKeyTool(const QString& Value) = 0;
    virtual void SetJavaJarSigner(const QString& Value) = 0;
    virtual void SetOrnithNDKLibraryPath(const QString& Value) = 0;
    virtual void SetCorvaneNDKLibraryPath(const QString& Value) = 0;
    virtual void SetGNUStlVersion(const QString& Value) = 0;
    virtual void SetCompletedOK(bool Value) = 0;
    virtual void SetIsUpdating(bool Value) = 0;
    virtual QString GetSDKBasePath() = 0;
    virtual QString GetNDKBasePath() = 0;
    virtual QString GetZipAlign() = 0;
    virtual QString GetAndroidBatFile() = 0;
    virtual QString GetAdb() = 0;
    virtual QString GetAapt() = 0;
    virtual QString GetExternalLinker() = 0;
    virtual QString GetArmLinuxAndroidStrip() = 0;
    virtual QString GetNDKApi() = 0;
    virtual QString GetNDKGdbServer() = 0;
    virtual QString GetNDKApiLevel() = 0;
    virtual QString GetSDKApiLevel() = 0;
    virtual QString GetJavaBasePath() = 0;
    virtual QString GetJavaKeyTool() = 0;
    virtual QString GetJavaJarSigner() = 0;
    virtual QString GetOrnithNDKLibraryPath() = 0;
    virtual QString GetCorvaneNDKLibraryPath() = 0;
    virtual QString GetGNUStlVersion() = 0;
    virtual bool GetCompletedOK() = 0;
    virtual bool GetIsUpdating() = 0;
};

class TAndroidSDKWizardPage1;
class TAndroidSDKWizardPage2;

class TOOLKITREGISTRY_EXPORT TAndroidPlatformSDKWizard : public TWizard, public IAndroidPlatformSDKWizardInfo {
public:
    KX_INTERFACES(IWizard, IAndroidPlatformSDKWizardInfo)
    TAndroidPlatformSDKWizard();
    ~TAndroidPlatformSDKWizard() override;

    // A new SDK; null unless the user finished.  The picture is not used.
    static IPtr<IAndroidPlatformSDKWizardInfo> ExecuteWizard(const QPixmap& ImageWarning = QPixmap());
    // An existing SDK root, which the wizard shows but does not let change.
    static IPtr<IAndroidPlatformSDKWizardInfo> ExecuteWizardToUpdateSDK(const QString& SDKBasePath,
                                                                        const QPixmap& ImageWarning = QPixmap());

    // Never raises; a missing NDK folder, library, export, version text or
    // patch file translates nothing and reports nothing.
    static void TranslateNDKFiles(const QString& NDKBasePath);
    // The folder the library and its patch file are looked for in:
    // "<bin>/../binandroid/", absolute, with a trailing delimiter.
    static QString MungerFolder();
    // The marker folder's name for a library version ("1.2.3" gives
    // "vntl-cache-dir-1_2_3").
    static QString MarkerName(const QString& Version);

    // IWizard
    TWizardFrame* GetFirstPage() override;
    TWizardFrame* GetNextPage(TWizardFrame* Page) override;
    TWizardFrame* GetPreviousPage(TWizardFrame* Page);
    QString GetTitle() override;
    QString GetHelpLinkText() override { return {}; }
    // Shows the wizard (its image when the package has one); true when the
    // user finished.
    bool Run();
    bool Execute() override { return Run(); }
    // Asks page 2's searches to stop before the form closes.
    void Cancel() override;

    // IAndroidPlatformSDKWizardInfo: a setter stores only a new value.
    void SetSDKBasePath(const QString& Value) override { store(FSDKBasePath, Value); }
    void SetNDKBasePath(const QString& Value) override { store(FNDKBasePath, Value); }
    void SetZipAlign(const QString& Value) override { store(FZipAlign, Value); }
    void SetAndroidBatFile(const QString& Value) override { store(FAndroidBatFile, Value); }
    void SetAdb(const QString& Value) override { store(FAdb, Value); }
    void SetAapt(const QString& Value) override { store(FAapt, Value); }
    void SetExternalLinker(const QString& Value) override { store(FExternalLinker, Value); }
    void SetArmLinuxAndroidStrip(const QString& Value) override { store(FArmLinuxAndroidStrip, Value); }
    void SetNDKApi(const QString& Value) override { store(FNDKApi, Value); }
    void SetNDKGdbServer(const QString& Value) override { store(FNDKGdbServer, Value); }
    void SetNDKApiLevel(const QString& Value) override { store(FNDKApiLevel, Value); }
    void SetSDKApiLevel(const QString& Value) override { store(FSDKApiLevel, Value); }
    void SetJavaBasePath(const QString& Value) override { store(FJavaBasePath, Value); }
    void SetJavaKeyTool(const QString& Value) override { store(FJavaKeyTool, Value); }
    void SetJavaJarSigner(const QString& Value) override { store(FJavaJarSigner, Value); }
    void SetOrnithNDKLibraryPath(const QString& Value) override { store(FOrnithNDKLibraryPath, Value); }
    void SetCorvaneNDKLibraryPath(const QString& Value) override { store(FCorvaneNDKLibraryPath, Value); }
    void SetGNUStlVersion(const QString& Value) override { store(FGnuStlVersion, Value); }
    void SetCompletedOK(bool Value) override { FCompletedOK = Value; }
    void SetIsUpdating(bool Value) override { FIsUpdating = Value; }
    QString GetSDKBasePath() override { return FSDKBasePath; }
    QString GetNDKBasePath() override { return FNDKBasePath; }
    QString GetZipAlign() override { return FZipAlign; }
    QString GetAndroidBatFile() override { return FAndroidBatFile; }
    QString GetAdb() override { return FAdb; }
    QString GetAapt() override { return FAapt; }
    QString GetExternalLinker() override { return FExternalLinker; }
    QString GetArmLinuxAndroidStrip() override { return FArmLinuxAndroidStrip; }
    QString GetNDKApi() override { return FNDKApi; }
    QString GetNDKGdbServer() override { return FNDKGdbServer; }
    QString GetNDKApiLevel() override { return FNDKApiLevel; }
    QString GetSDKApiLevel() override { return FSDKApiLevel; }
    QString GetJavaBasePath() override { return FJavaBasePath; }
    QString GetJavaKeyTool() override { return FJavaKeyTool; }
    QString GetJavaJarSigner() override { return FJavaJarSigner; }
    QString GetOrnithNDKLibraryPath() override { return FOrnithNDKLibraryPath; }
    QString GetCorvaneNDKLibraryPath() override { return FCorvaneNDKLibraryPath; }
    QString GetGNUStlVersion() override { return FGnuStlVersion; }
    bool GetCompletedOK() override { return FCompletedOK; }
    bool GetIsUpdating() override { return FIsUpdating; }

    TAndroidSDKWizardPage1* Page1() const { return FNewPage1; }
    TAndroidSDKWizardPage2* Page2() const { return FNewPage2; }
    QPixmap WarnPicture;

private:
    static void store(QString& Field, const QString& Value)
    {
        if (Field != Value) Field = Value;
    }
    void FixupNDKFiles();

    QString FSDKBasePath;
    QString FNDKBasePath;
    QString FZipAlign;
    QString FAndroidBatFile;
    QString FAdb;
    QString FAapt;
    QString FExternalLinker;
    QString FArmLinuxAndroidStrip;
    QString FNDKApi;
    QString FNDKApiLevel;
    QString FNDKGdbServer;
    QString FSDKApiLevel;
    QString FJavaBasePath;
    QString FJavaKeyTool;
    QString FJavaJarSigner;
    QString FOrnithNDKLibraryPath;
    QString FCorvaneNDKLibraryPath;
    QString FGnuStlVersion;
    bool FCompletedOK = false;
    bool FIsUpdating = false;
    TAndroidSDKWizardPage1* FNewPage1 = nullptr;
    TAndroidSDKWizardPage2* FNewPage2 = nullptr;
};

// Copies the wizard's answers into an Android SDK: system root, the SDK,
// NDK and Java tools, the SDK API level (the SDK's "platforms" folder and
// the wizard's level, or the folder alone when it has none), the library
// paths and the GNU STL version.
TOOLKITREGISTRY_EXPORT void UpdateAndroidSDKInfo(const IPtr<IAndroidPlatformSDKWizardInfo>& Wizard,
                                                 const IPtr<IOTAPlatformSDKAndroid>& AndroidPlatformSDK);

// The value of the SDK service's update hook: the wizard in update mode on
// the SDK's root; true when it completed and its answers were copied.
TOOLKITREGISTRY_EXPORT bool UpdateAndroidSDK(const IPtr<IOTAPlatformSDK>& PlatformSDK);

// Waits for target listings that outlived their wizard (the unit's
// finalization does this too).
TOOLKITREGISTRY_EXPORT void WaitForDetachedListings();

// The unit: sets the SDK service's update hook, and clears it.
TOOLKITREGISTRY_EXPORT void initialization();
TOOLKITREGISTRY_EXPORT void finalization();

} // namespace AndroidSDKWizard
