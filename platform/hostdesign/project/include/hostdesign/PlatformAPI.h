// The host's target platforms: platform objects, the platform manager and
// the platform services that the IDE services object answers.
//
// The host starts knowing the nine platforms "Win32", "Win64", "OSX32",
// "OSX64", "iOSSimulator", "iOSDevice32", "iOSDevice64", "Android" and
// "Linux64" as plain TBasePlatform objects; a target package that finds its
// platform known adds nothing, one that finds it unknown adds its own
// object.  Tests choose which platforms are known (kx::setKnownPlatforms)
// and set a platform's answers through TBasePlatform's setters.
//
// IOTAPlatform's id is of our own choosing; IOTAPlatformServices carries
// the id the packages use.
#pragma once

#include "hostcore/RegistrationList.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Operating-system family of a platform.
enum TOSFamily : unsigned char { osfWindows = 0, osfMacOS = 1, osfiOS = 2, osfAndroid = 3, osfLinux = 4 };

// Operation numbers of PlatformSupports; 1 asks whether it is a mobile platform.
inline constexpr int psMobile = 1;

class TDidUzaEnvOptions;
struct ICompiler;

// The platform interface in its versions: each version adds slots to the one
// before, so an object that answers a newer version answers the older ones.
// `project` arguments are the host's project objects (ICustomProject and the
// interfaces of ProjectModel.h).
struct IOTAPlatform160 : IInterface {
    KX_INTERFACE(IOTAPlatform160, IInterface, "{BD3D79AF-BBF5-4D1D-AFFC-A43FDD87702F}");
    // Clears `messages`; false with the reasons when the project cannot be
    // built for this platform.
    virtual bool CheckProject(const IPtr<IInterface>& project, QStringList& messages) = 0;
    virtual QString GetDisplayName() = 0;
    virtual int GetId() = 0;
    virtual QString GetName() = 0;
    virtual QString GetPathDelim() = 0;
    // The extension of an output kind (1 to 11); empty when there is none.
    virtual QString GetFileExtension(int outputKind) = 0;
    // The first output kind whose extension is `extension`; 0 when none.
    virtual int GetFileType(const QString& extension) = 0;
    virtual int GetImageIndex() = 0;
    virtual QString GetNamespaceSearchPaths() = 0;
    // The output extension of a project type ("Application", "Package", ...).
    virtual QString GetOutputExtension(const QString& projectType) = 0;
    // The output kind of a project type's output (GetFileType of its
    // extension, 1 for none).
    virtual int GetOutputType(const QString& projectType) = 0;
    virtual bool IsAvailable(const QString& personality) = 0;
    virtual bool IsRemoteProfileRequiredToCompile(const QString& personality = QString()) = 0;
    virtual bool IsRemoteProfileRequiredToRun() = 0;
    virtual bool PlatformSupports(int operation) = 0;
    virtual bool ForceShowWhenUnique() = 0;
};

struct IOTAPlatform170 : IOTAPlatform160 {
    KX_INTERFACE(IOTAPlatform170, IOTAPlatform160, "{52869CAB-8741-4E26-A994-3F571BBE04B4}");
    virtual bool IsSDKRequiredToCompile(const QString& personality = QString()) = 0;
    virtual bool IsSDKRequiredToRun(const QString& personality = QString()) = 0;
};

struct IOTAPlatform180 : IOTAPlatform170 {
    KX_INTERFACE(IOTAPlatform180, IOTAPlatform170, "{B37AC379-837E-4103-817B-EFB77AD9F27C}");
    virtual QString GetOutputFilePrefix(const QString& projectType) = 0;
};

struct IOTAPlatform190 : IOTAPlatform180 {
    KX_INTERFACE(IOTAPlatform190, IOTAPlatform180, "{2E5C1B86-6A27-4B1E-8D0B-6F4E0B5D3A11}");
    virtual QString GetOSFamilyDisplayName() = 0;
    virtual int GetOSFamily() = 0;
    virtual QString GetPlatformRemoteDir() = 0;
};

struct IOTAPlatform200 : IOTAPlatform190 {
    KX_INTERFACE(IOTAPlatform200, IOTAPlatform190, "{8F0A4C2D-3B7E-4D55-9C61-1A2B3C4D5E60}");
    virtual QString GetSDKFamilyName() = 0;
    virtual QString GetCppPreprocessorToolName() = 0;
};

struct IOTAPlatform210 : IOTAPlatform200 {
    KX_INTERFACE(IOTAPlatform210, IOTAPlatform200, "{C4E8D1F2-5A6B-4C7D-8E9F-0A1B2C3D4E5F}");
    // A platform-specific project type of the project ("AndroidService"), or empty.
    virtual QString GetPlatformProjectType(const IPtr<IInterface>& project) = 0;
    virtual bool SupportsPlatformProjectType(const QString& platformProjectType) = 0;
    virtual bool ProjectTypeSupportsOperation(const QString& platformProjectType, int operation) = 0;
};

struct IOTAPlatform : IOTAPlatform210 {
    KX_INTERFACE(IOTAPlatform, IOTAPlatform210, "{D449B027-4813-4336-8598-32DE0F3FD98E}");
    // The name the project manager shows for the project's output.
    virtual QString GetProjectDisplayName(const IPtr<IInterface>& project) = 0;
};

// Answered by a placeholder platform that only stands for a platform whose
// package is not installed.
struct IDummyPlatform : IInterface {
    KX_INTERFACE(IDummyPlatform, IInterface, "{E925E9C4-2FED-4957-BFDA-83CCFD658B79}");
};

// The host's platform base: name, display name, path delimiter and image
// index from the constructor, the OS family set by the subclass, and three
// maps that the virtual InitExtensionMaps and InitPrefixMaps fill (on first
// use, so that a subclass's overrides run): project type to output
// extension, output kind to extension, project type to file prefix.  Adding
// an entry twice raises EStringListError ("Duplicates not allowed").  The
// other answers are fields with setters (the host's standard platforms and
// tests set them).
class HOSTDESIGN_EXPORT TBasePlatform : public TInterfacedObject, public IOTAPlatform {
public:
    TBasePlatform(const QString& name, const QString& displayName, const QString& pathDelim, int imageIndex);
    KX_INTERFACES(IOTAPlatform)

    bool CheckProject(const IPtr<IInterface>& project, QStringList& messages) override;
    QString GetDisplayName() override { return displayName_; }
    int GetId() override { return id_; }
    QString GetName() override { return name_; }
    QString GetPathDelim() override { return pathDelim_; }
    QString GetFileExtension(int outputKind) override;
    int GetFileType(const QString& extension) override;
    int GetImageIndex() override { return imageIndex_; }
    QString GetNamespaceSearchPaths() override { return {}; }
    QString GetOutputExtension(const QString& projectType) override;
    int GetOutputType(const QString& projectType) override;
    bool IsAvailable(const QString& personality) override;
    bool IsRemoteProfileRequiredToCompile(const QString& personality = QString()) override;
    bool IsRemoteProfileRequiredToRun() override { return remoteRun_; }
    bool PlatformSupports(int operation) override;
    bool ForceShowWhenUnique() override { return false; }
    bool IsSDKRequiredToCompile(const QString& personality = QString()) override;
    bool IsSDKRequiredToRun(const QString& personality = QString()) override;
    QString GetOutputFilePrefix(const QString& projectType) override;
    QString GetOSFamilyDisplayName() override;
    int GetOSFamily() override { return osFamily_; }
    QString GetPlatformRemoteDir() override { return remoteDir_; }
    QString GetSDKFamilyName() override { return sdkFamily_.isEmpty() ? name_ : sdkFamily_; }
    QString GetCppPreprocessorToolName() override { return cppPreprocessor_; }
    QString GetPlatformProjectType(const IPtr<IInterface>&) override { return {}; }
    bool SupportsPlatformProjectType(const QString&) override { return false; }
    bool ProjectTypeSupportsOperation(const QString&, int) override { return true; }
    // The output file name: prefix + project name + output extension of
    // the project's application type.
    QString GetProjectDisplayName(const IPtr<IInterface>& project) override;

    void SetId(int id) { id_ = id; }
    void SetOSFamily(int family) { osFamily_ = family; }
    // Empty: available for every personality.
    void SetAvailablePersonalities(const QStringList& personalities) { personalities_ = personalities; }
    void SetRemoteProfileRequired(bool toCompile, bool toRun)
    {
        remoteCompile_ = toCompile;
        remoteRun_ = toRun;
    }
    void SetSDKRequired(bool toCompile, bool toRun)
    {
        sdkCompile_ = toCompile;
        sdkRun_ = toRun;
    }
    void SetSupported(int operation, bool supported);
    void SetPlatformRemoteDir(const QString& dir) { remoteDir_ = dir; }
    void SetSDKFamilyName(const QString& family) { sdkFamily_ = family; }
    void SetCppPreprocessorToolName(const QString& tool) { cppPreprocessor_ = tool; }

protected:
    // Virtual slots of the base, in this order.
    virtual void InitExtensionMaps() {}
    virtual void InitPrefixMaps() {}

    void AddOutputExtension(const QString& projectType, const QString& extension);
    void AddFileExtension(int outputKind, const QString& extension);
    void AddOutputFilePrefix(const QString& projectType, const QString& prefix);
    // Runs the two Init slots once.
    void EnsureMaps();

    QString name_;
    QString displayName_;
    QString pathDelim_;
    int imageIndex_ = 0;
    int id_ = 0;
    int osFamily_ = osfWindows;
    QStringList personalities_;
    bool remoteCompile_ = false;
    bool remoteRun_ = false;
    bool sdkCompile_ = false;
    bool sdkRun_ = false;
    unsigned long long supported_ = 0; // bit n: operation n
    QString remoteDir_;
    QString sdkFamily_;
    QString cppPreprocessor_;

private:
    bool mapsReady_ = false;
    QList<QPair<QString, QString>> outputExtensions_; // in the order added
    QList<QPair<int, QString>> fileExtensions_;
    QList<QPair<QString, QString>> prefixes_;
};

namespace kx {
// TPlatformManager::RegisterCompiler and RegisterEnvOptions, each held by
// a handle that takes away only its own registration, not one made over
// it since.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addCompiler(const QString& platform, const QString& personality,
                                                               const IPtr<ICompiler>& compiler);
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addEnvOptions(const QString& platform, const QString& personality,
                                                                 std::function<TDidUzaEnvOptions*()> holder);
} // namespace kx

// The host's platform manager.
class HOSTDESIGN_EXPORT TPlatformManager {
public:
    // False (and nothing added) when the object is null or a platform of
    // that name is known already.  Records a "platform" registration.
    bool Add(const IPtr<IOTAPlatform>& platform);
    bool Remove(const QString& name);
    // Null when the platform is not known.  Names are compared exactly.
    IPtr<IOTAPlatform> GetPlatform(const QString& name) const;
    bool PlatformExists(const QString& name) const;
    // The known platform names: the nine standard ones in their order, then
    // others in the order they were added.
    QStringList AllPlatforms() const;
    // The platforms a personality can build for, in AllPlatforms order:
    // the known platforms with a compiler registered for it, unless a list
    // was set for the personality (SetAvailablePlatforms; an empty list
    // removes it again).
    QStringList AvailablePlatforms(const QString& personality) const;
    void SetAvailablePlatforms(const QString& personality, const QStringList& platforms);
    // Whether the installed IDE offers the platform for the personality
    // (one of AvailablePlatforms).
    bool PlatformAvailable(const QString& platform, const QString& personality) const;
    // Adds the platform to a project: it joins the project's platforms
    // (IOTAProjectPlatforms) and every build configuration gets its
    // platform configuration.  False (nothing changed) for a null or
    // unnamed one, or a project without platforms; true when it was there.
    bool AddPlatformToProject(const IPtr<IInterface>& project, const QString& platform);

    // Compilers and environment-options pages by platform and personality
    // (personalities compared without regard to case).  Registering again
    // replaces; unregistering what is not there does nothing.
    void RegisterCompiler(const QString& platform, const QString& personality, const IPtr<ICompiler>& compiler);
    void UnregisterCompiler(const QString& platform, const QString& personality);
    // Null when none is registered.
    IPtr<ICompiler> GetCompiler(const QString& platform, const QString& personality) const;
    // `holder` answers the page instance that the package's variable holds
    // (see TEnvironmentOptions::RegisterAddInOptions); it is asked each time.
    void RegisterEnvOptions(const QString& platform, const QString& personality,
                            std::function<TDidUzaEnvOptions*()> holder);
    void UnregisterEnvOptions(const QString& platform, const QString& personality);
    // The page that the holder holds now; null when none.
    TDidUzaEnvOptions* GetEnvOptions(const QString& platform, const QString& personality) const;

    TPlatformManager();
    ~TPlatformManager();
    TPlatformManager(const TPlatformManager&) = delete;
    TPlatformManager& operator=(const TPlatformManager&) = delete;

private:
    friend kx::RegistrationHandle kx::addCompiler(const QString&, const QString&, const IPtr<ICompiler>&);
    friend kx::RegistrationHandle kx::addEnvOptions(const QString&, const QString&,
                                                    std::function<TDidUzaEnvOptions*()>);
    // Registers and answers the registration's serial (never 0).
    quint64 registerEntry(bool compiler, const QString& platform, const QString& personality, const IPtr<ICompiler>& c,
                          std::function<TDidUzaEnvOptions*()> holder);
    // Takes away the registration of that serial when it is still there.
    void unregisterEntry(bool compiler, quint64 serial);
    struct Impl;
    std::unique_ptr<Impl> d;
};

HOSTDESIGN_EXPORT TPlatformManager& PlatformManager();

// The platform services of the IDE services object.
struct IOTAPlatformServices : IInterface {
    KX_INTERFACE(IOTAPlatformServices, IInterface, "{7144C21F-D550-451E-B684-9189BD21B53E}");
    // The names of all known platforms (TPlatformManager::AllPlatforms).
    virtual QStringList AllPlatforms() = 0;
    virtual IPtr<IOTAPlatform> GetPlatform(const QString& name) = 0;
    virtual bool IsPlatformKnown(const QString& name) = 0;
    // The display name; empty for an unknown platform.
    virtual QString GetPlatformDisplayName(const QString& name) = 0;
    // The device test: true for a platform whose applications run on a
    // chosen device ("Android", "iOSDevice32", "iOSDevice64"), and for
    // "iOSSimulator" as well when IncludeSimulator is true.
    virtual bool PlatformHasDevices(const QString& name, bool IncludeSimulator) = 0;
    // The SDK a project uses on the platform (IOTAProjectPlatforms::GetSDK);
    // empty when it names none or is no such project.
    virtual QString GetProjectPlatformSDK(const QString& name, const IPtr<IInterface>& Project) = 0;
    // Whether the platform's SDK of that name serves a purpose (the number
    // is the host's; 12 is deploying): here every SDK the SDK services know
    // for the platform serves every purpose, and an SDK they do not know
    // (removed since the project chose it) serves none; without SDK
    // services every name serves.
    virtual bool PlatformSDKServes(const QString& name, const QString& SDKName, int Purpose) = 0;
};

namespace kx {
// What IOTAPlatformServices answers for a project's SDK.
HOSTDESIGN_EXPORT QString projectPlatformSDK(const QString& platform, const IPtr<IInterface>& project);
HOSTDESIGN_EXPORT bool platformSDKServes(const QString& platform, const QString& sdkName, int purpose);
// The nine platform names in the host's order.
HOSTDESIGN_EXPORT QStringList standardPlatformNames();
// A new object of a standard platform with the host's answers; null for
// other names.
HOSTDESIGN_EXPORT IPtr<TBasePlatform> createStandardPlatform(const QString& name);
// Tests: the manager then knows exactly these standard platforms, as new
// objects (other names are ignored).
HOSTDESIGN_EXPORT void setKnownPlatforms(const QStringList& names);

// A platform added to the platform manager, removed by name; empty when
// nothing was added (null, or the name is known already).
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addPlatform(const IPtr<IOTAPlatform>& platform);

} // namespace kx
