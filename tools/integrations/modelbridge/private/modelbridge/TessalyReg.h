// The package's registration: IDERegister runs RegisterTessalySupport,
// whose first step creates the engine's interop object (a missing engine
// library raises, naming it, and nothing after that step runs); the rest
// waits for the main form and goes again when the main form is destroyed.
#pragma once

#include "modelbridge/Export.h"

#include <QStringList>

class MODELBRIDGE_EXPORT TessalyRegisterEvents {
public:
    static void RegisterTessalySupport();
    // The main-form-created handler (runs once).
    static void PostCreate();
    // The main-form-destroyed handler: everything undone, in order.
    static void IDEUnregister();
    static bool Registered();
    // The steps run since the package started, in order (the host's
    // report and tests read them).
    static QStringList Steps();
};

namespace TessalyReg {
MODELBRIDGE_EXPORT void IDERegister();
MODELBRIDGE_EXPORT void finalization();
} // namespace TessalyReg
