// Helpers shared by the SDK service's source files (not part of the
// package's public face).
#pragma once

#include "toolkitregistry/PlatformSDKManager.h"

namespace PlatformSDKManager {

// The common view of an SDK (the form the lists hold); null stays null.
inline OTASDK commonOf(const OTASDK& sdk)
{
    if (!sdk) return {};
    const OTASDK common = Supports<IOTAPlatformSDK>(sdk);
    return common ? common : sdk;
}

// The SDK as the remote profile service reads it for a pull: through its
// kind's interface, which answers the path items (the common view's are
// inert).
inline IPtr<IOTAPlatformSDK> pullViewOf(const OTASDK& sdk)
{
    if (const auto osx = Supports<IOTAPlatformSDKOSX>(sdk)) return IPtr<IOTAPlatformSDK>(osx);
    if (const auto linux = Supports<IOTAPlatformSDKLinux>(sdk)) return IPtr<IOTAPlatformSDK>(linux);
    return sdk;
}

// The file-name rule of Windows, on every system: no control characters
// and none of "*/:<>?\|.
bool isValidFileName(const QString& name);

// The SDK file of a name in the application-data folder, when the name can
// name a file there (one safe component); false otherwise.
bool sdkFilePath(const QString& name, QString* out);

// Deletes the SDK file of that name when it exists (and the name is safe).
void removeSDKFile(const QString& name);

} // namespace PlatformSDKManager
