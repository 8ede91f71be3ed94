// The platforms of a new multi-device project and its initial settings:
// which platforms are supported, added and enabled, the debug build type of
// the iOS device targets, the Android uses-permissions and the default
// artwork that ships with the IDE.
#pragma once

#include "ornithmobileforms/Export.h"

#include "hostdesign/ProjectIntf.h"

#include <QPair>
#include <QString>
#include <QStringList>

namespace ZuvMobileIDECmd {

// The platforms a new multi-device project targets, in order; the first
// is the preferred one.
ORNITHMOBILEFORMS_EXPORT QStringList MobileProjectPlatforms();
ORNITHMOBILEFORMS_EXPORT QString MobilePreferredPlatform();

// Setting name and file name of each default artwork, in the order written.
using TArtwork = QList<QPair<QString, QString>>;
ORNITHMOBILEFORMS_EXPORT const TArtwork& IPhoneArtwork();
ORNITHMOBILEFORMS_EXPORT const TArtwork& IPadArtwork();
ORNITHMOBILEFORMS_EXPORT const TArtwork& AndroidArtwork();
ORNITHMOBILEFORMS_EXPORT const TArtwork& AndroidNotificationArtwork();
ORNITHMOBILEFORMS_EXPORT const TArtwork& UWPArtwork();
// The uses-permissions a new project asks for on Android.
ORNITHMOBILEFORMS_EXPORT const QStringList& AndroidPermissions();

// The initial settings of a new multi-device project; nothing when the
// project offers no options configurations.  A platform the IDE does not
// offer to the Pascal personality is neither added nor enabled.
ORNITHMOBILEFORMS_EXPORT void SetInitialMobileOptions(const IPtr<IOTAProject>& Project);

} // namespace ZuvMobileIDECmd
