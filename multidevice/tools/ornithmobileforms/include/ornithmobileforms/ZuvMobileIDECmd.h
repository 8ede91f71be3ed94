// The multi-device application and form commands: their registration ends
// with the shared framework and designer steps.  (Their creator factories,
// templates and gallery items come with the gallery.)
#pragma once

#include "ornithmobileforms/Export.h"

namespace ZuvMobileIDECmd {

ORNITHMOBILEFORMS_EXPORT void IDERegister();

} // namespace ZuvMobileIDECmd
