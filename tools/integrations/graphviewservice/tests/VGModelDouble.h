// A scripted graph model for the tests and the fuzz harness: elements
// (nodes, sub-nodes, links) with layers, components and members, the
// selection, menu items, properties, check answers and shortcuts; every
// model call is counted by name and any of them can be made to raise.  A
// graph module (TModule) holds a model and counts its brackets; a graph
// handler (THandler) holds modules per designer.
#pragma once

#include "hostdesign/VisualizationServicesAPI.h"
#include "loom/Component.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include "rtl/Exceptions.h"

namespace vgtest {

// The defaults describe an unconnected node: no component, and -1 for the parent and for each link
// end. TModel also answers -1 for an id it does not hold, so callers meet the same value in both
// cases.
struct TElementData {
    // An element of kind Other answers false to IsNode, IsSubNode and IsLink. It is left out of
    // the model's node, sub-node and link lists but still appears in ElementIds.
    enum Kind { Node, SubNode, Link, Other } kind = Node;
    QString name, caption;
    QStringList layers;
    TComponent* component = nullptr; // a tag: the doubles never touch it
    QString member;                  // sub-nodes
    int parent = -1;                 // sub-nodes
    int ends[4] = {-1, -1, -1, -1};  // links: source node, source, target node, target
    int direction = 2;
    bool fixed = false;
};

// One C++ class carries all three interfaces, so D.kind and not the type decides what a caller can
// get from it. The model reads D directly on each call, so a test may change D after adding the
// element and later answers follow the change.
class TElement : public TInterfacedObject, public IVGElement, public IVGLink, public IVGSubNode {
public:
    TElement(int Id, TElementData Data) : FId(Id), D(std::move(Data)) {}
    // Answers IVGLink only for links and IVGSubNode only for sub-nodes.
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        // This test must come before queryChains. The class implements IVGLink and IVGSubNode
        // whatever its kind is, so the chain alone would hand both out even for a plain node. The
        // out pointer is cleared first so that a refused caller is not left with an old value.
        if ((iid == IVGLink::IID && D.kind != TElementData::Link)
            || (iid == IVGSubNode::IID && D.kind != TElementData::SubNode)) {
            *obj = nullptr;
            return E_NOINTERFACE;
        }
        return ::kx::detail::queryChains<TElement, IVGElement, IVGLink, IVGSubNode>(this, iid, obj);
    }
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }

    QString Name() override { return D.name; }
    QString Caption() override { return D.caption; }
    QStringList Layers() override { return D.layers; }
    // Drops every occurrence of the name, while AddLayer appends without looking for a duplicate.
    // Adding "L1" twice lists it twice, and a single removal then clears both.
    void RemoveLayer(const QString& N) override { D.layers.removeAll(N); }
    void AddLayer(const QString& N) override { D.layers.append(N); }
    int Id() override { return FId; }
    TComponent* Component() override { return D.component; }
    bool IsLink() override { return D.kind == TElementData::Link; }
    bool IsNode() override { return D.kind == TElementData::Node; }
    bool IsSubNode() override { return D.kind == TElementData::SubNode; }
    bool IsFixed() override { return D.fixed; }
    int SourceNodeId() override { return D.ends[0]; }
    int SourceId() override { return D.ends[1]; }
    int TargetNodeId() override { return D.ends[2]; }
    int TargetId() override { return D.ends[3]; }
    int Direction() override { return D.direction; }
    QString MemberName() override { return D.member; }

    int FId;
    TElementData D;
};

// Execute only raises the public counter and does not look at Enabled, so a test that expects a
// disabled item to stay unused has to check that Executed is still 0.
class TMenuItem : public TInterfacedObject, public IVGMenuItem {
public:
    KX_INTERFACES(IVGMenuItem)
    TMenuItem(QString Category, QString Caption, QString Shortcut, bool Enabled)
        : FCategory(std::move(Category)), FCaption(std::move(Caption)), FShortcut(std::move(Shortcut)),
          FEnabled(Enabled)
    {}
    QString Category() override { return FCategory; }
    QString Caption() override { return FCaption; }
    QString Shortcut() override { return FShortcut; }
    bool Enabled() override { return FEnabled; }
    void Execute() override { ++Executed; }
    int Executed = 0;

private:
    QString FCategory, FCaption, FShortcut;
    bool FEnabled;
};

class TShortcut : public TInterfacedObject, public IVGShortcutItem {
public:
    KX_INTERFACES(IVGShortcutItem)
    TShortcut(QString Caption, int Image = -1) : FCaption(std::move(Caption)), FImage(Image) {}
    int ImageIndex() override { return FImage; }
    QString Caption() override { return FCaption; }
    void Execute() override { ++Executed; }
    int Executed = 0;

private:
    QString FCaption;
    int FImage;
};

// Answers come from the public fields, which a test fills beforehand. Calls that would act on a
// real graph are mostly just recorded: SetSelection leaves Selected alone, SetProperty leaves
// Props alone and SetActiveLayers leaves StoredActive alone. The layer name list and the edit
// layer are different, since their calls do change the fields.
class TModel : public TInterfacedObject, public IVGModel {
public:
    KX_INTERFACES(IVGModel)
    QMap<int, IPtr<TElement>> Elements;
    QSet<int> Selected;
    QList<IPtr<IVGMenuItem>> Items;
    QHash<QString, int> Calls;
    QHash<QPair<int, QString>, QString> Props; // (id, name) -> value
    // Keyed by call name, with the arguments flattened to text: CheckReroute(7, 1, 2) adds "7,1,2"
    // under "CheckReroute", and SetProperty(3, "Name", "X") adds "3:Name=X" under "SetProperty".
    QHash<QString, QStringList> Args;          // what some calls were given, in order
    QSet<QString> Raising;                     // calls that raise
    int CheckLinkAnswer = 0, CheckRerouteAnswer = 0;
    bool Refresh = false;
    QList<IPtr<IVGShortcutItem>> ShortcutItems;
    QStringList LayerNameList, StoredActive;
    QString EditLayerName;
    // A plain pointer on purpose of ownership: the module holds the model through a counted
    // reference, and a counted one back would keep both alive for good. TModule sets it in its
    // constructor and clears it in its destructor.
    IVGModule* ModuleBack = nullptr; // the module that holds the model
    QList<QPair<TPersistent*, int>> PersistentElements;

    // The map owns the element, and the returned pointer is good for as long as the element stays
    // in Elements. Adding an id that is already there replaces the earlier element.
    TElement* add(int Id, TElementData Data)
    {
        auto e = IPtr<TElement>(new TElement(Id, std::move(Data)));
        Elements.insert(Id, e);
        return e.get();
    }

    // The comma operator runs count first, so a call listed in Raising throws before its answer is
    // built. The other one-line answers below use the same form.
    IPtr<IVGModule> Module() override { return count("Module"), IPtr<IVGModule>(ModuleBack); }
    QList<IPtr<IVGShortcutItem>> Shortcuts() override { return count("Shortcuts"), ShortcutItems; }
    // The list is rebuilt from Elements on each call, and QMap iterates by ascending key, so an
    // index follows the ids and not the order of adding. With nodes 12 and 10 and sub-node 11,
    // NodeCount is 2, Node(0) is 10, Node(1) is 12 and Node(2) is -1.
    int NodeCount() override { return count("NodeCount"), int(ids(TElementData::Node).size()); }
    int Node(int Index) override { return count("Node"), ids(TElementData::Node).value(Index, -1); }
    int SubNodeParent(int Id) override
    {
        count("SubNodeParent");
        // An unknown id yields a null pointer here, which the next line turns into -1.
        const auto e = Elements.value(Id);
        return e ? e->D.parent : -1;
    }
    int SubNodeCount(int Node) override { return count("SubNodeCount"), int(subNodes(Node).size()); }
    int SubNode(int Node, int Index) override { return count("SubNode"), subNodes(Node).value(Index, -1); }
    int LinkCount() override { return count("LinkCount"), int(ids(TElementData::Link).size()); }
    int Link(int Index) override { return count("Link"), ids(TElementData::Link).value(Index, -1); }
    int LinkSource(int Link) override
    {
        count("LinkSource");
        const auto e = Elements.value(Link);
        // Entry 1 is the source itself and entry 0 the node it sits in; LinkTarget likewise takes
        // entry 3 and not 2. The kind is not checked, so a node with untouched ends answers -1.
        return e ? e->D.ends[1] : -1;
    }
    int LinkTarget(int Link) override
    {
        count("LinkTarget");
        const auto e = Elements.value(Link);
        return e ? e->D.ends[3] : -1;
    }
    QString Property(int Id, const QString& Name) override
    {
        count("Property", QString::number(Id) + ":" + Name);
        return Props.value({Id, Name});
    }
    void SetProperty(int Id, const QString& Name, const QString& Value) override
    {
        count("SetProperty", QString::number(Id) + ":" + Name + "=" + Value);
    }
    IPtr<IVGElement> Element(int Id) override
    {
        count("Element");
        const auto e = Elements.value(Id);
        // An unknown id gives a null interface. The cast names the IVGElement base explicitly
        // because TElement has several interface bases.
        return e ? IPtr<IVGElement>(static_cast<IVGElement*>(e.get())) : nullptr;
    }
    int CheckLink(int S, int D) override { return count("CheckLink", ids({S, D})), CheckLinkAnswer; }
    int CheckReroute(int L, int S, int D) override { return count("CheckReroute", ids({L, S, D})), CheckRerouteAnswer; }
    void RerouteLink(int L, int S, int D) override { count("RerouteLink", ids({L, S, D})); }
    void CreateLink(int S, int D) override { count("CreateLink", ids({S, D})); }
    QList<int> ComponentElementIds(TComponent* Component) override
    {
        count("ComponentElementIds");
        QList<int> r;
        // The test for a null Component matters because elements without a component store null
        // too; without it, asking for null would return all of those.
        for (auto it = Elements.cbegin(); it != Elements.cend(); ++it)
            if (Component && it.value()->D.component == Component) r.append(it.key());
        return r;
    }
    QList<int> MemberElementIds(TComponent* Component, const QString& Member) override
    {
        count("MemberElementIds");
        QList<int> r;
        for (auto it = Elements.cbegin(); it != Elements.cend(); ++it)
            if (Component && it.value()->D.component == Component && it.value()->D.member == Member) r.append(it.key());
        return r;
    }
    void FooterClicked(int Id) override { count("FooterClicked", QString::number(Id)); }
    void DirectAction(int S, int D) override { count("DirectAction", ids({S, D})); }
    QList<IPtr<IVGMenuItem>> MenuItems(QPoint, const QString& Context, const QList<int>& Ids) override
    {
        // The point is ignored, and the same Items are returned for any context. The record joins
        // context and ids, so context "Node" with ids 1 and 2 is kept as "Node:1,2".
        return count("MenuItems", Context + ":" + ids(Ids)), Items;
    }
    bool NeedsRefresh() override { return count("NeedsRefresh"), Refresh; }
    void SetSelection(const QList<int>& Ids) override { count("SetSelection", ids(Ids)); }
    void SelectElements(const QList<int>& Ids) override { count("SelectElements", ids(Ids)); }
    void SetHotElement(int Id) override { count("SetHotElement", QString::number(Id)); }
    void StartLink(int S, int R) override { count("StartLink", ids({S, R})); }
    void TrackLinkAction(int L, int S, int D) override { count("TrackLinkAction", ids({L, S, D})); }
    bool IsSelected(int Id) override { return count("IsSelected"), Selected.contains(Id); }
    void RecolorElement(int Id) override { count("RecolorElement", QString::number(Id)); }
    QList<int> ElementIds() override { return count("ElementIds"), Elements.keys(); }
    // The values come out of a QSet, whose order is unspecified, so a test with several selected
    // ids should not rely on their sequence.
    QList<int> SelectedElementIds() override { return count("SelectedElementIds"), Selected.values(); }
    void AddLayerName(const QString& N) override
    {
        // Counting comes before the change, so when this call is made to raise, the list stays as
        // it was. DeleteLayerName and ChooseEditLayer keep the same order.
        count("AddLayerName", N);
        LayerNameList << N;
    }
    void DeleteLayerName(const QString& N) override
    {
        count("DeleteLayerName", N);
        LayerNameList.removeAll(N);
    }
    QStringList LayerNames() override { return count("LayerNames"), LayerNameList; }
    void SetActiveLayers(const QStringList& Names) override { count("SetActiveLayers", Names.join(",")); }
    QStringList StoredActiveLayers() override { return count("StoredActiveLayers"), StoredActive; }
    void ChooseEditLayer(const QString& N) override
    {
        count("ChooseEditLayer", N);
        EditLayerName = N;
    }
    QString EditLayer() override { return count("EditLayer"), EditLayerName; }
    // The elements of a component: the node (ElementIdOf) and the related
    // elements (ElementIdsOf) are those whose component it is.
    QList<int> ElementIdsOf(TComponent* C) override
    {
        count("ElementIdsOf");
        QList<int> r;
        // Node elements are left out here and are the only ones ElementIdOf looks at. With node 10
        // and sub-nodes 11 and 12 on one component, this gives 11 and 12 while ElementIdOf gives
        // 10. If several nodes share the component, ElementIdOf answers the lowest id.
        for (auto it = Elements.cbegin(); it != Elements.cend(); ++it)
            if (C && it.value()->D.component == C && it.value()->D.kind != TElementData::Node) r.append(it.key());
        return r;
    }
    int ElementIdOf(TComponent* C) override
    {
        count("ElementIdOf");
        for (auto it = Elements.cbegin(); it != Elements.cend(); ++it)
            if (C && it.value()->D.component == C && it.value()->D.kind == TElementData::Node) return it.key();
        return -1;
    }
    QList<QPair<TPersistent*, int>> ElementsForPersistents(const QList<TPersistent*>& Persistents) override
    {
        count("ElementsForPersistents");
        QList<QPair<TPersistent*, int>> r;
        // The result follows the order of the argument, then that of the script. A persistent may
        // yield several pairs, and one without a scripted pair adds nothing.
        for (TPersistent* p : Persistents)
            for (const auto& pe : PersistentElements)
                if (pe.first == p) r << pe;
        return r;
    }
    // What one call was given, in order.
    QStringList args(const char* Name) const { return Args.value(QString::fromLatin1(Name)); }

private:
    // The call is counted and its argument stored before the throw, so a test can still see a call
    // that raised. The default argument is a null string, which keeps calls without arguments out
    // of Args altogether.
    void count(const char* Name, const QString& Arg = QString())
    {
        const QString name = QString::fromLatin1(Name);
        ++Calls[name];
        if (!Arg.isNull()) Args[name] << Arg;
        if (Raising.contains(name)) throw Exception(name + QStringLiteral(" failed"));
    }
    static QString ids(const QList<int>& Ids)
    {
        QStringList r;
        for (int i : Ids) r << QString::number(i);
        return r.join(QLatin1Char(','));
    }
    // Only the stored parent is compared, with no check that such a node exists. Asking for -1
    // therefore returns the sub-nodes whose parent was left at its default.
    QList<int> subNodes(int Node) const
    {
        QList<int> r;
        for (auto it = Elements.cbegin(); it != Elements.cend(); ++it)
            if (it.value()->D.kind == TElementData::SubNode && it.value()->D.parent == Node) r.append(it.key());
        return r;
    }
    QList<int> ids(TElementData::Kind Kind) const
    {
        QList<int> r;
        for (auto it = Elements.cbegin(); it != Elements.cend(); ++it)
            if (it.value()->D.kind == Kind) r.append(it.key());
        return r;
    }
};

// Notifications and brackets are written to Log in the order they arrive, which lets the tests
// compare nesting as well as presence. Plain queries such as IsActive, Model and HoldsComponent
// leave no entry.
class TModule : public TInterfacedObject, public IVGModule {
public:
    KX_INTERFACES(IVGModule)
    explicit TModule(IPtr<TModel> Model = IPtr<TModel>(new TModel)) : M(std::move(Model)) { M->ModuleBack = this; }
    // The model may outlive the module when a test holds its own reference, so the back pointer is
    // cleared here to keep Module() from using a destroyed object.
    ~TModule() override { M->ModuleBack = nullptr; }
    IPtr<IDesigner> Designer() override { return DesignerRef; }
    IPtr<IVGModel> Model() override { return IPtr<IVGModel>(M.get()); }
    bool NeedsRefresh() override { return Refresh; }
    void BeginDrawingUpdate() override { Log << "BeginDrawingUpdate"; }
    void EndDrawingUpdate() override { Log << "EndDrawingUpdate"; }
    int AddedCount() override { return int(Added.size()); }
    int AddedElement(int I) override { return Added.value(I, -1); }
    int DeletedCount() override { return int(Deleted.size()); }
    int DeletedElement(int I) override { return Deleted.value(I, -1); }
    int ChangedCount() override { return int(Changed.size()); }
    int ChangedElement(int I) override { return Changed.value(I, -1); }
    bool BeginSelectionSync() override
    {
        Log << "BeginSelectionSync";
        // A nested begin is refused but still logged. SyncOpen is a flag and not a depth, so a
        // single EndSelectionSync opens the way for the next begin.
        if (SyncOpen) return false;
        return SyncOpen = true;
    }
    void EndSelectionSync() override
    {
        Log << "EndSelectionSync";
        SyncOpen = false;
    }
    bool BeginModification() override
    {
        Log << "BeginModification";
        // The answer is scripted and false by default. A test that wants the work inside the
        // modification bracket to run sets ModificationOpens first.
        return ModificationOpens;
    }
    void EndModification() override { Log << "EndModification"; }
    bool IsActive() override { return Active; }
    void AfterSave() override { Log << "AfterSave"; }
    void BeforeRename(const QString& O, const QString& N) override { Log << "BeforeRename " + O + " " + N; }
    void BeforeSave() override { Log << "BeforeSave"; }
    void ModuleRenamed(const QString& N) override { Log << "ModuleRenamed " + N; }
    void FormActivated() override { Log << "FormActivated"; }
    void Release() override { Log << "Release"; }
    // Answers from Held alone, whichever model is passed and whatever elements the module's own
    // model has, so a test must fill Held separately.
    bool HoldsComponent(const IPtr<IVGModel>&, TComponent* C) override { return Held.contains(C); }
    void ComponentRenamed(TComponent* C, const QString& N) override { Log << "ComponentRenamed " + name(C) + " " + N; }
    void ComponentChanged(TComponent* C) override { Log << "ComponentChanged " + name(C); }
    void ComponentAdded(TComponent* C) override { Log << "ComponentAdded " + name(C); }
    void ComponentRemoved(TComponent* C) override { Log << "ComponentRemoved " + name(C); }
    void OtherComponentChanged(TComponent* C) override { Log << "OtherComponentChanged " + name(C); }
    void OtherComponentRenamed(TComponent* C, const QString& N) override
    {
        Log << "OtherComponentRenamed " + name(C) + " " + N;
    }
    void OtherComponentAdded(TComponent* C) override { Log << "OtherComponentAdded " + name(C); }
    void OtherComponentRemoved(TComponent* C) override { Log << "OtherComponentRemoved " + name(C); }
    IPtr<IVGModel> TrackingModel() override { return Model(); }
    // Null is written as "nil", so a notification without a component can still be logged.
    static QString name(TComponent* C) { return C ? C->Name() : QStringLiteral("nil"); }

    bool Active = true;
    QSet<TComponent*> Held;
    IPtr<TModel> M;
    IPtr<IDesigner> DesignerRef;
    bool Refresh = false, SyncOpen = false, ModificationOpens = false;
    QList<int> Added, Deleted, Changed;
    QStringList Log;
};

class THandler : public TInterfacedObject, public IVGHandler {
public:
    KX_INTERFACES(IVGHandler)
    explicit THandler(QString Id) : FId(std::move(Id)) {}
    QString GetGraphIdentifier() override { return FId; }
    QString GetGraphFileExtension() override { return QStringLiteral(".vg"); }
    // Each call makes a new module with its own empty model, even for a designer that already has
    // one, and leaves Current as it is. The second argument is ignored.
    IPtr<IVGModule> AddModule(const IPtr<IDesigner>& Designer, const IPtr<IInterface>&) override
    {
        IPtr<TModule> m(new TModule);
        m->DesignerRef = Designer;
        Modules << m;
        Log << "AddModule";
        return IPtr<IVGModule>(m.get());
    }
    IPtr<IVGModule> GetModule(const IPtr<IDesigner>& Designer) override
    {
        // The first module bound to the designer wins, and null means there is none.
        for (const auto& m : Modules)
            if (m->DesignerRef == Designer) return IPtr<IVGModule>(m.get());
        return nullptr;
    }
    void RemoveModule(const IPtr<IDesigner>& Designer) override
    {
        // Stepping back after a removal makes the loop look at the item that moved into the gap.
        // Removing index 1 sets i to 0, the loop raises it to 1 again, and the former item 2 is
        // tested next. Current is not touched.
        for (qsizetype i = 0; i < Modules.size(); ++i)
            if (Modules[i]->DesignerRef == Designer) Modules.removeAt(i--);
    }
    QList<IPtr<IVGModule>> GetModules() override
    {
        QList<IPtr<IVGModule>> r;
        for (const auto& m : Modules) r << IPtr<IVGModule>(m.get());
        return r;
    }
    IPtr<IVGModule> GetCurrentModule() override { return Current; }
    void SetCurrentModule(const IPtr<IVGModule>& Module) override { Current = Module; }

    QList<IPtr<TModule>> Modules;
    IPtr<IVGModule> Current;
    QStringList Log;

private:
    QString FId;
};

} // namespace vgtest
