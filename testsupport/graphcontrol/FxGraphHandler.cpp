// A fixture package that registers a graph handler, as the packages that
// supply graphs do: one node per component the designer's root owns,
// named after the component, and the selection kept by component.
#include "hostdesign/VisualizationServicesAPI.h"
#include "loom/Component.h"

#include <QPointer>

namespace {

// Shows the components that a designer's root owns as a graph of nodes without links. Register
// gives the visualization service a handler; the handler's AddModule makes a module for a
// designer, and the module makes the model that answers the queries. The model stores no nodes: it
// reads the root's component list anew for each query, and an element id is the position in that
// list plus one. Ids therefore hold only while the list keeps its order. finalization withdraws
// the same handler object that Register created.
class TFxModule;

// Made anew by each TFxModel::Element call, so layers added to one element object are not seen in
// another for the same id.
class TFxElement : public TInterfacedObject, public IVGElement {
public:
    KX_INTERFACES(IVGElement)
    TFxElement(int Id, TComponent* Component) : FId(Id), FComponent(Component) {}
    QString Name() override { return FComponent ? FComponent->Name() : QString(); }
    QString Caption() override { return Name(); }
    QStringList Layers() override { return FLayers; }
    // Drops every entry of that name, since AddLayer does not check for duplicates.
    void RemoveLayer(const QString& N) override { FLayers.removeAll(N); }
    void AddLayer(const QString& N) override { FLayers << N; }
    int Id() override { return FId; }
    TComponent* Component() override { return FComponent; }
    bool IsLink() override { return false; }
    bool IsNode() override { return true; }
    bool IsSubNode() override { return false; }
    bool IsFixed() override { return false; }

private:
    int FId;
    // Becomes null when the component is destroyed; Name() then gives an empty string and
    // Component() null instead of a dangling pointer.
    QPointer<TComponent> FComponent;
    QStringList FLayers;
};

class TFxModel : public TInterfacedObject, public IVGModel {
public:
    KX_INTERFACES(IVGModel)
    TFxModel(TFxModule* Module, const IPtr<IDesigner>& Designer) : FModule(Module), FDesigner(Designer) {}
    // A plain pointer because the module already holds the model by IPtr; an IPtr back would close
    // a reference cycle. The module's destructor sets it to null.
    TFxModule* FModule; // the module that holds the model

    IPtr<IVGModule> Module() override;
    QList<IPtr<IVGShortcutItem>> Shortcuts() override { return {}; }
    int NodeCount() override { return int(components().size()); }
    // With three components, index 0 gives id 1, index 2 gives id 3, and index 3 or -1 gives -1.
    int Node(int Index) override { return Index >= 0 && Index < NodeCount() ? Index + 1 : -1; }
    int SubNodeParent(int) override { return -1; }
    int SubNodeCount(int) override { return 0; }
    int SubNode(int, int) override { return -1; }
    int LinkCount() override { return 0; }
    int Link(int) override { return -1; }
    int LinkSource(int) override { return -1; }
    int LinkTarget(int) override { return -1; }
    QString Property(int Id, const QString& Name) override
    {
        TComponent* c = component(Id);
        // Tested before the selection, so an id that no longer has a component gets no colour even
        // while FSelected still lists it.
        if (!c) return {};
        if (Name == QLatin1String("Name")) return c->Name();
        if (Name == QLatin1String("BackgroundColor"))
            return FSelected.contains(Id) ? QStringLiteral("3366CC") : QString();
        return {};
    }
    void SetProperty(int, const QString&, const QString&) override {}
    IPtr<IVGElement> Element(int Id) override
    {
        TComponent* c = component(Id);
        return c ? IPtr<IVGElement>(new TFxElement(Id, c)) : nullptr;
    }
    int CheckLink(int, int) override { return 1; }
    int CheckReroute(int, int, int) override { return 1; }
    void RerouteLink(int, int, int) override {}
    void CreateLink(int, int) override {}
    QList<int> ComponentElementIds(TComponent*) override { return {}; }
    QList<int> MemberElementIds(TComponent*, const QString&) override { return {}; }
    void FooterClicked(int) override {}
    void DirectAction(int, int) override {}
    QList<IPtr<IVGMenuItem>> MenuItems(QPoint, const QString&, const QList<int>&) override { return {}; }
    bool NeedsRefresh() override { return true; }
    // Replaces the whole selection, as SelectElements does; the ids are stored without a check
    // against the component list.
    void SetSelection(const QList<int>& Ids) override { FSelected = Ids; }
    void SelectElements(const QList<int>& Ids) override { FSelected = Ids; }
    void SetHotElement(int) override {}
    void StartLink(int, int) override {}
    void TrackLinkAction(int, int, int) override {}
    bool IsSelected(int Id) override { return FSelected.contains(Id); }
    void RecolorElement(int) override {}
    QList<int> ElementIds() override
    {
        QList<int> r;
        for (int i = 1; i <= NodeCount(); ++i) r << i;
        return r;
    }
    QList<int> SelectedElementIds() override { return FSelected; }
    void AddLayerName(const QString& N) override { FLayerNames << N; }
    void DeleteLayerName(const QString& N) override { FLayerNames.removeAll(N); }
    QStringList LayerNames() override { return FLayerNames; }
    void SetActiveLayers(const QStringList&) override {}
    QStringList StoredActiveLayers() override { return {}; }
    void ChooseEditLayer(const QString&) override {}
    QString EditLayer() override { return {}; }
    QList<int> ElementIdsOf(TComponent*) override { return {}; }
    int ElementIdOf(TComponent* Component) override
    {
        // The first component gives 1, a component outside the root's list -1, so the result can
        // be passed to Element() or Property() without a further shift.
        const qsizetype i = components().indexOf(Component);
        return i < 0 ? -1 : int(i) + 1;
    }
    QList<QPair<TPersistent*, int>> ElementsForPersistents(const QList<TPersistent*>& Persistents) override
    {
        QList<QPair<TPersistent*, int>> r;
        for (TPersistent* p : Persistents)
            if (auto* c = dynamic_cast<TComponent*>(p); c && components().contains(c)) r.append({p, ElementIdOf(c)});
        return r;
    }

private:
    // The single source of nodes and ids. As it is read per call, an added or removed component
    // shows at once, but ids can shift: after the first of three components goes, the former id 3
    // is id 2.
    QList<TComponent*> components() const
    {
        QList<TComponent*> r;
        TComponent* root = FDesigner ? FDesigner->GetRoot() : nullptr;
        // The root is tested in the loop condition, so without a designer or a root the list is
        // empty and NodeCount() is 0.
        for (int i = 0; root && i < root->ComponentCount(); ++i) r << root->Components(i);
        return r;
    }
    // value() covers both ends of the range: with three components, id 0 asks for index -1 and id
    // 4 for index 3, and both give null.
    TComponent* component(int Id) const { return components().value(Id - 1, nullptr); }

    IPtr<IDesigner> FDesigner;
    QList<int> FSelected;
    QStringList FLayerNames;
};

// Owns the model of one designer. The notifications about components are empty because the model
// keeps no copy that would have to follow them.
class TFxModule : public TInterfacedObject, public IVGModule {
public:
    KX_INTERFACES(IVGModule)
    explicit TFxModule(const IPtr<IDesigner>& Designer) : FDesigner(Designer), FModel(new TFxModel(this, Designer)) {}
    // Model() hands out references, so the model can outlive the module; without this line its
    // pointer would then lead to a destroyed object.
    ~TFxModule() override { FModel->FModule = nullptr; }
    IPtr<IDesigner> Designer() override { return FDesigner; }
    IPtr<IVGModel> Model() override { return IPtr<IVGModel>(FModel.get()); }
    bool NeedsRefresh() override { return true; }
    void BeginDrawingUpdate() override {}
    void EndDrawingUpdate() override {}
    int AddedCount() override { return 0; }
    int AddedElement(int) override { return -1; }
    int DeletedCount() override { return 0; }
    int DeletedElement(int) override { return -1; }
    int ChangedCount() override { return 0; }
    int ChangedElement(int) override { return -1; }
    // exchange() returns the old flag: the first call gives true, a second one before
    // EndSelectionSync gives false. The flag has no nesting count, so only the caller that got
    // true may end the sync.
    bool BeginSelectionSync() override { return !std::exchange(FSync, true); }
    void EndSelectionSync() override { FSync = false; }
    bool BeginModification() override { return false; }
    void EndModification() override {}
    bool IsActive() override { return true; }
    void AfterSave() override {}
    void BeforeRename(const QString&, const QString&) override {}
    void BeforeSave() override {}
    void ModuleRenamed(const QString&) override {}
    void FormActivated() override {}
    void Release() override {}
    bool HoldsComponent(const IPtr<IVGModel>&, TComponent*) override { return true; }
    void ComponentRenamed(TComponent*, const QString&) override {}
    void ComponentChanged(TComponent*) override {}
    void ComponentAdded(TComponent*) override {}
    void ComponentRemoved(TComponent*) override {}
    void OtherComponentChanged(TComponent*) override {}
    void OtherComponentRenamed(TComponent*, const QString&) override {}
    void OtherComponentAdded(TComponent*) override {}
    void OtherComponentRemoved(TComponent*) override {}
    IPtr<IVGModel> TrackingModel() override { return Model(); }

private:
    IPtr<IDesigner> FDesigner;
    IPtr<TFxModel> FModel;
    bool FSync = false;
};

// Defined down here because the conversion to IVGModule needs the complete TFxModule, which is
// only declared ahead of the model.
IPtr<IVGModule> TFxModel::Module() { return IPtr<IVGModule>(FModule); }

class TFxHandler : public TInterfacedObject, public IVGHandler {
public:
    KX_INTERFACES(IVGHandler)
    QString GetGraphIdentifier() override { return QStringLiteral("Fixture.ComponentGraph"); }
    QString GetGraphFileExtension() override { return QStringLiteral(".fxgraph"); }
    IPtr<IVGModule> AddModule(const IPtr<IDesigner>& Designer, const IPtr<IInterface>&) override
    {
        IPtr<IVGModule> m(new TFxModule(Designer));
        FModules << m;
        // Only the first module becomes current by itself; later ones need SetCurrentModule.
        if (!FCurrent) FCurrent = m;
        return m;
    }
    IPtr<IVGModule> GetModule(const IPtr<IDesigner>& Designer) override
    {
        // AddModule does not look for an existing module, so with two for one designer the older
        // is found here, while RemoveModule takes both out of the list.
        for (const auto& m : FModules)
            if (m->Designer() == Designer) return m;
        return nullptr;
    }
    void RemoveModule(const IPtr<IDesigner>& Designer) override
    {
        FModules.removeIf([&](const IPtr<IVGModule>& m) { return m->Designer() == Designer; });
    }
    QList<IPtr<IVGModule>> GetModules() override { return FModules; }
    IPtr<IVGModule> GetCurrentModule() override { return FCurrent; }
    void SetCurrentModule(const IPtr<IVGModule>& Module) override { FCurrent = Module; }

private:
    QList<IPtr<IVGModule>> FModules;
    IPtr<IVGModule> FCurrent;
};

// Kept so that finalization can name the very object that was registered.
IPtr<IVGHandler> gHandler;

} // namespace

namespace FxGraphReg {

void Register()
{
    const auto service = VisualizationService();
    // Without the service no handler is made and gHandler stays null, which finalization tests.
    if (!service) return;
    gHandler = IPtr<IVGHandler>(new TFxHandler);
    service->RegisterGraphHandler(gHandler);
}

void finalization()
{
    // The service is looked up again, as it may be gone by now; the handler is let go in either
    // case.
    if (const auto service = VisualizationService(); service && gHandler) service->UnregisterGraphHandler(gHandler);
    gHandler = nullptr;
}

} // namespace FxGraphReg
