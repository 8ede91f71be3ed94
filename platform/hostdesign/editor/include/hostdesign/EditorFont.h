// The editor font of the environment options.  Views that show code or
// register contents take its name and size and follow it when it changes.
#pragma once

#include "hostcore/Events.h"
#include "loom/Fonts.h"
#include "rtl/Export.h"

// The editor font ("Courier New", 10 points until the user picks another).
HOSTDESIGN_EXPORT TFont EditorFont();
// Sets the editor font; EditorFontChanged is sent when it differs.
HOSTDESIGN_EXPORT void SetEditorFont(const TFont& Font);
HOSTDESIGN_EXPORT TMulticastEvent<>& EditorFontChanged();
