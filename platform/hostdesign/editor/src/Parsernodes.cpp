// The host's parser-node machinery (see Parsernodes.h) and the graph-model
// multicaster (GraphModel.h).
#include "hostdesign/Parsernodes.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <typeinfo>
#include <utility>

namespace {

// Passes graph-model events to listeners and builds trees of nodes over parsed symbols. A node
// makes its children on first request; a sub-list node gets tables of symbols, filters and sorts
// their members, and arranges them in table and group folders. After a new parse the same build
// runs against the old children, reusing nodes with equal keys and reporting those added or
// removed. Nodes point at symbols without owning them, so the symbol table or TTablesSymbol behind
// them must live as long as they use it, or they must be remapped first.
class TStringObjectImpl : public TInterfacedObject, public IStringObject {
public:
    KX_INTERFACES(IStringObject)
    explicit TStringObjectImpl(QString Text) : FText(std::move(Text)) {}
    QString GetString() override { return FText; }

private:
    QString FText;
};

} // namespace

IPtr<IStringObject> MakeStringObject(const QString& Text) { return IPtr<IStringObject>(new TStringObjectImpl(Text)); }

void TGraphModelMulticaster::AddListener(const IPtr<IGraphModelListener>& Listener)
{
    std::lock_guard g(FMutex);
    // Null and already listed listeners are ignored, so adding one twice does not double its
    // events.
    if (Listener && !FListeners.contains(Listener)) FListeners << Listener;
}

void TGraphModelMulticaster::RemoveListener(const IPtr<IGraphModelListener>& Listener)
{
    std::lock_guard g(FMutex);
    FListeners.removeAll(Listener);
}

// Events are sent from this copy with the lock released, so a listener may add or remove listeners
// while it is called. The change counts from the next event on, and the copy keeps a removed
// listener alive until the current one is done.
QList<IPtr<IGraphModelListener>> TGraphModelMulticaster::Snapshot() const
{
    std::lock_guard g(FMutex);
    return FListeners;
}

int TGraphModelMulticaster::ListenerCount() const
{
    std::lock_guard g(FMutex);
    return int(FListeners.size());
}

void TGraphModelMulticaster::BeginUpdate()
{
    for (const auto& l : Snapshot()) l->BeginUpdate();
}

void TGraphModelMulticaster::EndUpdate()
{
    for (const auto& l : Snapshot()) l->EndUpdate();
}

void TGraphModelMulticaster::ModelChanged(const TGraphModelEvent& Event)
{
    for (const auto& l : Snapshot()) l->ModelChanged(Event);
}

void TGraphModelMulticaster::EventFired(const TGraphModelEvent& Event)
{
    for (const auto& l : Snapshot())
        if (const auto e = Supports<IEventListener>(l)) e->EventFired(Event);
}

namespace Parsernodes {

TBaseSymbol::~TBaseSymbol() = default;

TSymbolTable::~TSymbolTable() = default;

// The lock covers the search, not the later use of the result. The table owns the symbol, so the
// pointer is good only until Clear or until AddSymbol replaces that name.
TBaseSymbol* TSymbolTable::FindSymbol(const QString& Name) const
{
    std::lock_guard g(FTableLock);
    for (const auto& s : FSymbols)
        if (s->Name.compare(Name, Qt::CaseInsensitive) == 0) return s.get();
    return nullptr;
}

TBaseSymbol* TSymbolTable::AddSymbol(std::unique_ptr<TBaseSymbol> Symbol)
{
    std::lock_guard g(FTableLock);
    // A name is held once, ignoring case: adding "foo" destroys an existing "Foo", and nodes
    // pointing at that one must be remapped. Symbol must not be null.
    std::erase_if(FSymbols, [&](const auto& s) { return s->Name.compare(Symbol->Name, Qt::CaseInsensitive) == 0; });
    FSymbols.push_back(std::move(Symbol));
    return FSymbols.back().get();
}

void TSymbolTable::Clear()
{
    std::lock_guard g(FTableLock);
    FSymbols.clear();
}

int TSymbolTable::Count() const
{
    std::lock_guard g(FTableLock);
    return int(FSymbols.size());
}

// The list is a copy, but its pointers have the same limited life as the result of FindSymbol.
QList<TBaseSymbol*> TSymbolTable::Symbols() const
{
    std::lock_guard g(FTableLock);
    QList<TBaseSymbol*> out;
    for (const auto& s : FSymbols) out << s.get();
    return out;
}

namespace {
// Counts the living nodes that went through AppendChild; nodes placed by SetChildren alone do not
// count.
std::atomic<int> pnAppendedNodes{0};
} // namespace

TNode::TNode(TNode* Parent, int Order, TBaseSymbol* Symbol) : FParent(Parent), FOrder(Order), FSymbol(Symbol) {}

TNode::~TNode()
{
    // Children may be held elsewhere and outlive this node, so their link to it is cut first.
    ClearChildren();
    if (FAppended) --pnAppendedNodes;
}

int TNode::AppendedNodes() { return pnAppendedNodes.load(); }

bool TNode::HasChildren() { return !Children().isEmpty(); }

QString TNode::GetString() { return FSymbol ? FSymbol->Name : QString(); }

const QList<IPtr<TNode>>& TNode::Children()
{
    if (!FGenerated) {
        // Set before generating, so a GenerateChildren that asks for Children() gets the list so
        // far instead of starting over.
        FGenerated = true;
        GenerateChildren();
    }
    return FChildren;
}

void TNode::AppendChild(const IPtr<TNode>& Child)
{
    if (!Child) return;
    // The flag stays set on the child, so one that is appended again is still counted once,
    // matching the single decrement in its destructor.
    if (!std::exchange(Child->FAppended, true)) ++pnAppendedNodes;
    Child->FParent = this;
    FChildren << Child;
}

void TNode::RemoveChild(TNode* Child)
{
    for (qsizetype i = 0; i < FChildren.size(); ++i)
        if (FChildren[i].get() == Child) {
            // Done before the removal, which may release the last reference to the child.
            Child->FParent = nullptr;
            FChildren.removeAt(i);
            return;
        }
}

void TNode::ClearChildren()
{
    for (const auto& c : std::as_const(FChildren)) c->FParent = nullptr;
    FChildren.clear();
}

void TNode::SetChildren(QList<IPtr<TNode>> Children)
{
    // Nodes that are in both lists keep their place in the tree; only those that leave lose their
    // parent.
    for (const auto& c : std::as_const(FChildren))
        if (!Children.contains(c)) c->FParent = nullptr;
    FChildren = std::move(Children);
    for (const auto& c : std::as_const(FChildren)) c->FParent = this;
}

IPtr<IGraphLocation> TNode::GetChild(int Index)
{
    const auto& c = Children();
    // An index outside the list gives a null pointer rather than an error.
    return Index >= 0 && Index < c.size() ? IPtr<IGraphLocation>(c[Index].get()) : IPtr<IGraphLocation>();
}

IPtr<IOTAStructureNode> TNode::GetStructureChild(int Index)
{
    const auto& c = Children();
    return Index >= 0 && Index < c.size() ? IPtr<IOTAStructureNode>(c[Index].get()) : IPtr<IOTAStructureNode>();
}

bool TNode::GetExpanded()
{
    const auto s = Supports<IStatefulNode>(static_cast<IGraphLocation*>(this));
    // A node that does not support IStatefulNode counts as expanded.
    return s ? s->Expand() : true;
}

void TNode::NewSymbol(TBaseSymbol* Symbol, const TRecordChange& RecordChange)
{
    FSymbol = Symbol;
    // If the children were not asked for yet there is nothing to refresh; they will be made from
    // the new symbol.
    if (FGenerated) RefreshChildren(RecordChange);
}

void TNode::RemapSymbols(const TSymbolMap& Map)
{
    // A symbol missing from the map is kept as it is. The walk below visits only children already
    // generated, so remapping does not build new parts of the tree.
    if (const auto it = Map.constFind(FSymbol); it != Map.constEnd()) FSymbol = it.value();
    if (FGenerated)
        for (const auto& c : std::as_const(FChildren)) c->RemapSymbols(Map);
}

void TNode::RefreshChildren(const TRecordChange& RecordChange)
{
    // The plain node regenerates: the old children go, the new ones come.
    QList<IPtr<TNode>> old = std::exchange(FChildren, {});
    GenerateChildren();
    QList<IPtr<TNode>> fresh = std::exchange(FChildren, {});
    QList<IPtr<TNode>> kept;
    for (const auto& n : fresh) {
        IPtr<TNode> match;
        const TNode& freshNode = *n;
        for (const auto& o : old) {
            const TNode& oldNode = *o;
            // Key and dynamic type must both match, so a node is not reused for another kind. With
            // old A and B and fresh B and C, the old B is kept with its new symbol, C is reported
            // added and A removed.
            if (oldNode.Key() == freshNode.Key() && typeid(oldNode) == typeid(freshNode)) {
                match = o;
                break;
            }
        }
        if (match) {
            // Taken out so that a second fresh node with the same key cannot claim it; what is
            // left at the end is what was removed.
            old.removeAll(match);
            match->NewSymbol(n->Symbol(), RecordChange);
            kept << match;
        } else {
            kept << n;
            if (RecordChange) RecordChange(n.get(), nckAdded);
        }
    }
    for (const auto& o : old) {
        // Reported while the node still has its parent, so the receiver can tell where it was.
        if (RecordChange) RecordChange(o.get(), nckRemoved);
        o->FParent = nullptr;
    }
    SetChildren(kept);
}

void TPositionSymbolNode::GetPosition(int& Start, int& End) { Start = End = FSymbol ? int(FSymbol->Offset) : 0; }

void TMethodSymbolNode::GenerateChildren()
{
    if (!IsOverloaded()) return;
    QList<IPtr<TNode>> out;
    // One child for each overload; a null from CreateSignatureNode is left out.
    for (TBaseSymbol* s : FSymbol->Overloads())
        if (auto n = CreateSignatureNode(s)) out << n;
    SetChildren(out);
}

IPtr<TNode> TMethodSymbolNode::CreateSignatureNode(TBaseSymbol* Symbol)
{
    return IPtr<TNode>(new TMethodSignatureNode(this, FOrder, Symbol));
}

TTablesSymbol& TTablesSymbol::AddTable(const QString& Name, QList<TBaseSymbol*> Symbols, TNodeFactory Factory,
                                       TSymbolFilter Filter)
{
    // Returning this object lets calls be chained side by side, whereas AddGroup returns the new
    // group, so a chained call fills that group.
    Items << TTableItem{Name, std::move(Symbols), std::move(Factory), std::move(Filter), nullptr};
    return *this;
}

TTablesSymbol& TTablesSymbol::AddGroup(const QString& Name)
{
    auto g = std::make_shared<TTablesSymbol>(Name);
    Items << TTableItem{Name, {}, {}, {}, g};
    return *g;
}

bool TSubListNode::HasChildren() { return !Children().isEmpty(); }

TNodeFactory TSubListNode::GroupNodeClass()
{
    return [](TNode* Parent, int Order, TBaseSymbol* Symbol) {
        return IPtr<TNode>(new TGroupSymbolNode(Parent, Order, Symbol));
    };
}

namespace {

// Once the nodes are made, the tables keep only what the nodes point at
// (the group and table symbols): their member lists, which would name the
// symbols of a parse that goes, are let go.
void pnDropMembers(TTablesSymbol& Tables)
{
    for (TTableItem& item : Tables.Items) {
        item.Symbols = {};
        item.Factory = {};
        item.Filter = {};
        if (item.Group) pnDropMembers(*item.Group);
    }
}

} // namespace

void TSubListNode::GenerateChildren()
{
    FTables = FSymbol ? GenSubListTable(FSymbol) : nullptr;
    // Built with no old nodes and no callback, so nothing is reused or reported on first
    // generation.
    SetChildren(FTables ? BuildFolders(this, *FTables, QString(), {}, nullptr) : QList<IPtr<TNode>>());
    if (FTables) pnDropMembers(*FTables);
}

void TSubListNode::RefreshChildren(const TRecordChange& RecordChange)
{
    // The old tables stay alive until the new nodes point at the new ones.
    const std::shared_ptr<TTablesSymbol> old = FTables;
    FTables = FSymbol ? GenSubListTable(FSymbol) : nullptr;
    SetChildren(FTables ? BuildFolders(this, *FTables, QString(), FChildren, &RecordChange) : QList<IPtr<TNode>>());
    if (FTables) pnDropMembers(*FTables);
    (void)old;
}

void TSubListNode::RemapSymbols(const TSymbolMap& Map)
{
    // The tables hold no member (see pnDropMembers): only the nodes point at symbols.
    TSymbolNode::RemapSymbols(Map);
}

namespace {

// The old children of one generation by key, and those taken again.
struct PnOld {
    // Keeps a reference to the list, not a copy, so the list must stay unchanged while this object
    // is used. It also keeps the nodes behind the plain pointers alive.
    explicit PnOld(const QList<IPtr<TNode>>& Old) : List(Old)
    {
        for (const auto& o : Old) ByKey.insert(o->Key(), o.get());
    }
    // Hands out an old node once: several nodes with the same key are taken one per call, and then
    // the result is null.
    IPtr<TNode> Take(const QString& Key)
    {
        const auto it = ByKey.find(Key);
        if (it == ByKey.end()) return {};
        IPtr<TNode> n(it.value());
        ByKey.erase(it);
        Used.insert(n.get());
        return n;
    }
    // Marks a node as dealt with elsewhere, so that it is neither taken nor reported as removed
    // here.
    void Keep(TNode* Node)
    {
        Used.insert(Node);
        ByKey.remove(Node->Key());
    }
    // Undoes the mark set by Take, so a folder that turned out empty is reported as removed.
    void Drop(TNode* Node) { Used.remove(Node); }
    const QList<IPtr<TNode>>& List;
    QMultiHash<QString, TNode*> ByKey;
    QSet<TNode*> Used;
};

void pnReportRemoved(const PnOld& Old, const TRecordChange* RecordChange)
{
    if (!RecordChange || !*RecordChange) return;
    for (const auto& o : Old.List)
        if (!Old.Used.contains(o.get())) (*RecordChange)(o.get(), nckRemoved);
}

} // namespace

QList<IPtr<TNode>> TSubListNode::BuildMembers(TNode* Parent, const TTableItem& Table, const QString& KeyPrefix,
                                              const QList<IPtr<TNode>>& Old, const TRecordChange* RecordChange)
{
    QList<TBaseSymbol*> symbols;
    for (TBaseSymbol* s : Table.Symbols)
        if (s && (!Table.Filter || Table.Filter(s))) symbols << s;
    // Both sorts are stable, so symbols with equal names or offsets keep their order in the table.
    if (FOrder == noAlphabetic)
        std::stable_sort(symbols.begin(), symbols.end(), [](TBaseSymbol* a, TBaseSymbol* b) {
            return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
        });
    else
        std::stable_sort(symbols.begin(), symbols.end(),
                         [](TBaseSymbol* a, TBaseSymbol* b) { return a->Offset < b->Offset; });
    QList<IPtr<TNode>> out;
    PnOld old(Old);
    for (TBaseSymbol* s : symbols) {
        // The key ties a node to its symbol across parses. For table "Methods" and handle "h1" it
        // is "Methods/h1" without grouping, "@Methods/Methods/h1" in a table folder, and
        // "#G/@Methods/Methods/h1" inside group G.
        const QString key = KeyPrefix + Table.Name + u'/' + s->Handle();
        if (IPtr<TNode> o = old.Take(key)) {
            o->FParent = Parent;
            // This also refreshes the node's own children if they were generated, so changes are
            // reported at every depth already built.
            o->NewSymbol(s, RecordChange ? *RecordChange : TRecordChange());
            out << o;
            continue;
        }
        // The factory may refuse a symbol by returning null, which leaves it out of the tree.
        IPtr<TNode> n = Table.Factory(Parent, FOrder, s);
        if (!n) continue;
        n->SetKey(key);
        out << n;
        if (RecordChange && *RecordChange) (*RecordChange)(n.get(), nckAdded);
    }
    pnReportRemoved(old, RecordChange);
    return out;
}

QList<IPtr<TNode>> TSubListNode::BuildFolders(TNode* Parent, const TTablesSymbol& Tables, const QString& KeyPrefix,
                                              const QList<IPtr<TNode>>& Old, const TRecordChange* RecordChange)
{
    QList<IPtr<TNode>> tables, groups;
    PnOld old(Old);
    auto* mutableTables = const_cast<TTablesSymbol*>(&Tables);
    for (const TTableItem& item : Tables.Items) {
        // The mark keeps a group and a table of the same name apart.
        const QString key = KeyPrefix + (item.Group ? u'#' : u'@') + item.Name;
        if (item.Group) {
            // An old folder that is now excluded is not taken, so it is reported as removed at the
            // end.
            if (!IncludeGroup(item.Group.get())) continue;
            IPtr<TNode> g = old.Take(key);
            const bool isNew = !g;
            if (isNew) {
                g = GroupNodeClass()(Parent, FOrder, item.Group.get());
                g->SetKey(key);
            }
            // Set directly, not through NewSymbol, which would make a generated folder refresh
            // itself; its children are built right here.
            g->FSymbol = item.Group.get();
            g->FParent = Parent;
            g->MarkGenerated();
            const QList<IPtr<TNode>> oldKids = isNew ? QList<IPtr<TNode>>() : g->FChildren;
            // A new folder passes no callback, so its members are not reported one by one; the
            // report of the folder itself stands for them. In an old folder each change is
            // reported.
            QList<IPtr<TNode>> kids =
                BuildFolders(g.get(), *item.Group, key + u'/', oldKids, isNew ? nullptr : RecordChange);
            if (kids.isEmpty()) {
                // A group with no member is dropped (an old one is reported removed below).
                old.Drop(g.get());
                continue;
            }
            g->SetChildren(kids);
            groups << g;
            if (isNew && RecordChange && *RecordChange) (*RecordChange)(g.get(), nckAdded);
            continue;
        }
        if (!FGrouping) {
            // The members sit directly under the parent; their old nodes are among its children.
            QList<IPtr<TNode>> oldMembers;
            for (const auto& o : Old)
                if (o->Key().startsWith(KeyPrefix + item.Name + u'/')) oldMembers << o;
            const QList<IPtr<TNode>> members = BuildMembers(Parent, item, KeyPrefix, oldMembers, RecordChange);
            // BuildMembers has already reported the ones that went; without this they would be
            // reported a second time below.
            for (const auto& o : oldMembers) old.Keep(o.get());
            tables << members;
            continue;
        }
        auto sym = std::make_unique<TBaseSymbol>(item.Name);
        TBaseSymbol* tableSymbol = sym.get();
        if (!IncludeGroup(tableSymbol)) continue;
        // The tables own the folder's symbol, so the node's pointer to it lasts as long as
        // FTables. Moving the owner does not move the symbol, so tableSymbol stays good.
        mutableTables->TableSymbols.push_back(std::move(sym));
        IPtr<TNode> t = old.Take(key);
        const bool isNew = !t;
        if (isNew) {
            t = IPtr<TNode>(new TTableNode(Parent, FOrder, tableSymbol));
            t->SetKey(key);
        }
        t->FSymbol = tableSymbol;
        t->FParent = Parent;
        t->MarkGenerated();
        const QList<IPtr<TNode>> oldKids = isNew ? QList<IPtr<TNode>>() : t->FChildren;
        QList<IPtr<TNode>> members = BuildMembers(t.get(), item, key + u'/', oldKids, isNew ? nullptr : RecordChange);
        // An empty table gets no folder; an old one becomes unused again and is reported as
        // removed.
        if (members.isEmpty()) {
            old.Drop(t.get());
            continue;
        }
        t->SetChildren(members);
        tables << t;
        if (isNew && RecordChange && *RecordChange) (*RecordChange)(t.get(), nckAdded);
    }
    // Groups sort by their sort strings, stably.
    std::stable_sort(groups.begin(), groups.end(), [](const IPtr<TNode>& a, const IPtr<TNode>& b) {
        const auto sa = Supports<ISortString>(static_cast<IGraphLocation*>(a.get()));
        const auto sb = Supports<ISortString>(static_cast<IGraphLocation*>(b.get()));
        return (sa ? sa->GetSortString() : QString()) < (sb ? sb->GetSortString() : QString());
    });
    pnReportRemoved(old, RecordChange);
    // Tables come before groups, and they keep the order in which they were added.
    return tables + groups;
}

// Searches depth first, testing a node before its children. Children() generates on demand, so a
// search that finds nothing builds the whole tree under Root.
IPtr<TNode> FindNode(TNode* Root, const std::function<bool(TNode*)>& Match)
{
    if (!Root) return {};
    if (Match(Root)) return IPtr<TNode>(Root);
    for (const auto& c : Root->Children())
        if (IPtr<TNode> n = FindNode(c.get(), Match)) return n;
    return {};
}

} // namespace Parsernodes
