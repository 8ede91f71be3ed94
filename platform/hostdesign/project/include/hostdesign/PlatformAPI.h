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
// the id the packages use; the interfaces are declared in
// hostdesign/PlatformIntf.h (hostdesignapi).
#pragma once

#include "hostcore/RegistrationList.h"
#include "hostdesign/PlatformIntf.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDidUzaEnvOptions;
struct ICompiler;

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
