// The host's Windows platform class, as far as packages ask it: whether
// the Windows store build type may be offered.  The answer is a host
// setting (section "WindowsPlatform", value "AllowShowWinAppStoreType",
// true unless set).
#pragma once

#include "hostcore/Settings.h"

#include <QString>

class TWindowsPlatform {
public:
    static inline const QString SettingsSection = QStringLiteral("WindowsPlatform");
    static inline const QString AllowShowWinAppStoreTypeIdent = QStringLiteral("AllowShowWinAppStoreType");

    static bool GetAllowShowWinAppStoreType()
    {
        return AppIniFile()->ReadBool(SettingsSection, AllowShowWinAppStoreTypeIdent, true);
    }
};
