// The spine of the modeling bridge: the engine's main interop object and
// options object and how they are obtained, the host object TTessalyHost
// that the engine calls back, and the designer-state switching.
//
// The interop exists from RegisterTessalyHostInterop until
// UnregisterTessalyHostInterop (the main form's destruction).  Every call
// of the IDE side into the engine goes through TslInterop() and
// TslOptionInterop(), which answer null outside that time: callers then
// do nothing (commands disable, views stay empty, the formatter service
// raises ENoFormatterAvailable).
#pragma once

#include "hostdesign/HelpAPI.h"
#include "modelbridge/Export.h"
#include "modelbridge/TessalyTLB.h"

#include <QString>
#include <QStringList>

// The engine's assembly and its companions (registered as IDE add-ins).
inline const QString sTessalyAssembly = QStringLiteral("Vantrel.Studio.Modeling.dll");
inline const QStringList sTessalyCompanionAssemblies{QStringLiteral("Kestrix.Studio.Refactoring.dll"),
                                                     QStringLiteral("Kestrix.Studio.Loom.MenuDesigner.dll"),
                                                     QStringLiteral("Vantrel.Modeling.QAui.dll")};

// The interop; null when not registered.
MODELBRIDGE_EXPORT IPtr<ITessalyInterop2> TslInterop();
// The options object, created as the registered COM class on first request;
// null while there is no interop.
MODELBRIDGE_EXPORT IPtr<ITessalyOptionInterop> TslOptionInterop();

// The host creates the engine's interop object from the assembly
// (CreateComObjectFromAssembly: a missing library raises, naming it), a new
// TTessalyHost is attached to it, the designer state's name is read from
// it and DiagramsShowing becomes false.
MODELBRIDGE_EXPORT void RegisterTessalyHostInterop(const QString& AssemblyName);
// Releases the interop and the options object.
MODELBRIDGE_EXPORT void UnregisterTessalyHostInterop();

// The name of the designer state the engine owns (empty before registration).
MODELBRIDGE_EXPORT QString DiagramDesignerStateName();
// A diagram view is selected in an edit window.
MODELBRIDGE_EXPORT bool DiagramsShowing();
MODELBRIDGE_EXPORT void SetDiagramsShowing(bool Showing);

// Sets the engine's designer state when active and it is not set; clears it
// when not active and it is set.
MODELBRIDGE_EXPORT void SetDesignerPaletteState(bool Active);
// Clears the host's designer state "DesignerActive".
MODELBRIDGE_EXPORT void RemoveAnyDesignerState();

// The host object the engine calls back.  Every operation answers S_OK; an
// exception inside becomes E_FAIL (the engine never sees it).
class MODELBRIDGE_EXPORT TTessalyHost : public TStubIDispatch, public ITessalyHost2 {
public:
    KX_INTERFACES(ITessalyHost2)
    KX_STUB_IDISPATCH
    ~TTessalyHost() override;
    HResult OpenDiagram(const QString& FileName, int Show) override;
    HResult Activate() override;
    HResult ForceShowModelView() override;
    HResult DiagramDocumentModified(const QString& FileName) override;
    HResult ShowDockable(QWidget* Window, const QString& Caption, const QString& ViewId) override;
    HResult ActivateDockable(const QString& ViewId) override;
    HResult CloseDockable(const QString& ViewId) override;
    HResult ShowURL(const QString& Address) override;
    HResult IsModelViewActive(int& Value) override;
    HResult IsClassBrowserVisible(int& Value) override;
    HResult ForceUpdateClassBrowser() override;
};
