// The web page designer's entry: IDERegister, which the host calls once
// after loading the package, and TProductStartup, whose class methods are
// the handlers of the host's main-form events and the common tear-down.
//
// At registration: the control classes the designer's forms stream, the
// two main-form handlers, the module handlers, the Design view, the two
// option sets and their pages.  At main-form creation: the design commands
// and the palette snippets.  At main-form destruction: the snippets go and
// the tear-down withdraws what registration added.  A package unloaded
// while the host keeps running runs the tear-down first when it has not
// run, so nothing it registered stays behind with its code gone.
#pragma once

#include "webpagedesigner/Export.h"

#include <QString>
#include <QStringList>

class TComponent;

// Never instantiated.
class WEBPAGEDESIGNER_EXPORT TProductStartup {
public:
    TProductStartup() = delete;
    static void MainFormCreated(TComponent* Sender = nullptr);
    static void MainFormDestroyed(TComponent* Sender = nullptr);
    // Withdraws what IDERegister registered (its steps 4 to 12); a second
    // call finds nothing to withdraw.
    static void IDEUnregister();
    // Whether the tear-down ran since the last registration.
    static bool TornDown();
};

namespace HtmlIdeRegister {
WEBPAGEDESIGNER_EXPORT void IDERegister();
WEBPAGEDESIGNER_EXPORT void finalization();
// The steps run so far, by name, in order (registration, main-form
// handlers, tear-down); for the host's report and tests.
WEBPAGEDESIGNER_EXPORT QStringList StepLog();
WEBPAGEDESIGNER_EXPORT void ClearStepLog();
} // namespace HtmlIdeRegister
