// Signable platforms: build types with their signing properties, the
// provisioning interface the host asks of them, and the registry of the
// configuration frames (option pages) per platform and build type.
#pragma once

#include "hostcore/RegistrationList.h"
#include "hostdesign/PlatformAPI.h"
#include "loom/Component.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QWidget;
class TBuildConfiguration;
#include <vector>

// The host's names of the three common build types.
inline const QString sHostBuildTypeDebug = QStringLiteral("Debug");
inline const QString sHostBuildTypeAdHoc = QStringLiteral("Ad hoc");
inline const QString sHostBuildTypeAppStore = QStringLiteral("App Store");

// A configuration frame of a platform's build type.  Virtual slots in this
// order; the base does nothing and validates everything.  The frame's
// controls live in Control(), a widget that the frame owns and that the
// page showing the frame puts into its own container.
class HOSTDESIGN_EXPORT TBasePlatformConfigFrame : public TComponent {
public:
    explicit TBasePlatformConfigFrame(TComponent* owner = nullptr);
    ~TBasePlatformConfigFrame() override;
    // Made on first request; freed with the frame.
    QWidget* Control();
    // The name of the frame class the frame was made from.
    QString FrameClassName() const { return frameClassName_; }
    void SetFrameClassName(const QString& name) { frameClassName_ = name; }
    int HelpContext = 0;
    // The names of the properties that fail validation; empty when all pass.
    virtual QStringList GetValidateProperties() { return {}; }
    virtual void WriteEnvOptions() {}
    virtual void LoadEnvOptions() {}
    // The project options: show the values of one platform configuration
    // of the project (a build configuration's PlatformConfiguration, named
    // after its platform), and store them back into it.
    virtual void SetConfiguration(TBuildConfiguration* Configuration, const IPtr<IInterface>& Project)
    {
        Q_UNUSED(Configuration);
        Q_UNUSED(Project);
    }
    virtual void SetValues(TBuildConfiguration* Configuration) { Q_UNUSED(Configuration); }
    virtual void DoFrameShow() {}
    virtual void UpdateControls() {}

private:
    QPointer<QWidget> control_;
    QString frameClassName_;
};

// A frame class: its name and how to make one.  Packages keep theirs in a
// static and register its address.
struct TPlatformConfigFrameClass {
    QString className;
    std::function<TBasePlatformConfigFrame*(TComponent* owner)> create;
};

// Registering again for the same platform and build type replaces.
HOSTDESIGN_EXPORT void RegisterPlatformConfigurationFrame(const QString& platform, const QString& buildType,
                                                          const TPlatformConfigFrameClass* frameClass);
HOSTDESIGN_EXPORT void UnregisterPlatformConfigurationFrame(const QString& platform, const QString& buildType);
// Null when none is registered (names compared exactly).
HOSTDESIGN_EXPORT const TPlatformConfigFrameClass* FindPlatformConfigurationFrame(const QString& platform,
                                                                                  const QString& buildType);

// Fills the combo box with the build types of those platforms that offer
// provisioning information, in the platforms' order and the build types'
// order: the caption "<platform display name> - <build type display name>"
// and as item data the build type's frame class (a
// const TPlatformConfigFrameClass*, null when it has none).  Unknown
// platforms are skipped.
HOSTDESIGN_EXPORT void DoPopulatePlatformConfigurationsComboBox(QComboBox* Combo, const QStringList& Platforms);
// The frame class that such an item carries; null when none.
HOSTDESIGN_EXPORT const TPlatformConfigFrameClass* PlatformConfigurationFrameOf(const QComboBox* Combo, int Index);

// One signing property of a build type.
struct TBuildTypeProperty {
    QString name;
    QString projectOptionKey; // "PF_..."
    QString environmentKey;   // "ENV_PF_..."
};

class HOSTDESIGN_EXPORT TBuildType {
public:
    TBuildType(const QString& key, const QString& displayName, int imageIndex);
    QString Key() const { return key_; }
    QString DisplayName() const { return displayName_; }
    int ImageIndex() const { return imageIndex_; }
    void AddProperty(const TBuildTypeProperty& property) { properties_.append(property); }
    const QList<TBuildTypeProperty>& Properties() const { return properties_; }
    // The frame class found for this build type (cached by the platform).
    const TPlatformConfigFrameClass* GetFrame() const { return frame_; }
    void SetFrame(const TPlatformConfigFrameClass* frame) { frame_ = frame; }

private:
    QString key_, displayName_;
    int imageIndex_ = 0;
    QList<TBuildTypeProperty> properties_;
    const TPlatformConfigFrameClass* frame_ = nullptr;
};

// One build-type record of the oldest provisioning interface.
struct TOTABuildTypeConfig {
    QString name;
    QString projectOptionKey;
    QString environmentKey;
    QString platform;
    QString buildType;
    QString configuration;
    QString displayName;
    friend bool operator==(const TOTABuildTypeConfig&, const TOTABuildTypeConfig&) = default;
};

struct IPlatformProvisionInformation180 : IInterface {
    KX_INTERFACE(IPlatformProvisionInformation180, IInterface, "{7A1E4C93-2B8D-4F05-A6C7-9E3D1B5F2C48}");
    virtual QList<TOTABuildTypeConfig> GetBuildTypes() = 0;
};

struct IPlatformProvisionInformation220 : IPlatformProvisionInformation180 {
    KX_INTERFACE(IPlatformProvisionInformation220, IPlatformProvisionInformation180,
                 "{E5C20B7F-9D13-4A6E-8B41-0F2C7D9A3E16}");
    // Build-type keys in the order added.
    virtual QStringList AllBuildTypes() = 0;
    virtual QString GetBuildTypeDisplayName(const QString& buildType) = 0;
    // -1 for an unknown build type.
    virtual int GetBuildTypeImageIndex(const QString& buildType) = 0;
    // The key of the build type with that display name; empty when none.
    virtual QString GetBuildTypeKey(const QString& displayName) = 0;
    virtual const TPlatformConfigFrameClass* GetBuildTypeFrame(const QString& buildType) = 0;
};

struct IPlatformProvisionInformation : IPlatformProvisionInformation220 {
    KX_INTERFACE(IPlatformProvisionInformation, IPlatformProvisionInformation220,
                 "{1B6F3D08-C52A-4E97-9F70-A4D8E2B61C35}");
    // Property names of the build type, in the order added.
    virtual QStringList AllBuildTypeProperties(const QString& buildType) = 0;
    virtual QString GetEnvironmentKey(const QString& buildType, const QString& property) = 0;
    virtual QString GetProjectOptionKey(const QString& buildType, const QString& property) = 0;
    virtual QString GetBuildTypeFinalExtension(const QString& buildType) = 0;
    virtual bool GetBuildTypeAllowRun(const QString& buildType) = 0;
};

// The provisioning check of the Apple device platforms: whether a usable
// provisioning profile and signing certificate exist for the project's
// active build configuration.  Message gets the text to show the user.
struct IiOSPlatformProvisionAction : IInterface {
    KX_INTERFACE(IiOSPlatformProvisionAction, IInterface, "{5D2A9E47-0B6C-4F18-93E1-C7A48B2D6F03}");
    virtual bool CheckProvision(const IPtr<IInterface>& Project, QString& Message) = 0;
};

// How a Windows store package is distributed (the provisioning value
// "PF_UWPDistributionType" holds the name of a value): signed with a
// certificate file for side-loading, or published through the store.
enum TDistributionType { dtNone = 0, dtAdHoc = 1, dtStore = 2 };

// The value of that name (compared without regard to case, as names of
// values are looked up); 0 for an empty text, -1 for an unknown name.
HOSTDESIGN_EXPORT int DistributionTypeFromName(const QString& Name);

// A platform with build types.  InitBuildTypes (the virtual slot after the
// base's) fills the dictionary on first use.
class HOSTDESIGN_EXPORT TBaseSignablePlatform : public TBasePlatform, public IPlatformProvisionInformation {
public:
    TBaseSignablePlatform(const QString& name, const QString& displayName, const QString& pathDelim, int imageIndex);
    ~TBaseSignablePlatform() override;
    KX_INTERFACES(IOTAPlatform, IPlatformProvisionInformation)

    QList<TOTABuildTypeConfig> GetBuildTypes() override { return {}; }
    QStringList AllBuildTypes() override;
    QString GetBuildTypeDisplayName(const QString& buildType) override;
    int GetBuildTypeImageIndex(const QString& buildType) override;
    QString GetBuildTypeKey(const QString& displayName) override;
    // The frame class registered for this platform and build type, cached in
    // the build type once found; null when none is registered.
    const TPlatformConfigFrameClass* GetBuildTypeFrame(const QString& buildType) override;
    QStringList AllBuildTypeProperties(const QString& buildType) override;
    QString GetEnvironmentKey(const QString& buildType, const QString& property) override;
    QString GetProjectOptionKey(const QString& buildType, const QString& property) override;
    QString GetBuildTypeFinalExtension(const QString&) override { return {}; }
    bool GetBuildTypeAllowRun(const QString&) override { return true; }

    // Null when the key is not in the dictionary (keys compared exactly).
    TBuildType* BuildType(const QString& key);

protected:
    virtual void InitBuildTypes() {}
    // Raises EStringListError for a key added twice.
    TBuildType* AddBuildType(const QString& key, const QString& displayName, int imageIndex);

private:
    void EnsureBuildTypes();
    bool buildTypesReady_ = false;
    std::vector<std::unique_ptr<TBuildType>> buildTypes_;
};

namespace kx {

// RegisterPlatformConfigurationFrame.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addPlatformConfigurationFrame(
    const QString& platform, const QString& buildType, const TPlatformConfigFrameClass* frameClass);

} // namespace kx
