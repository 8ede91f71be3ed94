// The iOS targets: the simulator and the 32- and 64-bit devices.
#pragma once

#include "hostdesign/PlatformContainers.h"
#include "hostdesign/PlatformSigning.h"
#include "iostarget/Export.h"

namespace iOSPlatform {

// Describes the iOS platforms to the host through one inheritance chain. The base class supplies
// shared answers, project initialisation and container creation, and the simulator and device
// classes override what differs. The 64-bit device derives from the 32-bit one, so a change to the
// 32-bit class reaches both unless it is overridden again. Protected virtual methods such as
// HasBuildTypeFolder and HasAppStore are the points where a subclass varies inherited behaviour.
class IOSTARGET_EXPORT TiOSBasePlatform : public TBaseSignablePlatform,
                                          public IPlatformContainerCreator,
                                          public IProjectPlatformInitialize {
public:
    TiOSBasePlatform(const QString& name, const QString& displayName, const QString& pathDelim, int imageIndex);
    ~TiOSBasePlatform() override;
    KX_INTERFACES(IOTAPlatform, IPlatformProvisionInformation, IPlatformContainerCreator, IProjectPlatformInitialize)

    bool CheckProject(const IPtr<IInterface>& project, QStringList& messages) override;
    // The base answers 0; the concrete platforms return their own distinct numbers 8, 64 and 1024,
    // so a new platform must override this with an unused one.
    int GetId() override { return 0; }
    QString GetNamespaceSearchPaths() override { return {}; }
    // Compiling needs no remote profile but running does, and neither device class changes that.
    // The default argument follows the static type of the call, so overrides should keep the same
    // empty default.
    bool IsRemoteProfileRequiredToCompile(const QString& = QString()) override { return false; }
    bool IsRemoteProfileRequiredToRun() override { return true; }
    bool IsSDKRequiredToCompile(const QString& personality = QString()) override;
    bool IsSDKRequiredToRun(const QString& personality = QString()) override;
    bool PlatformSupports(int operation) override { return operation == 1 || operation == 4 || operation == 9; }
    bool ForceShowWhenUnique() override { return true; }
    QString GetPlatformRemoteDir() override { return QStringLiteral("StartUp\\Documents\\"); }

    QList<IPtr<IInterface>> GetPlatformContainer(const IPtr<IInterface>& parent, const IPtr<IInterface>& project,
                                                 const QString& location) override;
    QStringList GetPlatformContainerId() override;
    void InitializeProject(const IPtr<IInterface>& project) override;

    static QStringList TemplateFiles();

protected:
    // Virtual dispatch does not reach a subclass during base construction: called from this
    // class's constructor, it would run this version and not the simulator's.
    void InitExtensionMaps() override;
    void InitPrefixMaps() override;
    // Whether the platform node gets the build-type folder.
    virtual bool HasBuildTypeFolder() { return true; }
};

class IOSTARGET_EXPORT TiOSSimulatorPlatform : public TiOSBasePlatform {
public:
    TiOSSimulatorPlatform();
    int GetId() override { return 8; }
    QString GetNamespaceSearchPaths() override;
    static QString DefaultiOSSimulatorNamespaces();

protected:
    void InitExtensionMaps() override;
    bool HasBuildTypeFolder() override { return false; }
};

// Adds the provisioning action to the base. The interface list below names the inherited
// interfaces again along with the new one, so a change to the base list has to be repeated here
// and in the 64-bit class.
class IOSTARGET_EXPORT TiOSDevice32Platform : public TiOSBasePlatform, public IiOSPlatformProvisionAction {
public:
    TiOSDevice32Platform();
    KX_INTERFACES(IOTAPlatform, IPlatformProvisionInformation, IPlatformContainerCreator, IProjectPlatformInitialize,
                  IiOSPlatformProvisionAction)
    int GetId() override { return 64; }
    QString GetNamespaceSearchPaths() override;
    static QString DefaultiOSDeviceNamespaces();
    // Both SDK answers ignore the personality and are inherited by the 64-bit class.
    bool IsSDKRequiredToCompile(const QString& = QString()) override { return true; }
    bool IsSDKRequiredToRun(const QString& = QString()) override { return true; }
    bool PlatformSupports(int operation) override;
    QString GetSDKFamilyName() override { return QStringLiteral("iOSDevice"); }
    QString GetCppPreprocessorToolName() override { return QStringLiteral("cppiosarm"); }
    QList<TOTABuildTypeConfig> GetBuildTypes() override;
    // False for "AppStore" and "Adhoc" exactly; true for any other key.
    bool GetBuildTypeAllowRun(const QString& buildType) override;
    // ".ipa" for "AppStore" and "Adhoc", ".app" otherwise.
    QString GetBuildTypeFinalExtension(const QString& buildType) override;
    // Whether a usable provisioning profile and certificate exist for the
    // project's active configuration (blocks until the agent answers).
    bool CheckProvision(const IPtr<IInterface>& Project, QString& Message) override;
    void InitializeProject(const IPtr<IInterface>& project) override;

protected:
    // Lets a subclass pass its own name and display name while reusing the 32-bit setup; being
    // protected, it is closed to outside callers.
    TiOSDevice32Platform(const QString& name, const QString& displayName);
    void InitBuildTypes() override;
    virtual bool HasAppStore() { return false; }
};

class IOSTARGET_EXPORT TiOSDevice64Platform : public TiOSDevice32Platform, public IPlatformSpecificBuildAction {
public:
    TiOSDevice64Platform();
    KX_INTERFACES(IOTAPlatform, IPlatformProvisionInformation, IPlatformContainerCreator, IProjectPlatformInitialize,
                  IiOSPlatformProvisionAction, IPlatformSpecificBuildAction)
    int GetId() override { return 1024; }
    QString GetCppPreprocessorToolName() override { return QStringLiteral("cppiosarm64"); }
    QList<TOTABuildTypeConfig> GetBuildTypes() override;
    // Builds the 32-bit slice of a universal binary when the project asks for one.
    void DoBuildAction(const IPtr<IInterface>& project, int compileMode) override;

protected:
    // Reverses the 32-bit answer, so inherited code that asks through this virtual method sees
    // store support on a 64-bit object.
    bool HasAppStore() override { return true; }
};

// Unit sections of iOSPlatform.
IOSTARGET_EXPORT void initialization();
IOSTARGET_EXPORT void finalization();

} // namespace iOSPlatform
