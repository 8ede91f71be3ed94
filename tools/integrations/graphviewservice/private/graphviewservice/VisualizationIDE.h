// The visualization service, its graph model adapter and the module
// handlers' attachment (unit VisualizationIDE).
//
// TIDEVisualizationService keeps the graph handlers (the first registered
// becomes the active graph), knows the drawing control (ILBDrawing, loaded
// by the graph view through the host's managed add-in loader), and shows
// one module's graph: ActivateModule wraps the module's model in a new
// TIDEVGModel and hands it to the control.  The unit's initialization
// makes the one service, adds it to the IDE services object and adds the
// designer tracking's gauntlet member; its finalization takes both away.
//
// TIDEVGModel is what the control reads (ILBModel): counts, ids and
// properties from the graph model, the control's gestures passed on with
// their checks, the popup menus as XML (VGXMLMenu.h), colours with the
// alpha rules (VGAlpha.h).  A failure inside an operation goes to the
// application's exception handler (an error box) and the operation answers
// success with its empty value; getFooterBackground answers a failing
// status instead.
#pragma once

#include "graphviewservice/Export.h"
#include "graphviewservice/VGXMLMenu.h"
#include "graphviewservice/VisualizationTLB.h"

#include "hostdesign/HelpAPI.h"
#include "hostdesign/VisualizationServicesAPI.h"

#include <QHash>
#include <QList>
#include <QPair>

#include <functional>

// A module handler of the designer tracking: bound to the graph handler
// it is attached to.
struct IIDEModuleHandler : IInterface {
    KX_INTERFACE(IIDEModuleHandler, IInterface, "{A212D19D-0822-438A-B895-1D1EAB89778A}");
    virtual void AttachGraphHandler(const IPtr<IVGHandler>& GraphHandler) = 0;
};

// Forwards every operation to the registered handler.
class GRAPHVIEWSERVICE_EXPORT TIDEVGHandler : public TInterfacedObject, public IVGHandler {
public:
    KX_INTERFACES(IVGHandler)
    explicit TIDEVGHandler(IPtr<IVGHandler> Handler) : FHandler(std::move(Handler)) {}
    QString GetGraphIdentifier() override { return FHandler->GetGraphIdentifier(); }
    QString GetGraphFileExtension() override { return FHandler->GetGraphFileExtension(); }
    IPtr<IVGModule> AddModule(const IPtr<IDesigner>& Designer, const IPtr<IInterface>& SourceModule) override
    {
        return FHandler->AddModule(Designer, SourceModule);
    }
    IPtr<IVGModule> GetModule(const IPtr<IDesigner>& Designer) override { return FHandler->GetModule(Designer); }
    void RemoveModule(const IPtr<IDesigner>& Designer) override { FHandler->RemoveModule(Designer); }
    QList<IPtr<IVGModule>> GetModules() override { return FHandler->GetModules(); }
    IPtr<IVGModule> GetCurrentModule() override { return FHandler->GetCurrentModule(); }
    void SetCurrentModule(const IPtr<IVGModule>& Module) override { FHandler->SetCurrentModule(Module); }
    const IPtr<IVGHandler>& Handler() const { return FHandler; }

private:
    IPtr<IVGHandler> FHandler;
};

class GRAPHVIEWSERVICE_EXPORT TIDEVisualizationService : public TInterfacedObject, public IVisualizationService {
public:
    KX_INTERFACES(IVisualizationService)
    TIDEVisualizationService();
    ~TIDEVisualizationService() override;

    void DeleteGroup(int GroupNum) override { Q_UNUSED(GroupNum); }
    void RegisterDrawingControl(const IPtr<IInterface>& Drawing) override;
    void UnregisterDrawingControl(const IPtr<IInterface>& Drawing) override;
    IPtr<IVGDrawing> GetDrawingControl() override;
    void FocusDrawing() override;
    void RegisterGraphHandler(const IPtr<IVGHandler>& GraphHandler) override;
    void UnregisterGraphHandler(const IPtr<IVGHandler>& GraphHandler) override;
    IPtr<IVGHandler> ActiveGraph() override;
    void ActivateGraph(const QString& GraphHandlerId) override;
    void ClearActiveGraph() override;
    QStringList GetGraphIds() override;
    void ActivateModule(const IPtr<IVGModule>& Module) override;
    IPtr<IVGModel> ActiveModel() override;
    QString VGDirToLBDir(int LinkDir) override;
    QString VGElementKindToLBPropertyValue(int ElementKind) override;
    bool GetActive() override { return FActive; }
    void SetActive(bool Value) override { FActive = Value; }

    // The wrapper registered under the id; null for an empty or unknown id.
    IPtr<IVGHandler> GetGraph(const QString& Id) const;
    const IPtr<ILBDrawing>& Drawing() const { return FDrawing; }
    bool ModelLoaded() const { return FModelLoaded; }
    const IPtr<ILBModel>& ActiveAdapter() const { return FActiveModel; }
    // The control lets go of the model it shows (the package is going).
    void ReleaseControl();

private:
    void updateCaption(const QString& Text);
    void attachPending();

    QString FActiveGraphId;
    IPtr<ILBModel> FActiveModel;
    IPtr<ILBDrawing> FDrawing;
    bool FModelLoaded = false;
    QList<QPair<QString, IPtr<IVGHandler>>> FHandlers; // in the order registered
    bool FActive = true;
};

// The graph model adapter the control reads.
class GRAPHVIEWSERVICE_EXPORT TIDEVGModel : public TStubIDispatch, public ILBModel {
public:
    explicit TIDEVGModel(IPtr<IVGModel> Model);
    ~TIDEVGModel() override;
    // IVGModel answers the wrapped model (none for the empty adapter).
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }
    KX_STUB_IDISPATCH

    HResult getNodeCount(int& Count) override;
    HResult getNode(int Index, int& Id) override;
    HResult getSubNodeCount(int NodeId, int& Count) override;
    HResult getSubNode(int NodeId, int Index, int& Id) override;
    HResult getSubNodeParent(int Id, int& ParentId) override;
    HResult getLinkCount(int& Count) override;
    HResult getLink(int Index, int& Id) override;
    HResult getLinkSource(int LinkId, int& Id) override;
    HResult getLinkDest(int LinkId, int& Id) override;
    HResult getProperty(int Id, const QString& Name, QString& Value) override;
    HResult setProperty(int Id, const QString& Name, const QString& Value) override;
    HResult addNode(int Argument) override;
    HResult addLink(int Ignored, int SourceId, int DestId) override;
    HResult reroutLink(int LinkId, int SourceId, int DestId) override;
    HResult selectionChanged() override;
    HResult getChangedCount(int& Count) override;
    HResult getChangedElement(int Index, int& Id) override;
    HResult getAddedCount(int& Count) override;
    HResult getAddedElement(int Index, int& Id) override;
    HResult getDeletedCount(int& Count) override;
    HResult getDeletedElement(int Index, int& Id) override;
    HResult buildMenu(const QString& Context, int Kind, QString& Xml) override;
    HResult executeAction(int ActionId) override;
    HResult canApplyAction(int Action, int LinkId, int SourceId, int DestId, int& Result) override;
    HResult getBackground(int elemId, int elemState, quint32& Color) override;
    HResult getForeground(int elemId, int elemState, quint32& Color) override;
    HResult getFooterBackground(int elemId, int elemState, quint32& Color) override;
    HResult footerClicked(int Id) override;
    HResult keyPressed(int Key, int Flag1, int Flag2, int Further, int& Handled) override;

    // The control's selection: its count (0 without a control) and the id
    // at an index (-1 without a control).
    int GetDrawingSelectedCount();
    int GetDrawingSelectedItem(int AIndex);
    // The action names of the last menu, by action id.
    const QHash<int, QString>& MenuDict() const { return FMenuDict; }

private:
    enum TColorEnum { vcBackground, vcForeground, vcFooter };
    quint32 colour(int Id, int State, TColorEnum Kind);
    QString displayText(int Id);

    IPtr<IVGModel> FModel;
    TIDEVGXMLMenu FMenu;
    QHash<int, QString> FMenuDict;
    int FSrcID = -1;
    int FDestID = 0;
    int FLinkId = -1;
};

// The refresh step: with both a control and a module, the module's drawing
// update bracket around the step (when given) and the control's Refresh;
// the bracket closes also when they fail.  Nothing without either.
GRAPHVIEWSERVICE_EXPORT void VGRefreshStep(const IPtr<ILBDrawing>& Drawing, const IPtr<IVGModule>& Module,
                                           const std::function<void()>& Step = {});
// The application's exception handler: the current exception in an error box.
GRAPHVIEWSERVICE_EXPORT void VGHandleException();

class TGraphDrawingView;
// The graph view when the commands module and the view exist.
TGraphDrawingView* graphView();
// The view's shortcut buttons, when the view exists.
void setViewShortcuts(const QList<IPtr<IVGShortcutItem>>& Shortcuts);

// The one service of the process (null outside the unit's life).
GRAPHVIEWSERVICE_EXPORT TIDEVisualizationService* VisualizationIDEService();
// The pending module handlers: made before any graph was active, attached
// to the next graph handler that registers or is activated.
GRAPHVIEWSERVICE_EXPORT QList<IPtr<IIDEModuleHandler>>& PendingModuleHandlers();

namespace VisualizationIDE {
GRAPHVIEWSERVICE_EXPORT void initialization();
GRAPHVIEWSERVICE_EXPORT void finalization();
} // namespace VisualizationIDE
