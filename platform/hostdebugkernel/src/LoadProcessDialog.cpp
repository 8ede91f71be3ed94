// The Load Process dialog without a window: its pages told of the debugger,
// the Load button and the options, and asked to save on Load.
#include "hostdebugkernel/LoadProcessDialog.h"

#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {
// Runs the registered Load Process pages through RunPropertySheetDialog, with a Load button that
// exists only for the length of the call. One callback gives a page the after-load choice,
// debugger, button and options; the other makes it save and asks for its choice. This pointer lets
// loadProcessButton reach the button meanwhile.
QPointer<QPushButton> gLoadButton;
}

bool ExecuteLoadProcessDialog(TDebugger* Debugger, TLoadProcessRequest& Request)
{
    auto button = std::make_unique<QPushButton>(QStringLiteral("&Load"));
    button->setObjectName(QStringLiteral("LoadButton"));
    gLoadButton = button.get();
    auto message = [&] {
        TPropertySheetMessage m;
        m.WParam = static_cast<IOTARemoteRunOptions*>(Request.Remote.get());
        m.Debugger = Debugger;
        m.Button = button.get();
        m.Index = Request.AfterLoad;
        return m;
    };
    auto tell = [](TPropertySheet* Page, int Msg, TPropertySheetMessage& M) {
        Page->PropertySheetBroadcast(Msg, reinterpret_cast<qintptr>(&M));
    };
    // Collected here and copied to the request only when the dialog succeeds.
    int afterLoad = Request.AfterLoad;
    const bool ok = RunPropertySheetDialog(
        LoadProcessDialog, QString(),
        [&](TPropertySheet* Page) {
            TPropertySheetMessage m = message();
            for (const int msg : {cmLoadProcSetAfterLoad, cmLoadProcSetDebugger, cmLoadProcSetLoadButton,
                                  cmPropertySheetLoadOptions})
                tell(Page, msg, m);
        },
        [&](TPropertySheet* Page) {
            TPropertySheetMessage m = message();
            tell(Page, cmPropertySheetSaveOptions, m);
            // Cleared first, so that a page which does not answer is told apart from one that
            // returns the old choice.
            m.Index = -1;
            tell(Page, cmLoadProcGetAfterLoad, m);
            if (m.Index != -1) afterLoad = m.Index;
        });
    gLoadButton = nullptr;
    if (ok) Request.AfterLoad = afterLoad;
    return ok;
}

namespace kx {
QPushButton* loadProcessButton() { return gLoadButton.data(); }
} // namespace kx
