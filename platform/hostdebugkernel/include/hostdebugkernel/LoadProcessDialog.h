// The host's Load Process dialog as far as packages take part in it: the
// property-sheet pages registered for the dialog "LoadProcess"
// (RegisterPropertySheetFactory, OptionsDialog.h) show beside the host's
// own fields.  When a page is made the dialog tells it the "After load"
// choice (812), the debugger (814), its Load button (815) and has it load
// the remote run options (127, WParam); on Load (an OK that no page
// refused, 110) each page saves (126) and answers the "After load" choice
// (813).  A person can press Load only while the button is enabled: the
// dialog's runner (kx::setOptionsDialogRunner) stands for that person.
#pragma once

#include "hostdebugkernel/Export.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/RemoteRunOptions.h"

class QPushButton;
class TDebugger;

inline constexpr int cmLoadProcSetAfterLoad = 812;
inline constexpr int cmLoadProcGetAfterLoad = 813;
inline constexpr int cmLoadProcSetDebugger = 814;
inline constexpr int cmLoadProcSetLoadButton = 815;

// What the dialog loads and answers.
struct TLoadProcessRequest {
    IPtr<TRemoteRunOptions> Remote{new TRemoteRunOptions};
    int AfterLoad = -1; // the "After load" choice; -1 none
};

// Shows the dialog for that debugger; true when the user pressed Load.
HOSTDEBUGKERNEL_EXPORT bool ExecuteLoadProcessDialog(TDebugger* Debugger, TLoadProcessRequest& Request);

namespace kx {
// The dialog's Load button while it is open (null otherwise).
HOSTDEBUGKERNEL_EXPORT QPushButton* loadProcessButton();
} // namespace kx
