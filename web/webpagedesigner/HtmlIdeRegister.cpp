// The web page designer's registration and start-up (HtmlIdeRegister.h).
#include "webpagedesigner/HtmlIdeRegister.h"

#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLDesignerOptions.h"
#include "webpagedesigner/HTMLMarkupCreators.h"
#include "webpagedesigner/HTMLModule.h"
#include "webpagedesigner/HTMLModuleExplorerEntry.h"
#include "webpagedesigner/HTMLViewFrm.h"
#include "webpagedesigner/HtmlPalette.h"
#include "webpagedesigner/TagEditorForm.h"

#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/IDEToolbarForm.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/Classes.h"
#include "loom/Controls.h"

#include <typeinfo>
#include <utility>

namespace {

struct TRegisterState {
    bool Registered = false;
    bool TornDown = false;
    // The two main-form handlers stay until the package goes.
    kx::RegistrationHandle Created;
    kx::RegistrationHandle Destroyed;
    // The tag editor's desktop form class, kept by the tear-down too.
    kx::RegistrationHandle TagEditorForm;
    QStringList Log;
};

TRegisterState& state()
{
    static TRegisterState s;
    return s;
}

template <class Step>
void step(const char* Name, Step&& Run)
{
    Run();
    state().Log << QString::fromLatin1(Name);
}

// The control classes the designer's forms stream: the tool bar and its
// buttons, the extended combo box and the speed button.  The class library
// keeps them (they are not the package's to withdraw).
void registerControlClasses()
{
    RegisterStandardControls();
    if (!GetClass(QStringLiteral("TComboBoxEx")))
        RegisterClass(PlaceholderClass(QStringLiteral("TComboBoxEx")), typeid(TComboBoxEx));
}

} // namespace

void TProductStartup::MainFormCreated(TComponent*)
{
    step("RegisterHTMLDesignerCommands", [] { RegisterHTMLDesignerCommands(); });
    step("RegisterHTMLCodeSnipplets", [] { RegisterHTMLCodeSnipplets(); });
}

void TProductStartup::MainFormDestroyed(TComponent*)
{
    step("UnRegisterHTMLCodeSnipplets", [] { UnRegisterHTMLCodeSnipplets(); });
    IDEUnregister();
}

void TProductStartup::IDEUnregister()
{
    TRegisterState& s = state();
    if (!s.Registered || s.TornDown) return;
    s.TornDown = true;
    step("UnRegisterHTMLFormatterAddInOptions", [] { UnRegisterHTMLFormatterAddInOptions(); });
    step("UnRegisterHTMLDesignerAddInOptions", [] { UnRegisterHTMLDesignerAddInOptions(); });
    step("UnRegisterMarkupContainers", [] { UnRegisterMarkupContainers(); });
    step("UnRegisterHTMLFormatterOptionsPage", [] { UnRegisterHTMLFormatterOptionsPage(); });
    step("UnRegisterHTMLDesignerOptionsPage", [] { UnRegisterHTMLDesignerOptionsPage(); });
    step("UnRegisterHTMLEditorView", [] { UnRegisterHTMLEditorView(); });
    step("UnRegisterHtmlModuleHandlers", [] { UnRegisterHtmlModuleHandlers(); });
    step("FreeTagEditorFrm", [] { FreeTagEditorFrm(); });
    step("FreeHTMLModuleExplor", [] { FreeHTMLModuleExplor(); });
}

bool TProductStartup::TornDown() { return state().TornDown; }

namespace HtmlIdeRegister {

void IDERegister()
{
    TRegisterState& s = state();
    if (s.Registered) return;
    s.Registered = true;
    s.TornDown = false;
    step("RegisterClasses", [] { registerControlClasses(); });
    step("MainFormCreated.Add",
         [&s] { s.Created = kx::addHandler(::MainFormCreated(), [] { TProductStartup::MainFormCreated(); }); });
    step("MainFormDestroyed.Add",
         [&s] { s.Destroyed = kx::addHandler(::MainFormDestroyed(), [] { TProductStartup::MainFormDestroyed(); }); });
    step("RegisterHtmlModuleHandlers", [] { RegisterHtmlModuleHandlers(); });
    step("RegisterMarkupGalleryItems", [] { RegisterMarkupGalleryItems(); });
    step("RegisterMarkupContainers", [] { RegisterMarkupContainers(); });
    step("RegisterHTMLEditorView", [] { RegisterHTMLEditorView(); });
    step("RegisterHTMLDesignerAddInOptions", [] { RegisterHTMLDesignerAddInOptions(); });
    step("RegisterHTMLFormatterAddInOptions", [] { RegisterHTMLFormatterAddInOptions(); });
    step("RegisterDesktopFormClass", [&s] {
        s.TagEditorForm = kx::addDesktopForm(QStringLiteral("TTagEditorFrm"), QStringLiteral("HTMLTagEditor"),
                                             QStringLiteral("TagEditorFrm"));
    });
    step("RegisterHTMLDesignerOptionsPage", [] { RegisterHTMLDesignerOptionsPage(); });
    step("RegisterHTMLFormatterOptionsPage", [] { RegisterHTMLFormatterOptionsPage(); });
    // A package loaded after the host made its main form gets what the
    // main form's creation makes now.
    if (kx::mainFormWasCreated()) TProductStartup::MainFormCreated();
}

void finalization()
{
    TRegisterState& s = state();
    // Unloaded while the host runs: the tear-down has not run yet.
    if (s.Registered && !s.TornDown) TProductStartup::IDEUnregister();
    // No open module keeps a handler whose code goes with the package.
    DetachHtmlModuleHandlers();
    s.Created.reset();
    s.Destroyed.reset();
    s.TagEditorForm.reset();
    s.Registered = false;
    s.TornDown = false;
}

QStringList StepLog() { return state().Log; }

void ClearStepLog() { state().Log.clear(); }

} // namespace HtmlIdeRegister
