// The application's hint timing (the application object's HintPause and
// HintHidePause): how long the pointer rests on a control before its hint
// shows, and how long the hint then stays.  -1 leaves the style's own.
#pragma once

#include "rtl/Export.h"

namespace kx {

// Takes effect for the running QApplication (a proxy over its style and a
// filter of its hint events, both owned by it).
LOOM_EXPORT void SetHintPause(int milliseconds);
LOOM_EXPORT int HintPause();
LOOM_EXPORT void SetHintHidePause(int milliseconds);
LOOM_EXPORT int HintHidePause();

} // namespace kx
