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

#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

#include <memory>

// Operating-system family of a platform.
enum TOSFamily : unsigned char { osfWindows = 0, osfMacOS = 1, osfiOS = 2, osfAndroid = 3, osfLinux = 4 };

// Operation numbers of PlatformSupports; 1 asks whether it is a mobile platform.
inline constexpr int psMobile = 1;

struct IOTAPlatform : IInterface {
    KX_INTERFACE(IOTAPlatform, IInterface, "{D449B027-4813-4336-8598-32DE0F3FD98E}");
    virtual QString GetDisplayName() = 0;
    virtual int GetId() = 0;
    virtual QString GetName() = 0;
    virtual QString GetPathDelim() = 0;
    virtual int GetImageIndex() = 0;
    virtual bool IsAvailable(const QString& personality) = 0;
    virtual bool IsRemoteProfileRequiredToCompile() = 0;
    virtual bool IsRemoteProfileRequiredToRun() = 0;
    virtual bool PlatformSupports(int operation) = 0;
    virtual bool ForceShowWhenUnique() = 0;
    virtual bool IsSDKRequiredToCompile() = 0;
    virtual bool IsSDKRequiredToRun() = 0;
    virtual QString GetOSFamilyDisplayName() = 0;
    virtual int GetOSFamily() = 0;
    virtual QString GetPlatformRemoteDir() = 0;
    virtual QString GetSDKFamilyName() = 0;
};

// The host's platform base: name, display name, path delimiter and image
// index from the constructor; the other answers are fields with setters.
class RTL_EXPORT TBasePlatform : public TInterfacedObject, public IOTAPlatform {
public:
    TBasePlatform(const QString& name, const QString& displayName, const QString& pathDelim, int imageIndex);
    KX_INTERFACES(IOTAPlatform)

    QString GetDisplayName() override { return displayName_; }
    int GetId() override { return id_; }
    QString GetName() override { return name_; }
    QString GetPathDelim() override { return pathDelim_; }
    int GetImageIndex() override { return imageIndex_; }
    bool IsAvailable(const QString& personality) override;
    bool IsRemoteProfileRequiredToCompile() override { return remoteCompile_; }
    bool IsRemoteProfileRequiredToRun() override { return remoteRun_; }
    bool PlatformSupports(int operation) override;
    bool ForceShowWhenUnique() override { return false; }
    bool IsSDKRequiredToCompile() override { return sdkCompile_; }
    bool IsSDKRequiredToRun() override { return sdkRun_; }
    QString GetOSFamilyDisplayName() override;
    int GetOSFamily() override { return osFamily_; }
    QString GetPlatformRemoteDir() override { return remoteDir_; }
    QString GetSDKFamilyName() override { return sdkFamily_.isEmpty() ? name_ : sdkFamily_; }

    void SetId(int id) { id_ = id; }
    void SetOSFamily(int family) { osFamily_ = family; }
    // Empty: available for every personality.
    void SetAvailablePersonalities(const QStringList& personalities) { personalities_ = personalities; }
    void SetRemoteProfileRequired(bool toCompile, bool toRun) { remoteCompile_ = toCompile; remoteRun_ = toRun; }
    void SetSDKRequired(bool toCompile, bool toRun) { sdkCompile_ = toCompile; sdkRun_ = toRun; }
    void SetSupported(int operation, bool supported);
    void SetPlatformRemoteDir(const QString& dir) { remoteDir_ = dir; }
    void SetSDKFamilyName(const QString& family) { sdkFamily_ = family; }

protected:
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
};

// The host's platform manager.
class RTL_EXPORT TPlatformManager {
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

    TPlatformManager();
    ~TPlatformManager();
    TPlatformManager(const TPlatformManager&) = delete;
    TPlatformManager& operator=(const TPlatformManager&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

RTL_EXPORT TPlatformManager& PlatformManager();

// The platform services of the IDE services object.
struct IOTAPlatformServices : IInterface {
    KX_INTERFACE(IOTAPlatformServices, IInterface, "{7144C21F-D550-451E-B684-9189BD21B53E}");
    // The names of all known platforms (TPlatformManager::AllPlatforms).
    virtual QStringList AllPlatforms() = 0;
    virtual IPtr<IOTAPlatform> GetPlatform(const QString& name) = 0;
    virtual bool IsPlatformKnown(const QString& name) = 0;
    // The display name; empty for an unknown platform.
    virtual QString GetPlatformDisplayName(const QString& name) = 0;
};

namespace kx {
// The nine platform names in the host's order.
RTL_EXPORT QStringList standardPlatformNames();
// A new object of a standard platform with the host's answers; null for
// other names.
RTL_EXPORT IPtr<TBasePlatform> createStandardPlatform(const QString& name);
// Tests: the manager then knows exactly these standard platforms, as new
// objects (other names are ignored).
RTL_EXPORT void setKnownPlatforms(const QStringList& names);
} // namespace kx
