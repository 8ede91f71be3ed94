// Start-up and shut-down of the service unit: the options add-in, the
// variable KPXPROFILESDIR, the environment save hook, the profile monitor,
// the local-agent profile and the process-wide service.
#include "RemoteProfileInternal.h"
#include "RemoteProfileMonitor.h"

#include "hostcore/EnvOptions.h"
#include "hostcore/Folders.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/PlatformSigning.h"
#include "hostdesign/RegistrationHandles.h"

namespace RemoteProfileManager {

// The environment options' add-in of the service; its pages come with the
// Connection Profile Manager.
class TRemoteProfileAddInEnvironmentOptions : public TAddInOptions {
public:
    using TAddInOptions::TAddInOptions;
    // The connection-profile page, and the provisioning page when some
    // platform offers provisioning information.
    void CustomizeDialog(QStringList& PropertySheets) override
    {
        if (!PropertySheets.contains(QStringLiteral("TRemoteProfilePage")))
            PropertySheets.append(QStringLiteral("TRemoteProfilePage"));
        bool provision = false;
        for (const QString& name : PlatformManager().AllPlatforms())
            if (Supports<IPlatformProvisionInformation>(PlatformManager().GetPlatform(name))) provision = true;
        if (provision && !PropertySheets.contains(QStringLiteral("TProvisionPage")))
            PropertySheets.append(QStringLiteral("TProvisionPage"));
    }
    bool GetIsModified() override { return false; }
};

TRemoteProfileAddInEnvironmentOptions* RemoteProfileAddInEnvironmentOptions = nullptr;

namespace {

const QString kAddInClass = QStringLiteral("TRemoteProfileAddInEnvironmentOptions");
kx::RegistrationList gRegistrations;
TRemoteProfileMonitor* gMonitor = nullptr;
IPtr<IOTARemoteProfile>& localAgent()
{
    static IPtr<IOTARemoteProfile> p;
    return p;
}
IPtr<TRemoteProfileManager>& service()
{
    static IPtr<TRemoteProfileManager> p;
    return p;
}

} // namespace

TRemoteProfileManager* RemoteProfileMgr()
{
    IPtr<TRemoteProfileManager>& s = service();
    if (!s) s = IPtr<TRemoteProfileManager>(new TRemoteProfileManager(AppIniFile()));
    return s.get();
}

IPtr<IOTARemoteProfile> LocalAgentProfile() { return localAgent(); }

void initialization()
{
    gRegistrations << kx::addAddInOptions(kAddInClass, &RemoteProfileAddInEnvironmentOptions);
    EnvironmentList().AddVariable(QStringLiteral("KPXPROFILESDIR"), fnBaseDocumentsDir() + "/Profiles", vutAddOn, true);
    gRegistrations << kx::addEnvSave(&UpdateEnvFileDefaults);
    gMonitor = new TRemoteProfileMonitor;
    TOTARemoteProfileCredential none;
    localAgent() = IPtr<IOTARemoteProfile>(new TRemoteProfile(LocalAgentProfileName, {}, {}, 0, none, {}, {}));
}

void finalization()
{
    gRegistrations.reset();
    delete gMonitor;
    gMonitor = nullptr;
    localAgent() = nullptr;
    service() = nullptr;
}

} // namespace RemoteProfileManager
