// Start-up and shut-down of the SDK service's unit: the variable
// KPXPLATFORMSDKSDIR (the root of the local caches of remote SDKs), the
// environment save hook, the hook variables of the UI units and the
// process-wide service.
#include "toolkitregistry/PlatformSDKManager.h"

#include "hostcore/EnvOptions.h"
#include "hostcore/Folders.h"
#include "hostdesign/RegistrationHandles.h"
#include "rtl/Paths.h"

namespace PlatformSDKManager {

TExecuteNewSDKDialogFunc ExecuteNewSDKDialogFunc;
TUpdateAndroidSDKFunc UpdateAndroidSDKFunc;

namespace {

kx::RegistrationHandle gEnvSave;

IPtr<TPlatformSDKManager>& service()
{
    static IPtr<TPlatformSDKManager> p;
    return p;
}

} // namespace

TPlatformSDKManager* PlatformSDKMgr()
{
    IPtr<TPlatformSDKManager>& s = service();
    if (!s) s = IPtr<TPlatformSDKManager>(new TPlatformSDKManager(AppIniFile()));
    return s.get();
}

void initialization()
{
    EnvironmentList().AddVariable(QStringLiteral("KPXPLATFORMSDKSDIR"),
                                  IncludeTrailingPathDelimiter(fnBaseDocumentsDir(false)) + QStringLiteral("SDKs"),
                                  vutAddOn, true);
    gEnvSave = kx::addEnvSave(&UpdateEnvFilePlatformSDKs);
}

void finalization()
{
    gEnvSave.reset();
    service() = nullptr;
    TPlatformSDKManager::FSelectedPlatformSDK.clear();
}

} // namespace PlatformSDKManager
