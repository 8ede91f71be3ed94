// The package's link to the host's completion services: IDERegister adds
// the markup provider and then the style-sheet provider; the unit's
// finalization (run before the units that own the providers) removes
// those it added.
#pragma once

#include "markupcompletion/Export.h"

namespace HTMReg {
MARKUPCOMPLETION_EXPORT void IDERegister();
MARKUPCOMPLETION_EXPORT void finalization();
// The indexes the host holds the providers under; -1 when not added.
MARKUPCOMPLETION_EXPORT int MarkupProviderIndex();
MARKUPCOMPLETION_EXPORT int StyleSheetProviderIndex();
} // namespace HTMReg
