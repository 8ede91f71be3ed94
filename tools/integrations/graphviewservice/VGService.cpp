// The visualization service (see VisualizationIDE.h).
#include "graphviewservice/VisualizationIDE.h"

#include "graphviewservice/VGProperties.h"
#include "graphviewservice/VisualizationForm.h"
#include "graphviewservice/VisualizationModule.h"
#include "graphviewservice/VisualizationTracking.h"

#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

class TGraphDrawingView;
TGraphDrawingView* graphView();

namespace {

// Does not own the service; gServiceHold does. It is null before initialization and again during
// finalization, so users test it.
TIDEVisualizationService* gService = nullptr; // the typed reference
IPtr<IVisualizationService> gServiceHold;     // the unit's reference
kx::ExtensionHandle gServiceExtension;

// The drawing object of one request (IVGDrawing).
class TIDEVGDrawing : public TInterfacedObject, public IVGDrawing {
public:
    // Control and showing state are fixed when the object is made, so one that is kept does not
    // notice a later change of either. RecolorModel and UpdateDrawing ask the service anew
    // instead.
    TIDEVGDrawing(IPtr<ILBDrawing> Drawing, bool IsShowing) : FDrawing(std::move(Drawing)), FIsShowing(IsShowing) {}

    // ILBDrawing answers the control itself.
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        if (iid == ILBDrawing::IID || iid == IDispatch::IID) {
            if (!FDrawing) {
                *obj = nullptr;
                return E_NOINTERFACE;
            }
            return FDrawing->QueryInterface(iid, obj);
        }
        return ::kx::detail::queryChains<TIDEVGDrawing, IVGDrawing>(this, iid, obj);
    }
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }

    void LayoutNodes() override
    {
        if (live()) LBCheck(FDrawing->Rearrange(), "Rearrange");
    }
    // The step uses model without a test, which holds because a missing model means a missing
    // module, and VGRefreshStep then returns before running the step.
    void RecolorModel(const QList<int>& Elements) override
    {
        if (!gService) return;
        const IPtr<IVGModel> model = gService->ActiveModel();
        const IPtr<ILBDrawing> control = gService->Drawing();
        VGRefreshStep(control, model ? model->Module() : nullptr, [&] {
            for (int id : Elements) {
                model->RecolorElement(id);
                // The id -1 is still passed to the model and then ends the list: 4, -1, 9
                // recolours 4 and -1 but not 9.
                if (id == -1) break;
            }
        });
    }
    void UpdateDrawing() override
    {
        if (!gService) return;
        const IPtr<IVGModel> model = gService->ActiveModel();
        VGRefreshStep(gService->Drawing(), model ? model->Module() : nullptr);
    }
    // The layer and designer calls go to the view, not the control, so they do not depend on
    // live(). Without a view they do nothing or answer empty.
    QStringList GetActiveLayers() override
    {
        TGraphDrawingView* view = graphView();
        return view ? view->GetActiveLayers() : QStringList();
    }
    void SetEditLayer(const QString& LayerName) override
    {
        if (TGraphDrawingView* view = graphView()) view->SetEditLayer(LayerName);
    }
    QString GetEditLayer() override
    {
        TGraphDrawingView* view = graphView();
        return view ? view->GetEditLayer() : QString();
    }
    QString AddNewLayer() override
    {
        TGraphDrawingView* view = graphView();
        return view ? view->GetNewLayer() : QString();
    }
    void ActivateLayer(const QString& LayerName) override
    {
        if (TGraphDrawingView* view = graphView()) view->ActivateLayer(LayerName);
    }
    void DeactivateLayer(const QString& LayerName) override
    {
        if (TGraphDrawingView* view = graphView()) view->DeactivateLayer(LayerName);
    }
    void RefreshLayers() override
    {
        if (TGraphDrawingView* view = graphView()) view->UpdateLayers();
    }
    QString GetActiveDesigner() override
    {
        TGraphDrawingView* view = graphView();
        return view ? view->GetActiveDesigner() : QString();
    }
    void SetActiveDesigner(const QString& Name) override
    {
        if (TGraphDrawingView* view = graphView()) view->SetActiveDesigner(Name);
    }
    void HideElement(int ElementId) override
    {
        if (live()) LBCheck(FDrawing->HideElement(ElementId), "HideElement");
    }
    void ShowElement(int ElementId) override
    {
        if (live()) LBCheck(FDrawing->ShowElement(ElementId), "ShowElement");
    }
    void ScrollToElement(int ElementId) override
    {
        if (live()) LBCheck(FDrawing->ScrollToElement(ElementId, -1), "ScrollToElement");
    }
    int AddImage(const QImage& Bitmap) override
    {
        TModelCommandsModule* commands = GraphCommands();
        return commands ? commands->AddImage(Bitmap) : -1;
    }
    void InitNewLink(int SrcId) override
    {
        int ignored = 0;
        if (live()) LBCheck(FDrawing->InitNewLink(SrcId, ignored), "InitNewLink");
    }

private:
    // Calls on the control are silently skipped unless a model had been loaded when this object
    // was made.
    bool live() const { return FIsShowing && FDrawing; }

    IPtr<ILBDrawing> FDrawing;
    bool FIsShowing;
};

} // namespace

// Asked for at each use and not kept, because the commands module and its view can be absent; null
// is an ordinary answer.
TGraphDrawingView* graphView()
{
    TModelCommandsModule* commands = GraphCommands();
    return commands ? commands->GraphDrawing() : nullptr;
}

void setViewShortcuts(const QList<IPtr<IVGShortcutItem>>& Shortcuts)
{
    if (TGraphDrawingView* view = graphView()) view->SetShortcuts(Shortcuts);
}

// Runs Step and then the control's refresh inside one drawing update of the module. Without a
// drawing or a module nothing happens, and Step is not run either. An error from Step skips the
// refresh, and EndDrawingUpdate still balances the begin before the error goes on.
void VGRefreshStep(const IPtr<ILBDrawing>& Drawing, const IPtr<IVGModule>& Module, const std::function<void()>& Step)
{
    if (!Drawing || !Module) return;
    Module->BeginDrawingUpdate();
    try {
        if (Step) Step();
        LBCheck(Drawing->Refresh(), "Refresh");
    } catch (...) {
        Module->EndDrawingUpdate();
        throw;
    }
    Module->EndDrawingUpdate();
}

// To be called from a catch block only: the bare throw brings the current exception back to sort
// it by type, and without one it would end the program.
void VGHandleException()
{
    QString message;
    try {
        throw;
    } catch (const Exception& e) {
        message = e.Message();
    } catch (...) {
        message = currentExceptionText();
    }
    MessageDlg(message, mtError, mbOK);
}

TIDEVisualizationService* VisualizationIDEService() { return gService; }

// Module handlers waiting for a graph; attachPending hands them the active one and empties the
// list.
QList<IPtr<IIDEModuleHandler>>& PendingModuleHandlers()
{
    // Emptied at finalization; the list itself goes with the package.
    static QList<IPtr<IIDEModuleHandler>> pending;
    return pending;
}

TIDEVisualizationService::TIDEVisualizationService() = default;
TIDEVisualizationService::~TIDEVisualizationService() = default;

// Takes any interface and raises when it is not an ILBDrawing. A new control replaces the one
// before, but no model is set on it here; that is left to ActivateModule.
void TIDEVisualizationService::RegisterDrawingControl(const IPtr<IInterface>& Drawing)
{
    const IPtr<ILBDrawing> control = Supports<ILBDrawing>(Drawing);
    if (!control) throw Exception(QStringLiteral("Interface must support ILBDrawing"));
    FDrawing = control;
    updateCaption(FActiveGraphId);
}

void TIDEVisualizationService::UnregisterDrawingControl(const IPtr<IInterface>& Drawing)
{
    const IPtr<ILBDrawing> control = Supports<ILBDrawing>(Drawing);
    if (!control) throw Exception(QStringLiteral("Interface must support ILBDrawing"));
    // Unregistering a control that has been replaced already must not drop its successor, hence
    // the comparison.
    if (FDrawing == control) FDrawing = nullptr;
}

// Makes a new object per call from the present control and load state, so callers should ask again
// rather than keep it.
IPtr<IVGDrawing> TIDEVisualizationService::GetDrawingControl()
{
    return IPtr<IVGDrawing>(new TIDEVGDrawing(FDrawing, FModelLoaded));
}

// After the focus has moved, the designer's selection is passed to VGSelectionSync. Each missing
// piece, from commands module to designer, ends the call quietly.
void TIDEVisualizationService::FocusDrawing()
{
    TModelCommandsModule* commands = GraphCommands();
    if (!commands) return;
    commands->FocusDrawing();
    const IPtr<IVGHandler> graph = ActiveGraph();
    if (!graph) return;
    const IPtr<IVGModule> module = graph->GetCurrentModule();
    const IPtr<IDesigner> designer = module ? module->Designer() : nullptr;
    if (!designer) return;
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    designer->GetSelections(selection);
    VGSelectionSync(designer, selection, {});
}

// Ids must be unique, and a duplicate raises before the list changes. The first graph registered
// while none is active becomes the active one.
void TIDEVisualizationService::RegisterGraphHandler(const IPtr<IVGHandler>& GraphHandler)
{
    IPtr<IVGHandler> wrapper(new TIDEVGHandler(GraphHandler));
    const QString id = GraphHandler->GetGraphIdentifier();
    // GetGraph answers null for an empty id, so a second handler with an empty id has to be found
    // by a search of its own.
    if (GetGraph(id) || (id.isEmpty() && std::any_of(FHandlers.cbegin(), FHandlers.cend(), [](const auto& h) {
                             return h.first.isEmpty();
                         })))
        throw EListError(QStringLiteral("Duplicates not allowed"));
    FHandlers.append({id, wrapper});
    if (FActiveGraphId.isEmpty()) {
        FActiveGraphId = id;
        updateCaption(id);
    }
    attachPending();
}

// Does nothing until there is an active graph, so waiting handlers stay in the list.
void TIDEVisualizationService::attachPending()
{
    QList<IPtr<IIDEModuleHandler>>& pending = PendingModuleHandlers();
    const IPtr<IVGHandler> active = ActiveGraph();
    if (!active || pending.isEmpty()) return;
    // The list is copied and emptied before the calls, so a handler added during
    // AttachGraphHandler neither disturbs the loop nor gets lost.
    const QList<IPtr<IIDEModuleHandler>> now = pending;
    pending.clear();
    for (const IPtr<IIDEModuleHandler>& h : now) h->AttachGraphHandler(active);
}

void TIDEVisualizationService::UnregisterGraphHandler(const IPtr<IVGHandler>& GraphHandler)
{
    const QString id = GraphHandler->GetGraphIdentifier();
    // The list holds wrappers, not the handlers passed in, so the entry is found by id.
    for (qsizetype i = 0; i < FHandlers.size(); ++i)
        if (FHandlers[i].first == id) {
            FHandlers.removeAt(i);
            break;
        }
    if (id == FActiveGraphId) ClearActiveGraph();
}

// An empty id finds nothing even if a handler is registered under one; this is how a cleared
// FActiveGraphId comes to mean no active graph.
IPtr<IVGHandler> TIDEVisualizationService::GetGraph(const QString& Id) const
{
    if (Id.isEmpty()) return nullptr;
    for (const auto& h : FHandlers)
        if (h.first == Id) return h.second;
    return nullptr;
}

IPtr<IVGHandler> TIDEVisualizationService::ActiveGraph() { return GetGraph(FActiveGraphId); }

// An unknown id raises before anything changes. The active graph is activated again as long as no
// model has been loaded, and without a control just the id, the caption and the waiting handlers
// are dealt with.
void TIDEVisualizationService::ActivateGraph(const QString& GraphHandlerId)
{
    if (!GetGraph(GraphHandlerId)) throw Exception(QStringLiteral("Graph with id %1 not found").arg(GraphHandlerId));
    if (GraphHandlerId == FActiveGraphId && FModelLoaded) return;
    FActiveGraphId = GraphHandlerId;
    updateCaption(GraphHandlerId);
    attachPending();
    if (FDrawing) ActivateModule(ActiveGraph()->GetCurrentModule());
}

// FModelLoaded and the control stay as they are; ActiveModel answers null all the same, since no
// graph is active.
void TIDEVisualizationService::ClearActiveGraph()
{
    FActiveGraphId.clear();
    updateCaption(QString());
    FActiveModel = nullptr;
}

QStringList TIDEVisualizationService::GetGraphIds()
{
    QStringList ids;
    for (const auto& h : FHandlers) ids << h.first;
    return ids;
}

// Puts a module's model on the control through a new TIDEVGModel. A null Module means the current
// module of the active graph. While FActive is false, or when no module is found, the control gets
// an adapter with no model.
void TIDEVisualizationService::ActivateModule(const IPtr<IVGModule>& Module)
{
    const IPtr<IVGHandler> graph = ActiveGraph();
    if (FActive && Module) {
        const IPtr<IVGModel> shown = ActiveModel();
        // Skipped only if the module is on show, is still the graph's current one and still has
        // the same model; a module that has changed its model is loaded again.
        if (shown && Module == shown->Module() && graph && Module == graph->GetCurrentModule()
            && Module->Model() == shown)
            return;
    }
    IPtr<IVGModule> target;
    if (FActive) target = Module ? Module : (graph ? graph->GetCurrentModule() : nullptr);
    if (target) {
        const IPtr<IVGModel> model = target->Model();
        // Stored before the control is tested, so the adapter exists even when no control is
        // registered yet.
        FActiveModel = IPtr<ILBModel>(new TIDEVGModel(model));
        if (!FDrawing) return;
        // Done after success and after failure alike, so that the view's layers are brought up to
        // date even when the control or the refresh raises.
        auto settle = [this] {
            FModelLoaded = true;
            if (TGraphDrawingView* view = graphView()) view->UpdateLayers();
        };
        try {
            LBCheck(FDrawing->SetModel(FActiveModel), "SetModel");
            setViewShortcuts(model ? model->Shortcuts() : QList<IPtr<IVGShortcutItem>>());
            // Set ahead of the refresh because ActiveModel answers null until then, and code
            // reached from the refresh could not find the new model.
            FModelLoaded = true;
            if (target->NeedsRefresh()) VGRefreshStep(FDrawing, target);
        } catch (...) {
            settle();
            throw;
        }
        settle();
        return;
    }
    setViewShortcuts({});
    // An adapter around null instead of no adapter: the control still has a model to ask and gets
    // counts of 0 and ids of -1.
    FActiveModel = IPtr<ILBModel>(new TIDEVGModel(nullptr));
    if (FDrawing) LBCheck(FDrawing->SetModel(FActiveModel), "SetModel");
}

// Supports goes through the adapter's QueryInterface, so this is the graph's own model. It is null
// when the adapter has no model inside.
IPtr<IVGModel> TIDEVisualizationService::ActiveModel()
{
    if (!FModelLoaded || !ActiveGraph() || !FActiveModel) return nullptr;
    return Supports<IVGModel>(FActiveModel);
}

// The leading :: selects the free function; without it the method would call itself.
QString TIDEVisualizationService::VGDirToLBDir(int LinkDir) { return ::VGDirToLBDir(LinkDir); }

QString TIDEVisualizationService::VGElementKindToLBPropertyValue(int ElementKind)
{
    return ::VGElementKindToLBPropertyValue(ElementKind);
}

void TIDEVisualizationService::updateCaption(const QString& Text)
{
    if (TModelCommandsModule* commands = GraphCommands()) commands->SetActiveGraph(Text);
}

void TIDEVisualizationService::ReleaseControl()
{
    // The control the view took may be unregistered already; it lives on
    // in the IDE services object either way.
    IPtr<ILBDrawing> control = FDrawing ? FDrawing : Supports<ILBDrawing>(KestrixIDEServices());
    // The control is told while FActiveModel still holds the adapter, so the adapter is alive
    // until the control has let go.
    if (control) control->SetModel(nullptr);
    FActiveModel = nullptr;
    FDrawing = nullptr;
}

namespace VisualizationIDE {

// The service is created, held and registered as an extension before tracking starts.
void initialization()
{
    gService = new TIDEVisualizationService;
    gServiceHold = IPtr<IVisualizationService>(gService);
    gServiceExtension = kx::addExtension(IPtr<IInterface>(static_cast<IVisualizationService*>(gService)));
    VGTrackingStart();
}

void finalization()
{
    PendingModuleHandlers().clear();
    // The control (another library's code) lets go of our adapter first.
    if (gService) gService->ReleaseControl();
    // The extension is withdrawn and gService cleared while gServiceHold still keeps the object
    // alive, so later lookups get null and not a service being destroyed. The unit's own reference
    // goes last, after tracking has stopped.
    gServiceExtension.reset();
    gService = nullptr;
    VGTrackingStop();
    gServiceHold = nullptr;
}

} // namespace VisualizationIDE
