// The deployment service and the package's registration (see
// shipmentmanager/DeployService.h).
#include "shipmentmanager/DeployService.h"

#include "shipmentmanager/DeploymentWindow.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ToolsAPI.h"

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
        FCookie = MainFormCreated().Add([this] { mainFormCreated(); });
    }
    ~TProductStartup()
    {
        if (FCookie) MainFormCreated().Remove(FCookie);
        if (FOTAExtensionIndex != -1) RemoveOTAExtension(FOTAExtensionIndex);
    }
    TProductStartup(const TProductStartup&) = delete;
    TProductStartup& operator=(const TProductStartup&) = delete;
    int FOTAExtensionIndex = -1;

private:
    void mainFormCreated()
    {
        MainFormCreated().Remove(FCookie);
        FCookie = 0;
        if (FOTAExtensionIndex == -1)
            FOTAExtensionIndex =
                AddOTAExtension(IPtr<IInterface>(static_cast<IOTADeploymentService*>(new TDeploymentService)));
    }
    int FCookie = 0;
};

std::unique_ptr<TProductStartup> gStartup;

} // namespace

void IDERegister()
{
    if (!gStartup) gStartup = std::make_unique<TProductStartup>();
}

void finalization() { gStartup.reset(); }

int ServiceIndex() { return gStartup ? gStartup->FOTAExtensionIndex : -1; }

} // namespace DeployReg
