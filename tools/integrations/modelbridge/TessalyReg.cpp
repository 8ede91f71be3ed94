// The package's registration and unregistration (see TessalyReg.h).
#include "modelbridge/TessalyReg.h"

#include "modelbridge/DesignProject.h"
#include "modelbridge/Tessaly.h"
#include "modelbridge/TessalyCmds.h"
#include "modelbridge/TessalyContainer.h"
#include "modelbridge/TessalyDocModule.h"
#include "modelbridge/TessalyOptions.h"
#include "modelbridge/TessalyViews.h"

#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdotnet/ManagedAddIns.h"

namespace {

// Brings the whole bridge up and takes it down again. Registration runs in two stages:
// RegisterTessalySupport does what does not need the main form, and PostCreate adds commands, the
// model view and search entries once that form exists. Two flags let repeated calls return at
// once. Destroying the main form or running finalization leads to IDEUnregister, and gSteps
// records the stages as they finish.
bool gRegistered = false;
bool gPostCreated = false;
kx::RegistrationHandle gCreated;
kx::RegistrationHandle gDestroyed;
QStringList gSteps;

void step(const QString& name) { gSteps << name; }

} // namespace

void TessalyRegisterEvents::RegisterTessalySupport()
{
    if (gRegistered) return;
    // Cleared here and not on unregistering, so the steps of the last run stay readable.
    gSteps.clear();
    // Registration catches nothing: a missing engine stops it here.
    RegisterTessalyHostInterop(sTessalyAssembly);
    step(QStringLiteral("interop"));
    // Set straight after the engine is reached: a failure before this leaves nothing marked, while
    // one after it still lets IDEUnregister undo what was registered.
    gRegistered = true;
    gDestroyed = kx::addHandler(MainFormDestroyed(), [] { IDEUnregister(); });
    gCreated = kx::addHandler(MainFormCreated(), [] { PostCreate(); });
    step(QStringLiteral("main form events"));
    RegisterIDEAddIn(sTessalyAssembly);
    for (const QString& companion : sTessalyCompanionAssemblies) RegisterIDEAddIn(companion);
    step(QStringLiteral("add-ins"));
    RegisterTessalyDocOpenHandler();
    step(QStringLiteral("open handler"));
    RegisterTessalyContainerCreator();
    step(QStringLiteral("container creator"));
    RegisterTessalyDocModuleSupport();
    step(QStringLiteral("diagram documents"));
    RegisterTessalyOptionPages();
    step(QStringLiteral("option pages"));
    RegisterDesignProjectSupport();
    RegisterTessalyClassBrowser();
    RegisterTessalyDesktopViews();
    step(QStringLiteral("design projects and views"));
    // When the main form was made before this registration, its event has already passed, so the
    // second stage is run directly.
    if (kx::mainFormWasCreated()) PostCreate();
}

void TessalyRegisterEvents::PostCreate()
{
    // Both the event and the direct call can lead here; whichever comes first does the work.
    if (!gRegistered || gPostCreated) return;
    gPostCreated = true;
    InitDesignPersonality();
    gCreated.reset();
    CreateTessalyCommands();
    RegisterModelView();
    CreateModelActions();
    RegisterTessalySeekwiseActions();
    step(QStringLiteral("main form created"));
}

void TessalyRegisterEvents::IDEUnregister()
{
    // Main form destruction and finalization both call this; the second finds the flag down and
    // returns.
    if (!gRegistered) return;
    UnregisterTessalyDesktopViews();
    UnregisterTessalyClassBrowser();
    UnregisterDesignProjectSupport();
    UnregisterTessalyOptionPages();
    UnregisterTessalyContainerCreator();
    UnregisterTessalyEnginePageClass();
    FreeModelActions();
    UnregisterModelView();
    UnregisterTessalyHostInterop();
    UnregisterTessalyDocModuleSupport();
    UnregisterTessalyDocOpenHandler();
    UnregisterTessalySeekwiseActions();
    // Still set only if PostCreate has not run, in which case it must not fire after the teardown.
    gCreated.reset();
    gDestroyed.reset();
    gRegistered = false;
    gPostCreated = false;
    step(QStringLiteral("unregistered"));
}

bool TessalyRegisterEvents::Registered() { return gRegistered; }
QStringList TessalyRegisterEvents::Steps() { return gSteps; }

namespace TessalyReg {

void IDERegister() { TessalyRegisterEvents::RegisterTessalySupport(); }

void finalization()
{
    // A host that ends without destroying its main form.
    TessalyRegisterEvents::IDEUnregister();
    FreeTessalyCommands(); // and the about box's entry, when someone added it
}

} // namespace TessalyReg
