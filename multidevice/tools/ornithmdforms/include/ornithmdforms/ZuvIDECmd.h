// The ZUV commands of the Pascal personality: the framework step, the ZUV
// component creator registered with the framework for the personality,
// and the designer step.  (Its gallery items come with the gallery.)
#pragma once

#include "ornithmdforms/Export.h"

namespace ZuvIDECmd {

ORNITHMDFORMS_EXPORT void finalization();
ORNITHMDFORMS_EXPORT void IDERegister();

} // namespace ZuvIDECmd
