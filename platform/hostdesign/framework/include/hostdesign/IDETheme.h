// The IDE theme as the host stand-in keeps it: the colours the theme gives
// the system colours, and the event after the theme changed.  Without a
// theme colour a system colour is the default style's (Qt's palette).
#pragma once

#include "hostcore/Registrations.h"
#include "loom/Fonts.h"
#include "rtl/Export.h"

#include <QColor>

#include <functional>

// The system colour of window backgrounds.
inline constexpr TColor clThemeWindow = TColor(0xFF000005u);

namespace kx {
// A system colour (clWindow, clBtnFace, ...) as the IDE theme shows it, in
// Loom's colour layout (red in the low byte); an RGB colour stays as it is.
HOSTDESIGN_EXPORT TColor ideThemeColor(TColor Color);
// The theme gives a system colour its own colour (an invalid QColor gives
// it back to the default style); the theme-changed listeners are told.
HOSTDESIGN_EXPORT void setIdeThemeColor(TColor SystemColor, const QColor& Color);
// Called after the theme changed, while the handle lives.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addIdeThemeChanged(std::function<void()> Listener);
} // namespace kx
