// The host's main window: the main menu in its menu bar and the message
// view docked at the bottom, the editor area (hostdesign/EditorViews.h) in
// the middle.
#pragma once

#include "rtl/Export.h"

class QMainWindow;

namespace kx {
// A new main window (the caller owns it); its menu bar follows the host's
// main menu (QtMenuBinder) and its "Messages" dock shows the message view.
// The host's tool windows (hostdesign/DesktopForms.h) dock at its side.
HOSTDESIGN_EXPORT QMainWindow* CreateHostMainWindow();
} // namespace kx
