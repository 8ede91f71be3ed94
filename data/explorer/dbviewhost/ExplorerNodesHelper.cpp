// The explorer's node model (see ExplorerNodesHelper.h).
#include "dbviewhost/ExplorerNodesHelper.h"

#include "hostdesign/DataExplorerAPI.h"
#include "rtl/Exceptions.h"
#include "rtl/Filer.h"

#include <QRegularExpression>

#include <memory>

namespace {

TValue eval(const IPtr<IOTADataExplorerItem>& item, const TDEValueRec& value, const TScopeArray& scopes)
{
    return item->EvaluateValueRec(value, scopes);
}

} // namespace

// ---- node values ----------------------------------------------------------------------------------

QString TNodeData::GetText()
{
    if (const auto s = Supports<IOTADataExplorerStaticNodeItem>(Item)) {
        // An item whose display name does not evaluate to a string still gets a visible text, so
        // its node can be seen in the tree.
        const TValue v = eval(Item, s->GetDisplayNameValue(), Scopes);
        return v.IsString() ? v.AsString() : QStringLiteral("(undefined item)");
    }
    if (!Item) return QStringLiteral("Root");
    return Item->IsRoot() ? QStringLiteral("RootItem") : QString();
}

int TNodeData::GetImageIndex()
{
    const auto s = Supports<IOTADataExplorerStaticNodeItem>(Item);
    if (!s) return -1;
    const TValue v = eval(Item, s->GetImageIndexValue(), Scopes);
    // An evaluated integer wins over the item's fixed index, which serves as the fallback. Items
    // that are not static nodes give -1.
    return v.IsInteger() ? int(v.AsInteger()) : s->GetImageIndex();
}

QString TNodeData::GetName()
{
    if (!Item) return {};
    const TValue v = eval(Item, Item->GetNameValue(), Scopes);
    return v.IsString() ? v.AsString() : QString();
}

QObject* TNodeData::GetIdentity()
{
    if (!Item) return nullptr;
    const TValue v = eval(Item, Item->GetIdentityValue(), Scopes);
    return v.IsObject() ? v.AsObject() : nullptr;
}

QObject* TNodeData::GetInspectObj()
{
    const auto s = Supports<IOTADataExplorerStaticNodeItem>(Item);
    if (!s) return nullptr;
    const TValue v = eval(Item, s->GetObjectValue(), Scopes);
    QObject* o = v.IsObject() ? v.AsObject() : nullptr;
    // Just objects that are also TPersistent go to the inspector; any other value counts as
    // nothing to inspect.
    return o && dynamic_cast<TPersistent*>(o) ? o : nullptr;
}

bool TNodeData::GetCanDrop()
{
    const auto s = Supports<IOTADataExplorerStaticNodeItem>(Item);
    return s && !s->GetComponentStreamsArray().isEmpty();
}

bool TNodeData::GetComponentStream(quint16 Format, QIODevice* Stream)
{
    const auto s = Supports<IOTADataExplorerStaticNodeItem>(Item);
    if (!s) return false;
    // Stream may be null, and the call then merely tells whether the format exists. When several
    // streams share the format, each writes to the same device, one after the other in array
    // order.
    bool found = false;
    for (const auto& stream : s->GetComponentStreamsArray()) {
        if (stream->GetFormat() != Format) continue;
        found = true;
        if (Stream) stream->GetStream(Item, Scopes, Stream);
    }
    return found;
}

// ---- the scope stack ------------------------------------------------------------------------------

void TScopeList::Add(const QString& Name, QObject* Object)
{
    // Binding a name twice is an error here, whereas AddRange passes over names that are already
    // bound.
    if (FStack.contains(Name))
        throw EListError(QStringLiteral("Duplicates not allowed: scope \"%1\" is bound already").arg(Name));
    FStack.insert(Name, Object);
}

void TScopeList::AddRange(const TScopeArray& Scopes)
{
    // The first binding of a name wins. Callers therefore add the nearest scopes first: if "Table"
    // is bound already, a "Table" from a node further up is ignored.
    for (const TScope& s : Scopes)
        if (!FStack.contains(s.Name)) FStack.insert(s.Name, s.Object);
}

TScopeArray TScopeList::ToArray() const
{
    TScopeArray out;
    out.reserve(FStack.size());
    for (auto it = FStack.constBegin(); it != FStack.constEnd(); ++it) out.append(TScope(it.key(), it.value()));
    return out;
}

// ---- building ---------------------------------------------------------------------------------------

TNodeData* TDataNodeHelper::GetNodeData(TBaseVirtualTree* Tree, PVirtualNode Node)
{
    return Tree && Node ? Tree->GetNodeData<TNodeData>(Node) : nullptr;
}

// Adds one node for Item, unless the item says it is disabled. With a stack, the scopes of the
// parent nodes are gathered into it from the inside out and the item's own come last; bindings
// already on the stack, such as the current element of an enumeration, take precedence over both.
// Without a stack, the enabled check is skipped and the node gets just the item's own scopes.
PVirtualNode TDataNodeHelper::AddNode(TBaseVirtualTree* Tree, PVirtualNode Parent, TScopeList* ScopeStack,
                                      const IPtr<IOTADataExplorerItem>& Item)
{
    if (!Tree || !Item) return nullptr;
    if (ScopeStack) {
        for (PVirtualNode p = Parent; p; p = Tree->NodeParent(p)) {
            const TNodeData* d = GetNodeData(Tree, p);
            // A node without an item ends the climb; nothing above it is asked for scopes.
            if (!d->Item) break;
            ScopeStack->AddRange(d->Item->GetScopesArray());
        }
        ScopeStack->AddRange(Item->GetScopesArray());
        // The check needs the gathered scopes, so it has to follow the AddRange calls, and it
        // comes before AddChild so that a disabled item leaves no node behind.
        if (!Item->GetEnabled(ScopeStack->ToArray())) return nullptr;
    }
    PVirtualNode node = Tree->AddChild(Parent);
    TNodeData* d = GetNodeData(Tree, node);
    d->Item = Item;
    // The node keeps the bindings as they are now. The stack changes with the next element of an
    // enumeration, while the node must go on evaluating its values against its own element.
    d->Scopes = ScopeStack ? ScopeStack->ToArray() : Item->GetScopesArray();
    // Child nodes are not made here. The mark lets the node be expanded, and the frame's
    // TreeExpanding builds them at that moment.
    if (Item->GetItemCount() > 0) Tree->SetHasChildren(node, true);
    return node;
}

void TDataNodeHelper::AddChildNodes(TBaseVirtualTree* Tree, PVirtualNode Parent, TScopeList* ScopeStack,
                                    const QList<IPtr<IOTADataExplorerItem>>& Items, bool Recurse)
{
    AddOrRefreshChildNodes(Tree, Parent, ScopeStack, Items, Recurse, false);
}

void TDataNodeHelper::RefreshChildNodes(TBaseVirtualTree* Tree, PVirtualNode Parent, TScopeList* ScopeStack,
                                        const QList<IPtr<IOTADataExplorerItem>>& Items, bool Recurse)
{
    AddOrRefreshChildNodes(Tree, Parent, ScopeStack, Items, Recurse, true);
}

// Works through Items by kind. A static node item becomes a node under Parent. A collection gets
// no node of its own: its child items are built once for each element of its enumerator, directly
// under Parent. Any other item is a mere group, whose children are handled under the same Parent
// if Recurse is set. With Refresh set no nodes are made at all, and collections just evaluate
// their refresh value.
void TDataNodeHelper::AddOrRefreshChildNodes(TBaseVirtualTree* Tree, PVirtualNode Parent, TScopeList* ScopeStack,
                                             const QList<IPtr<IOTADataExplorerItem>>& Items, bool Recurse, bool Refresh)
{
    TScopeList own;
    // A caller without a stack gets an empty local one, so the code below can rely on a stack
    // being there.
    TScopeList* stack = ScopeStack ? ScopeStack : &own;
    for (const IPtr<IOTADataExplorerItem>& item : Items) {
        if (!item) continue;
        if (Supports<IOTADataExplorerStaticNodeItem>(item)) {
            // Building with the recursion flag is left out: nothing asks for it.
            if (!Refresh) AddNode(Tree, Parent, stack, item);
            continue;
        }
        if (const auto collection = Supports<IOTADataExplorerNodeCollectionItem>(item)) {
            if (Refresh) {
                // Evaluated for its effect alone; the result is dropped.
                item->EvaluateValueRec(collection->GetRefreshValue(), stack->ToArray());
                continue;
            }
            const TDEValueRec enumerator = collection->GetEnumeratorValue();
            const TValue v = item->EvaluateValueRec(enumerator, stack->ToArray());
            // An empty value is accepted and means there is nothing to list. Any other value that
            // is not an object raises, before the ownership below is taken.
            if (!v.IsEmpty() && !v.IsObject())
                throw EInvalidCast(
                    QStringLiteral("Invalid class typecast: enumerator \"%1\" gives a %2 value, not an object")
                        .arg(enumerator.Text, TValue::KindName(v.kind())));
            // The list is made for the occasion: it goes after the walk,
            // however the walk ends.
            const std::unique_ptr<QObject> list(v.IsEmpty() ? nullptr : v.AsObject());
            if (!list) continue;
            const QString name = collection->GetEnumeratorScopeName();
            const QList<IPtr<IOTADataExplorerItem>> children = item->GetItemsArray();
            // Declared after the list and so destroyed before it: the wrapper must not outlive the
            // object it walks.
            TDEEnumerableWrapper elements(list.get());
            while (elements.MoveNext()) {
                if (children.isEmpty()) continue;
                // The element is bound just while its children are built. Three elements and one
                // static child item give three nodes under Parent, each holding its own element in
                // its scopes. Add raises if an enclosing collection already uses the same name.
                stack->Add(name, elements.Current());
                try {
                    AddOrRefreshChildNodes(Tree, Parent, stack, children, Recurse, false);
                } catch (...) {
                    // The stack may belong to the caller, so the binding is taken off on an error
                    // too; left behind, it would make the next Add of this name raise.
                    stack->Remove(name);
                    throw;
                }
                stack->Remove(name);
            }
            continue;
        }
        if (Recurse && item->GetItemCount() > 0)
            AddOrRefreshChildNodes(Tree, Parent, stack, item->GetItemsArray(), Recurse, Refresh);
    }
}

void TDataNodeHelper::RemoveNode(TBaseVirtualTree* Tree, PVirtualNode Node)
{
    if (Tree && Node) Tree->DeleteNode(Node);
}

void TDataNodeHelper::RemoveNode(TBaseVirtualTree* Tree, const IPtr<IOTADataExplorerItem>& Item)
{
    if (!Tree) return;
    // If no node holds the item, the search gives null and the other overload does nothing.
    RemoveNode(Tree, FindItemNode(Tree, Tree->GetFirst(), Item));
}

// ---- reading nodes ----------------------------------------------------------------------------------

IPtr<IOTADataExplorerItem> TDataNodeHelper::GetNodeItem(TBaseVirtualTree* Tree, PVirtualNode Node)
{
    TNodeData* d = GetNodeData(Tree, Node);
    return d ? d->Item : IPtr<IOTADataExplorerItem>();
}

QObject* TDataNodeHelper::GetNodeIdentity(TBaseVirtualTree* Tree, PVirtualNode Node)
{
    TNodeData* d = GetNodeData(Tree, Node);
    return d ? d->GetIdentity() : nullptr;
}

QString TDataNodeHelper::GetNodeName(TBaseVirtualTree* Tree, PVirtualNode Node)
{
    TNodeData* d = GetNodeData(Tree, Node);
    return d ? d->GetName() : QString();
}

QString TDataNodeHelper::GetNodeText(TBaseVirtualTree* Tree, PVirtualNode Node)
{
    TNodeData* d = GetNodeData(Tree, Node);
    return d ? d->GetText() : QString();
}

void TDataNodeHelper::GetNodePath(TBaseVirtualTree* Tree, PVirtualNode Node, TNodePath& Path)
{
    // Names are pushed from the node upwards, so the node's own name goes in first and the
    // outermost one last.
    for (PVirtualNode n = Node; n; n = Tree->NodeParent(n)) Path.Push(GetNodeName(Tree, n));
}

QString TDataNodeHelper::GetNodePathStr(TBaseVirtualTree* Tree, PVirtualNode Node)
{
    TNodePath path;
    GetNodePath(Tree, Node, path);
    return path.ToStr();
}

// ---- walking and finding ------------------------------------------------------------------------------

PVirtualNode TDataNodeHelper::GetNextNode(PVirtualNode Node)
{
    if (!Node) return nullptr;
    // Pre-order step: first child, otherwise the next sibling of the node or of its nearest
    // ancestor that has one. With A holding a1 and a2, followed by B, the walk is A, a1, a2, B,
    // null. It visits existing nodes whether expanded or not, and children that have not been
    // built yet are not met.
    if (!Node->Children.empty()) return Node->Children.front().get();
    // The tree's invisible root is the node without a parent.
    for (PVirtualNode n = Node; n->Parent; n = n->Parent)
        if (size_t(n->Index) + 1 < n->Parent->Children.size()) return n->Parent->Children[size_t(n->Index) + 1].get();
    return nullptr;
}

bool TDataNodeHelper::SameItem(const IPtr<IOTADataExplorerItem>& A, const IPtr<IOTADataExplorerItem>& B)
{
    // Casting to void* gives the address of the whole object. Two interface pointers into one
    // object can differ in value, so comparing them directly could miss a match. Two null items do
    // not count as the same.
    return A && B && dynamic_cast<void*>(A.get()) == dynamic_cast<void*>(B.get());
}

PVirtualNode TDataNodeHelper::FindIdentityNode(TBaseVirtualTree* Tree, QObject* Identity)
{
    if (!Tree) return nullptr;
    // A null Identity would match the first node that has no identity, so callers check for null
    // beforehand, as the frame's FindNode and DeleteNode do.
    for (PVirtualNode n = Tree->GetFirst(); n; n = GetNextNode(n))
        if (GetNodeIdentity(Tree, n) == Identity) return n;
    return nullptr;
}

PVirtualNode TDataNodeHelper::FindItemNode(TBaseVirtualTree* Tree, PVirtualNode Start,
                                           const IPtr<IOTADataExplorerItem>& Item)
{
    if (!Tree || !Item) return nullptr;
    const auto matches = [&](PVirtualNode n) {
        const IPtr<IOTADataExplorerItem> held = GetNodeItem(Tree, n);
        if (SameItem(held, Item)) return true;
        const auto standIn = Supports<IDataExplorerIDEItem>(held);
        return standIn && SameItem(standIn->GetItem(), Item);
    };
    // Searches the subtree of Start, then those of its later siblings, but never moves up to the
    // parent's siblings. For children A, B and C of P, starting at B covers B and C with all below
    // them.
    for (PVirtualNode s = Start; s; s = Tree->GetNextSibling(s)) {
        // s and its subtree, in pre-order.
        const PVirtualNode after = [&] {
            for (PVirtualNode n = s; n->Parent; n = n->Parent)
                if (PVirtualNode sib = Tree->GetNextSibling(n)) return sib;
            return PVirtualNode(nullptr);
        }();
        // GetNextNode would run on past the subtree of s, so the node that follows the subtree in
        // pre-order serves as the stop. It is null when the subtree is the last in the tree.
        for (PVirtualNode n = s; n && n != after; n = GetNextNode(n))
            if (matches(n)) return n;
    }
    return nullptr;
}

PVirtualNode TDataNodeHelper::FindChildNodeName(TBaseVirtualTree* Tree, PVirtualNode ParentNode, const QString& Name,
                                                bool CheckChildren)
{
    if (!Tree) return nullptr;
    PVirtualNode first = Tree->GetFirstChild(ParentNode);
    if (CheckChildren) {
        for (PVirtualNode n = first; n; n = GetNextNode(n))
            if (GetNodeName(Tree, n) == Name) return n;
        return nullptr;
    }
    for (PVirtualNode n = first; n; n = Tree->GetNextSibling(n))
        if (GetNodeName(Tree, n) == Name) return n;
    return nullptr;
}

bool TDataNodeHelper::GotoNode(TBaseVirtualTree* Tree, PVirtualNode Node, bool DoSelect)
{
    if (!Tree || !Node) return false;
    const bool result = Tree->ScrollIntoView(Node, true);
    // Selecting does not depend on whether the scrolling succeeded; the result reports the
    // scrolling alone.
    if (DoSelect) {
        Tree->ClearSelection();
        Tree->SetSelected(Node, true);
        Tree->SetFocusedNode(Node);
    }
    return result;
}

PVirtualNode TDataNodeHelper::FindVisibleNode(TBaseVirtualTree* Tree, const QString& NodeName, bool CaseSensitive)
{
    if (!Tree) return nullptr;
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (!CaseSensitive) options |= QRegularExpression::CaseInsensitiveOption;
    // NodeName is a pattern, not a literal name, and it is not anchored: "CUST" also finds
    // "OLD_CUSTOMERS". A caller who wants the exact name has to add ^ and $ and escape special
    // characters.
    const QRegularExpression re(NodeName, options);
    if (!re.isValid())
        throw EConvertError(QStringLiteral("Invalid regular expression \"%1\": %2").arg(NodeName, re.errorString()));
    for (PVirtualNode n = Tree->GetFirstVisible(); n; n = GetNextNode(n))
        if (re.match(GetNodeName(Tree, n)).hasMatch()) return n;
    return nullptr;
}

bool TDataNodeHelper::GotoVisibleNode(TBaseVirtualTree* Tree, const QString& NodeName, bool CaseSensitive)
{
    return GotoNode(Tree, FindVisibleNode(Tree, NodeName, CaseSensitive), true);
}

bool TDataNodeHelper::ToggleVisibleNode(TBaseVirtualTree* Tree, const QString& NodeName, bool CaseSensitive)
{
    PVirtualNode n = FindVisibleNode(Tree, NodeName, CaseSensitive);
    // A failed search gives a null node, for which GotoNode returns false, so ToggleNode is not
    // reached with null.
    const bool went = GotoNode(Tree, n, true);
    if (went) Tree->ToggleNode(n);
    return went;
}

bool TDataNodeHelper::ExpandVisibleNode(TBaseVirtualTree* Tree, const QString& NodeName, bool CaseSensitive)
{
    PVirtualNode n = FindVisibleNode(Tree, NodeName, CaseSensitive);
    const bool went = GotoNode(Tree, n, true);
    // Unlike ToggleVisibleNode, calling this again leaves an expanded node as it is.
    if (went && !Tree->Expanded(n)) Tree->SetExpanded(n, true);
    return went;
}

void TDataNodeHelper::MakeNodeVisible(PVirtualNode Node, bool RecurseToRoot)
{
    if (!Node) return;
    // The climb stops before the invisible root, the one node without a parent, whose flag is left
    // alone.
    if (RecurseToRoot)
        for (PVirtualNode p = Node->Parent; p && p->Parent; p = p->Parent)
            if (!p->Visible) p->Visible = true;
    Node->Visible = true;
}

void TDataNodeHelper::MakeChildNodesVisible(PVirtualNode Node, bool RecurseToAllChildren)
{
    if (!Node) return;
    // Node's own flag is not changed. Without the recursion flag the change ends at the direct
    // children.
    for (const auto& c : Node->Children) {
        c->Visible = true;
        if (RecurseToAllChildren) MakeChildNodesVisible(c.get(), true);
    }
}
