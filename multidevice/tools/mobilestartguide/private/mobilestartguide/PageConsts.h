// The help pages of mobile development: the local and the web root they are
// found below, and the pages by situation (each with the language as its
// one placeholder).
#pragma once

#include "mobilestartguide/Export.h"

#include <QString>

namespace PageConsts {

// The folder of the local help pages with a trailing delimiter: the host
// identity's "DEPLOYMENTWIZARDPATH" (settings section "Identity"), its root
// macros expanded by the host's services; empty when the host names none.
MOBILESTARTGUIDE_EXPORT QString LocalRootDir();
// "http://<host>/starthere/10.3/mobdevsetup/"; the host is the host setting
// "MobileHelpWebHost" of "Globals", empty by default.  Empty while no host
// is set: the help then opens the local pages at once.
MOBILESTARTGUIDE_EXPORT QString WebRootDir();

// The language of the pages.
inline const QString sLanguage = QStringLiteral("en");

inline const QString sAndroidIndexPage = QStringLiteral("android\\%s\\index.html");
inline const QString sIOSIndexPage = QStringLiteral("ios\\%s\\index.html");
inline const QString sAndroidDeployFailedPage = QStringLiteral("android\\%s\\deployandroidfailedhelppage.html");
inline const QString sAndroidRunFailedPage = QStringLiteral("android\\%s\\runandroidtargetfailedhelppage.html");
inline const QString sIOSDeployFailedPage = QStringLiteral("ios\\%s\\deployfailedhelppage.html");
inline const QString sIOSDeviceRunFailedPage = QStringLiteral("ios\\%s\\runiosdevicefailedhelppage.html");
inline const QString sIOSSimulatorRunFailedPage = QStringLiteral("ios\\%s\\runiossimulatorfailedhelppage.html");

// Sets both roots from the host (once, as the unit starts).
MOBILESTARTGUIDE_EXPORT void initialization();

} // namespace PageConsts
