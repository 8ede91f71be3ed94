// The designer's behaviour listener: inside a preview form (a device
// view's copy of a designed form) the ZUV library's device, style and
// font questions are answered for the preview's device; everywhere else
// the listener has no service, and the library answers itself.
#pragma once

#include "mdformdesigner/Export.h"

#include "zuv/Behaviors.h"

namespace ZuvDesignPreviewBehavior {

// The preview form a context lies in (along its ZUV parents up to the
// first form, else its tree's root), null when it lies in none.
MDFORMDESIGNER_EXPORT TZuvObject* PreviewFormOf(QObject* Context);

// The listener, added to the library's behaviour services by Initialize
// (the designer's unit initialization) and taken away by Finalize.
MDFORMDESIGNER_EXPORT IPtr<IBehaviorListener> Listener();
MDFORMDESIGNER_EXPORT void Initialize();
MDFORMDESIGNER_EXPORT void Finalize();

} // namespace ZuvDesignPreviewBehavior
