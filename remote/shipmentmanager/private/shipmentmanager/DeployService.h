// The deployment service through which other packages open a project's
// deployment page, and the package's registration: at main-form creation
// the service is added to the IDE services object, and it is removed again
// when the package goes.
#pragma once

#include "shipmentmanager/Export.h"

#include "hostdesign/DeploymentIntf.h"

class TDeploymentService : public TInterfacedObject, public IOTADeploymentService {
public:
    KX_INTERFACES(IOTADeploymentService)
    // ShowDeployment for the project (nothing for what is not a project).
    void DeployManagerProject(const IPtr<IInterface>& Project) override;
};

namespace DeployReg {
// Waits for the main form, then adds the deployment service.
SHIPMENTMANAGER_EXPORT void IDERegister();
// Removes the service (or stops waiting).
SHIPMENTMANAGER_EXPORT void finalization();
// The service's extension index; -1 while it is not added.
SHIPMENTMANAGER_EXPORT int ServiceIndex();
} // namespace DeployReg
