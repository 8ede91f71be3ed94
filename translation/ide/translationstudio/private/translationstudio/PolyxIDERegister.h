// Registers the translation tools' personality ("QDK.Personality") with the
// host's personality services once the host's main form exists, and takes
// it away again when the package goes.
#pragma once

#include "translationstudio/Export.h"

namespace PolyxIDERegister {
TRANSLATIONSTUDIO_EXPORT void initialization();
TRANSLATIONSTUDIO_EXPORT void finalization();
// Whether the personality was added (for tests).
TRANSLATIONSTUDIO_EXPORT bool PersonalityAdded();
} // namespace PolyxIDERegister
