// The package's registration entry: IDERegister, which the host calls after
// loading translationwin, makes the start-up component; once the host's
// main form exists it registers the Win32 resource-module personality and
// creates the repository window (and stops listening).
#pragma once

#include "translationwin/Export.h"

#include <functional>

namespace PolyxW32Register {
// How the personality is registered (set by the personality's unit; nothing
// while unset).
TRANSLATIONWIN_EXPORT extern std::function<void()> RegisterPersonality;
TRANSLATIONWIN_EXPORT void IDERegister();
// Frees the start-up component (and stops listening when it still does).
TRANSLATIONWIN_EXPORT void finalization();
// Whether the start-up component exists, and whether it still listens.
TRANSLATIONWIN_EXPORT bool StartupExists();
TRANSLATIONWIN_EXPORT bool StartupListening();
} // namespace PolyxW32Register
