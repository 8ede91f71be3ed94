// A scripted graph model for the tests and the fuzz harness: elements
// (nodes, sub-nodes, links) with layers, components and members, the
// selection, menu items; every model call is counted by name.
#pragma once

#include "hostdesign/VisualizationServicesAPI.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace vgtest {

struct TElementData {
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

class TElement : public TInterfacedObject, public IVGElement, public IVGLink, public IVGSubNode {
public:
    TElement(int Id, TElementData Data) : FId(Id), D(std::move(Data)) {}
    // Answers IVGLink only for links and IVGSubNode only for sub-nodes.
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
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

class TMenuItem : public TInterfacedObject, public IVGMenuItem {
public:
    KX_INTERFACES(IVGMenuItem)
    TMenuItem(QString Category, QString Caption, QString Shortcut, bool Enabled)
        : FCategory(std::move(Category)), FCaption(std::move(Caption)), FShortcut(std::move(Shortcut)), FEnabled(Enabled)
    { }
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

class TModel : public TInterfacedObject, public IVGModel {
public:
    KX_INTERFACES(IVGModel)
    QMap<int, IPtr<TElement>> Elements;
    QSet<int> Selected;
    QList<IPtr<IVGMenuItem>> Items;
    QHash<QString, int> Calls;

    TElement* add(int Id, TElementData Data)
    {
        auto e = IPtr<TElement>(new TElement(Id, std::move(Data)));
        Elements.insert(Id, e);
        return e.get();
    }

    IPtr<IVGModule> Module() override { return count("Module"), nullptr; }
    QList<IPtr<IVGShortcutItem>> Shortcuts() override { return count("Shortcuts"), QList<IPtr<IVGShortcutItem>>(); }
    int NodeCount() override { return count("NodeCount"), int(ids(TElementData::Node).size()); }
    int Node(int Index) override { return count("Node"), ids(TElementData::Node).value(Index, -1); }
    int SubNodeParent(int Id) override
    {
        count("SubNodeParent");
        const auto e = Elements.value(Id);
        return e ? e->D.parent : -1;
    }
    int SubNodeCount(int) override { return count("SubNodeCount"), 0; }
    int SubNode(int, int) override { return count("SubNode"), -1; }
    int LinkCount() override { return count("LinkCount"), int(ids(TElementData::Link).size()); }
    int Link(int Index) override { return count("Link"), ids(TElementData::Link).value(Index, -1); }
    int LinkSource(int) override { return count("LinkSource"), -1; }
    int LinkTarget(int) override { return count("LinkTarget"), -1; }
    QString Property(int, const QString&) override { return count("Property"), QString(); }
    void SetProperty(int, const QString&, const QString&) override { count("SetProperty"); }
    IPtr<IVGElement> Element(int Id) override
    {
        count("Element");
        const auto e = Elements.value(Id);
        return e ? IPtr<IVGElement>(static_cast<IVGElement*>(e.get())) : nullptr;
    }
    int CheckLink(int, int) override { return count("CheckLink"), 0; }
    int CheckReroute(int, int, int) override { return count("CheckReroute"), 0; }
    void RerouteLink(int, int, int) override { count("RerouteLink"); }
    void CreateLink(int, int) override { count("CreateLink"); }
    QList<int> ComponentElementIds(TComponent* Component) override
    {
        count("ComponentElementIds");
        QList<int> r;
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
    void FooterClicked(int) override { count("FooterClicked"); }
    void DirectAction(int, int) override { count("DirectAction"); }
    QList<IPtr<IVGMenuItem>> MenuItems(QPoint, const QString&, const QList<int>&) override
    {
        return count("MenuItems"), Items;
    }
    bool NeedsRefresh() override { return count("NeedsRefresh"), false; }
    void SetSelection(const QList<int>&) override { count("SetSelection"); }
    void SelectElements(const QList<int>&) override { count("SelectElements"); }
    void SetHotElement(int) override { count("SetHotElement"); }
    void StartLink(int, int) override { count("StartLink"); }
    void TrackLinkAction(int, int, int) override { count("TrackLinkAction"); }
    bool IsSelected(int Id) override { return count("IsSelected"), Selected.contains(Id); }
    void RecolorElement(int) override { count("RecolorElement"); }
    QList<int> ElementIds() override { return count("ElementIds"), Elements.keys(); }
    QList<int> SelectedElementIds() override { return count("SelectedElementIds"), Selected.values(); }
    void AddLayerName(const QString&) override { count("AddLayerName"); }
    void DeleteLayerName(const QString&) override { count("DeleteLayerName"); }
    QStringList LayerNames() override { return count("LayerNames"), QStringList(); }
    void SetActiveLayers(const QStringList&) override { count("SetActiveLayers"); }
    QStringList StoredActiveLayers() override { return count("StoredActiveLayers"), QStringList(); }
    void ChooseEditLayer(const QString&) override { count("ChooseEditLayer"); }
    QString EditLayer() override { return count("EditLayer"), QString(); }
    QList<int> ElementIdsOf(TComponent*) override { return count("ElementIdsOf"), QList<int>(); }
    int ElementIdOf(TComponent*) override { return count("ElementIdOf"), -1; }
    QList<QPair<TPersistent*, int>> ElementsForPersistents(const QList<TPersistent*>&) override
    {
        return count("ElementsForPersistents"), QList<QPair<TPersistent*, int>>();
    }

private:
    void count(const char* Name) { ++Calls[QString::fromLatin1(Name)]; }
    QList<int> ids(TElementData::Kind Kind) const
    {
        QList<int> r;
        for (auto it = Elements.cbegin(); it != Elements.cend(); ++it)
            if (it.value()->D.kind == Kind) r.append(it.key());
        return r;
    }
};

} // namespace vgtest
