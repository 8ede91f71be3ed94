// The engine's interop objects and the host object (see Tessaly.h).
#include "modelbridge/Tessaly.h"

#include "modelbridge/TessalyDocModule.h"
#include "modelbridge/TessalyViews.h"

#include "hostdesign/IDEUtils.h"
#include "hostdotnet/ManagedAddIns.h"

namespace {

// Null until RegisterTessalyHostInterop has succeeded and again after
// UnregisterTessalyHostInterop, so callers of TslInterop must test for null before each use.
IPtr<ITessalyInterop2> gInterop;
IPtr<ITessalyOptionInterop> gOptionInterop;
QString gStateName;
bool gDiagramsShowing = false;

} // namespace

ETessalyCallError::~ETessalyCallError() = default;

IPtr<ITessalyInterop2> TslInterop() { return gInterop; }

// Creates the options object on first demand and keeps it until UnregisterTessalyHostInterop.
// Without a registered interop the result is null, while an object lacking the interface raises
// ETessalyCallError.
IPtr<ITessalyOptionInterop> TslOptionInterop()
{
    if (!gInterop) return nullptr;
    if (!gOptionInterop) {
        gOptionInterop = Supports<ITessalyOptionInterop>(CreateComObject(CLASS_CoTessalyOptionInterop));
        if (!gOptionInterop)
            throw ETessalyCallError(QStringLiteral("The modeling engine's options object has no options interface"),
                                    E_NOINTERFACE);
    }
    return gOptionInterop;
}

// Works on locals until the host is attached and the state name read. If one of these steps
// throws, the globals keep their former values and TslInterop never hands out a half-registered
// engine.
void RegisterTessalyHostInterop(const QString& AssemblyName)
{
    const IPtr<ITessalyInterop2> interop =
        Supports<ITessalyInterop2>(CreateComObjectFromAssembly(AssemblyName, CLASS_CoTessalyInterop2));
    if (!interop)
        throw ETessalyCallError(
            QStringLiteral("The modeling engine's object in %1 has no interop interface").arg(AssemblyName),
            E_NOINTERFACE);
    TslCheck(interop->AttachHost(IPtr<ITessalyHost2>(new TTessalyHost)), "AttachHost");
    QString name;
    TslCheck(interop->DesignerStateName(name), "DesignerStateName");
    gInterop = interop;
    gStateName = name;
    gDiagramsShowing = false;
}

void UnregisterTessalyHostInterop()
{
    gOptionInterop = nullptr;
    // The engine lets go of the host object with its interop.
    gInterop = nullptr;
    gStateName.clear();
}

QString DiagramDesignerStateName() { return gStateName; }
bool DiagramsShowing() { return gDiagramsShowing; }
void SetDiagramsShowing(bool Showing) { gDiagramsShowing = Showing; }

// Compares the wanted state with the present one, so the desktop state is set or cleared only on a
// real change. Before registration the name is empty and the call does nothing.
void SetDesignerPaletteState(bool Active)
{
    if (gStateName.isEmpty()) return;
    const bool set = IsDesignerStateSet(gStateName);
    if (Active && !set) SetDesignerState(gStateName);
    else if (!Active && set) ClearDesignerState(gStateName);
}

void RemoveAnyDesignerState() { ClearDesignerState(sDesignerActiveState); }

// ---- the host object ---------------------------------------------------------------------------

TTessalyHost::~TTessalyHost() = default;

HResult TTessalyHost::OpenDiagram(const QString& FileName, int Show)
{
    // Show is an integer flag: 0 passes false to TessalyDocOpenFile, and any other value, 1 or -1
    // alike, passes true.
    return TslGuard([&] { TessalyDocOpenFile(FileName, Show != 0); });
}

HResult TTessalyHost::Activate() { return S_OK; }

HResult TTessalyHost::ForceShowModelView()
{
    return TslGuard([] { ShowModelView(); });
}

HResult TTessalyHost::DiagramDocumentModified(const QString& FileName)
{
    return TslGuard([&] {
        // A file name with no open module is passed over without raising an error.
        if (TTessalyDocModule* m = FindTessalyDocModule(FileName)) m->Modified();
    });
}

HResult TTessalyHost::ShowDockable(QWidget* Window, const QString& Caption, const QString& ViewId)
{
    return TslGuard([&] { ShowTessalyDockable(Window, Caption, ViewId); });
}

HResult TTessalyHost::ActivateDockable(const QString& ViewId)
{
    return TslGuard([&] { ActivateTessalyDockable(ViewId); });
}

HResult TTessalyHost::CloseDockable(const QString& ViewId)
{
    return TslGuard([&] { CloseTessalyDockable(ViewId); });
}

HResult TTessalyHost::ShowURL(const QString& Address)
{
    return TslGuard([&] { ShowWebPage(Address); });
}

HResult TTessalyHost::IsModelViewActive(int& Value)
{
    // Written ahead of the guarded call, so that Value is defined even if the query throws. A true
    // answer is then stored as -1, not 1, so callers should test for nonzero.
    Value = 0;
    return TslGuard([&] { Value = ModelViewActive() ? -1 : 0; });
}

HResult TTessalyHost::IsClassBrowserVisible(int& Value)
{
    Value = 0;
    return TslGuard([&] { Value = IsClassBrowserVisibleG() ? -1 : 0; });
}

HResult TTessalyHost::ForceUpdateClassBrowser()
{
    return TslGuard([] { UpdateClassBrowser(); });
}
