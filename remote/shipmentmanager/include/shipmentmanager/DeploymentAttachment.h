// The attachment of deployment lists to the host's projects: the gauntlet
// member that gives every project module its list, and the command object
// that registers the storage manager of the "Deployment" node.  The
// deployment unit's initialization hooks Startup to the main-form-created
// event and makes the attachment's ensure step the lists' ensure step.
#pragma once

#include "shipmentmanager/DeploymentModel.h"
#include "shipmentmanager/DeploymentStorage.h"
#include "shipmentmanager/Export.h"

#include "hostdesign/ProjectStorage.h"

class SHIPMENTMANAGER_EXPORT TDeploymentGauntletHandler : public TModuleHandlerGauntletMember {
public:
    // Gives a project module (not a project group) its list.
    void AttachHandler(const IPtr<IInterface>& Module) override;
};

class SHIPMENTMANAGER_EXPORT TDeploymentCommands {
public:
    // Creates the storage manager and registers it with the host's
    // project-file storage service.
    TDeploymentCommands();
    // Takes the registration away again.
    ~TDeploymentCommands();
    TDeploymentCommands(const TDeploymentCommands&) = delete;
    TDeploymentCommands& operator=(const TDeploymentCommands&) = delete;
    IPtr<TDeploymentStorageManager> DeploymentStorage() const { return FStorage; }

    // At main-form creation: the gauntlet member (priority 1000) and the
    // single command object.
    static void Startup();

private:
    int FNotifierIndex = -1;
    IPtr<TDeploymentStorageManager> FStorage;
};

// Gauntlet priority of the deployment lists.
inline constexpr int kDeploymentGauntletPriority = 1000;

// The command object after start-up; null before it and after the unit's
// finalization.
SHIPMENTMANAGER_EXPORT TDeploymentCommands* DeploymentCommands();

namespace DeploymentModel {
SHIPMENTMANAGER_EXPORT void initialization();
SHIPMENTMANAGER_EXPORT void finalization();
} // namespace DeploymentModel
