// The service's project deployment, run checks and dialogs.  They hold
// their places in the method table; until their own behaviour is built
// they answer false, nil or empty and change nothing.
#include "connectionprofiles/RemoteProfileManager.h"

#include "hostdesign/OptionsDialog.h"

namespace RemoteProfileManager {

void TRemoteProfileManager::EditProfile(const QString& Name)
{
    // Opens the options dialog at the Connection Profile Manager page with
    // this profile selected.
    struct Clear {
        ~Clear() { TRemoteProfileManager::FSelectedProfile.clear(); }
    } clear;
    FSelectedProfile = Name;
    EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, QStringLiteral("Deployment.Connection Profile Manager"));
}

void TRemoteProfileManager::SetPlatformSDK(const IPtr<IOTAPlatformSDK>& SDK)
{
    if (FPlatformSDK != SDK) FPlatformSDK = SDK;
}

} // namespace RemoteProfileManager
