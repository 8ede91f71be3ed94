// The live preview's common tables: device states with their texts, the
// platform names and the computer's name.
#pragma once

#include "devicepreview/Export.h"

#include <QString>
#include <QStringList>

namespace LivePreviewCommon {

enum class TListenerStatus { Unavailable, Idle, Broadcasting, Forbidden };

inline const QString sListenerUnavailable = QStringLiteral("Unavailable");
inline const QString sListenerIdle = QStringLiteral("Idle");
inline const QString sListenerBroadcasting = QStringLiteral("Broadcasting");
inline const QString sListenerForbidden = QStringLiteral("Forbidden");
inline const QString sCurrentForm = QStringLiteral("Current Form");
inline const QString sUnknownPlatform = QStringLiteral("Unknown");

// The display text of each state (filled when the unit is initialised).
DEVICEPREVIEW_EXPORT QString ListenerStatusText(TListenerStatus Status);
// The platform names, in the order of the platform values 0..5.
inline const QStringList cPlatforms = {QStringLiteral("Windows"), QStringLiteral("OSX"),   QStringLiteral("iOS"),
                                       QStringLiteral("Android"), QStringLiteral("WinRT"), QStringLiteral("Linux")};
// The name of a platform value; "Unknown" for a value outside 0..5 (a
// device may report anything).
DEVICEPREVIEW_EXPORT QString PlatformName(int Platform);
// The computer's name as gethostname answers it, at most 15 characters;
// empty when it cannot be read.
DEVICEPREVIEW_EXPORT QString HostName();

void initialization();

} // namespace LivePreviewCommon
