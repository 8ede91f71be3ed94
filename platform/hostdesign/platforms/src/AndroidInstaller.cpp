// The Android installer service stand-in: records its calls.
#include "hostdesign/AndroidInstaller.h"

bool TAndroidInstallerStandIn::InstallAndroidSDK()
{
    Calls << QStringLiteral("InstallAndroidSDK");
    if (OnCall) OnCall();
    return SDKAnswer;
}

bool TAndroidInstallerStandIn::InstallAndroidSDKTools()
{
    Calls << QStringLiteral("InstallAndroidSDKTools");
    if (OnCall) OnCall();
    return ToolsAnswer;
}
