// The Structure view's explorer of markup files as the module handlers and
// the package's registration reach it, without the markup parser's
// headers (HTMLModuleExplorer.h has the explorer itself).
#pragma once

#include "webpagedesigner/Export.h"

#include "hostdesign/ExplorerController.h"

// The process-wide explorer, made on the first call.
WEBPAGEDESIGNER_EXPORT IPtr<IExplorerController> HTMLModuleExplor();
// Releases it (unregistration).
WEBPAGEDESIGNER_EXPORT void FreeHTMLModuleExplor();

namespace HTMLModuleExplorer {
WEBPAGEDESIGNER_EXPORT void finalization();
} // namespace HTMLModuleExplorer
