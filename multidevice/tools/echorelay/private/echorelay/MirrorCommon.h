// The form editor and designer of the module the host shows in front.
#pragma once

#include "echorelay/Export.h"
#include "hostdesign/SourceModules.h"

namespace MirrorCommon {

// The first file editor of the current module that is a form editor; null
// when there is no current module or it has no form.
ECHORELAY_EXPORT IPtr<IOTAFormEditor> GetActiveFormEditor();
// The designer of that form editor; null without one.
ECHORELAY_EXPORT IPtr<IDesigner> GetActiveFormDesigner();

} // namespace MirrorCommon
