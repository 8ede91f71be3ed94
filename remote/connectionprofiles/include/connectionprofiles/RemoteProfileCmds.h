// The service's start-up in the IDE: the placeholder macOS platform, the
// service's registration with the host and the Project menu commands
// "Deploy" and "Deployment".
#pragma once

#include "connectionprofiles/RemoteProfileManager.h"

#include "hostdesign/PlatformSigning.h"
#include "loom/Actions.h"
#include "loom/Menus.h"

namespace RemoteProfileCmds {

// A stand-in "OSX64" for iOS profiles when the macOS package is absent.
class CONNECTIONPROFILES_EXPORT TDummyPlatformOSX : public TBaseSignablePlatform, public IDummyPlatform {
public:
    TDummyPlatformOSX();
    KX_INTERFACES(IOTAPlatform, IDummyPlatform)
    bool CheckProject(const IPtr<IInterface>& project, QStringList& messages) override;
    bool IsRemoteProfileRequiredToCompile(const QString& = QString()) override { return false; }
    bool IsRemoteProfileRequiredToRun() override { return false; }
    bool IsSDKRequiredToCompile(const QString& = QString()) override { return false; }
    bool IsSDKRequiredToRun(const QString& = QString()) override { return false; }
    bool PlatformSupports(int) override { return false; }
};

// The commands data module: two actions in the category "Project" and the
// popup menu whose items the start-up puts into the main menu.
class CONNECTIONPROFILES_EXPORT TRemoteProfileCommands : public TComponent {
public:
    explicit TRemoteProfileCommands(TComponent* Owner);
    TActionList* ActionList = nullptr;
    TAction* ProjectDeployCommand = nullptr;
    TAction* ProjectDeployManagerCommand = nullptr;
    TPopupMenu* PopupMenu = nullptr;
    TMenuItem* ProjectDeployItem = nullptr;
    TMenuItem* ProjectDeployManagerItem = nullptr;
    TImageList* ImageList = nullptr;

    void ProjectDeployCommandExecute();
    void ProjectDeployCommandUpdate();
    void ProjectDeployManagerCommandExecute();
    void ProjectDeployManagerCommandUpdate();
};

// The one instance (null before start-up).
CONNECTIONPROFILES_EXPORT TRemoteProfileCommands* RemoteProfileCommands();

CONNECTIONPROFILES_EXPORT void RegisterDummyPlatformOSX();
// Run at main-form creation.
CONNECTIONPROFILES_EXPORT void ProductStartup();
// The profile the project assigns to its current platform; null for none.
CONNECTIONPROFILES_EXPORT OTAProfile GetProfile(const IPtr<IOTAProject>& Project);
CONNECTIONPROFILES_EXPORT bool GetProfileOfActiveProject(OTAProfile& Profile, IPtr<IOTAProject>& Project);
CONNECTIONPROFILES_EXPORT bool CanDeployActiveProject();

CONNECTIONPROFILES_EXPORT void initialization();
CONNECTIONPROFILES_EXPORT void finalization();

} // namespace RemoteProfileCmds
