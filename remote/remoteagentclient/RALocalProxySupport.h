// What the local agent's files (RALocalProxy*.cpp) share: messages and
// markers of the device and Android runs, command words.
#pragma once

#include "RALocalProxy.h"

#include <QString>

namespace RALocalProxy::LocalSupport {

inline const QString DeviceTimeoutText = QStringLiteral("Connection device timeout");
inline const QString DebugMarker = QStringLiteral(" %@debugmode% ");
inline const QString DeviceMarker = QStringLiteral(" %androiddevice% ");

// Literal items of a command text ("shell getprop ro.product.model").
TToolArgs Words(const QString& Text);

} // namespace RALocalProxy::LocalSupport
