// The deployment service and the package's registration (see
// shipmentmanager/DeployService.h).
#include "shipmentmanager/DeployService.h"

#include "shipmentmanager/DeploymentWindow.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsIntf.h"

#include <memory>

void TDeploymentService::DeployManagerProject(const IPtr<IInterface>& Project)
{
    ShowDeployment(Supports<IOTAProject>(Project));
}

namespace DeployReg {

namespace {

// Waits for the main form; then adds the deployment service to the IDE
// services object and removes it again when it goes.
class TProductStartup {
public:
    TProductStartup()
    {
        FCookie = kx::addHandler(MainFormCreated(), [this] { mainFormCreated(); });
    }
    ~TProductStartup()
    {
        FCookie.reset();
        FService.reset();
    }
    TProductStartup(const TProductStartup&) = delete;
    TProductStartup& operator=(const TProductStartup&) = delete;
    kx::ExtensionHandle FService;

private:
    void mainFormCreated()
    {
        FCookie.reset();
        if (!FService)
            FService = kx::addExtension(IPtr<IInterface>(static_cast<IOTADeploymentService*>(new TDeploymentService)));
    }
    kx::RegistrationHandle FCookie;
};

std::unique_ptr<TProductStartup> gStartup;

} // namespace

void IDERegister()
{
    if (!gStartup) gStartup = std::make_unique<TProductStartup>();
}

void finalization() { gStartup.reset(); }

int ServiceIndex() { return gStartup ? gStartup->FService.index() : -1; }

} // namespace DeployReg
