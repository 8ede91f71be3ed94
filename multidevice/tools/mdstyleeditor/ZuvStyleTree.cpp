/*
 * Shows a style's objects as a tree in the host's structure view and carries changes between tree,
 * objects and designer. ReloadData builds a node for each object it shows, and moves and drops
 * change the nodes and their objects together. Selection runs both ways: a listener brings the
 * designer's to SelectionChanged, and NodeSelected takes the view's to the designer, with
 * FSelectLocks keeping one from setting off the other. The host may hold nodes longer than the
 * structure does, so dropped trees lose their pointer to it.
 */
#include "mdstyleeditor/ZuvStyleTree.h"

#include "MdStyleEditorLog.h"
#include "StyleTreeCalls.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/HelpIntf.h"
#include "hostdesign/ToolPalette.h"
#include "loom/Classes.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"
#include "zuv/Styles.h"

#include <QHash>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include <utility>

QString SDeleteObject() { return QStringLiteral("Delete object"); }
QString SBringForward() { return QStringLiteral("Bring Forward"); }
QString SSendBackward() { return QStringLiteral("Send Backward"); }
QString SBringToFront() { return QStringLiteral("Bring To Front"); }
QString SSendToBack() { return QStringLiteral("Send To Back"); }

using styletree::safeCall;
using styletree::view;

namespace {

// A node of a structure view: ours, or null.
TStyleStructureNode* ourNode(const IPtr<IOTAStructureNode>& node)
{
    return node ? dynamic_cast<TStyleStructureNode*>(node.get()) : nullptr;
}

// The object and everything below it lose their owner: the style holds them
// through its tree alone.
void stripOwners(TZuvObject* object)
{
    if (!object) return;
    // The qualified call changes the QObject owner; the place in the style tree is a separate
    // link, set by SetParent.
    if (object->Owner()) object->QObject::setParent(nullptr);
    for (int i = 0; i < object->ChildrenCount(); ++i) stripOwners(object->Children(i));
}

// Hands the design notifications on to the structure while it lives.
class TStructureListener final : public TInterfacedObject, public IDesignNotification {
public:
    KX_INTERFACES(IDesignNotification)
    explicit TStructureListener(TStyleStructure* owner) : owner_(owner) {}
    // The listener is counted and may outlive the structure. After this call, notifications that
    // still arrive do nothing.
    void Detach() { owner_ = nullptr; }
    void ItemDeleted(const IPtr<IDesigner>&, TPersistent*) override {}
    void ItemInserted(const IPtr<IDesigner>&, TPersistent*) override {}
    void ItemsModified(const IPtr<IDesigner>&) override {}
    void SelectionChanged(const IPtr<IDesigner>& designer, const IPtr<IDesignerSelections>& selection) override
    {
        if (owner_) owner_->SelectionChanged(designer, selection);
    }
    void DesignerOpened(const IPtr<IDesigner>&, bool) override {}
    void DesignerClosed(const IPtr<IDesigner>&, bool) override {}

private:
    TStyleStructure* owner_;
};

// The structure view's picture index of each class that has one.
QHash<TPersistentClass, int>& iconCache()
{
    // Shared by all structures, so a class's picture is added to the view's images once and not
    // again at each reload.
    static QHash<TPersistentClass, int> cache;
    return cache;
}

// The object's palette picture in the structure view's images: the palette
// entry of its class (entries are known by class name) paints it at 16
// pixels.  -1 when the class has none; such classes are asked again.
int chooseIcon(TZuvObject& object)
{
    const TPersistentClass cls = ClassOf(object);
    if (!cls) return -1;
    if (const auto cached = iconCache().constFind(cls); cached != iconCache().constEnd()) return *cached;
    const IPtr<IOTAStructureView> v = view();
    const IPtr<IOTAPaletteServices> palette = kx::PaletteServices();
    // Nothing is cached on this path, so a class first met without a view or palette can still get
    // its picture later.
    if (!v || !palette || !palette->GetBaseGroup()) return -1;
    const IPtr<IOTABasePaletteItem> item = palette->GetBaseGroup()->FindItem(QString::fromLatin1(cls->ClassName), true);
    const IPtr<INTAPalettePaintIcon> paint = item ? Supports<INTAPalettePaintIcon>(item) : IPtr<INTAPalettePaintIcon>();
    if (!paint) return -1;
    QImage picture(16, 16, QImage::Format_ARGB32);
    // The picture loses its alpha channel in the conversion below, so transparent parts need a
    // background painted beforehand.
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        paint->Paint(p, 0, 0, TPaletteIconSize::pisSmall);
    }
    const int index = v->AddBitmap(picture.convertToFormat(QImage::Format_RGB888));
    iconCache().insert(cls, index);
    return index;
}

// Nodes the host may still hold after their structure went (or rebuilt its
// tree) forget it, so that they answer without it.
void detachTree(TStyleStructureNode* node, void (*forget)(TStyleStructureNode*))
{
    if (!node) return;
    forget(node);
    for (int i = 0; i < node->ChildCount(); ++i) detachTree(node->Child(i), forget);
}

} // namespace

namespace ZuvStyleTree {
void finalization() { iconCache().clear(); }
} // namespace ZuvStyleTree

// ---- nodes ---------------------------------------------------------------------------------------------------

TStyleStructureNode::TStyleStructureNode(TStyleStructure* structure, TZuvObject* object)
    : FStructure(structure), FObject(object)
{
    if (object) {
        // Remembers the name the caption was made from, which lets Caption notice a later rename.
        FStyleName = object->StyleName;
        FIconIndex = chooseIcon(*object);
    }
    GenerateNewCaption();
}

TStyleStructureNode::~TStyleStructureNode()
{
    // Children that are still referenced elsewhere outlive this node and must not keep a pointer
    // to it.
    for (const auto& c : std::as_const(FChildren)) c->FParent = nullptr;
}

int TStyleStructureNode::Index() const
{
    // A node without a parent has no place and answers -1.
    if (!FParent) return -1;
    for (int i = 0; i < FParent->FChildren.size(); ++i)
        if (FParent->FChildren[i].get() == this) return i;
    return -1;
}

void TStyleStructureNode::SetIndex(int index)
{
    if (!FParent) return;
    const int old = Index();
    // Out-of-range positions go to the nearest end: among four children, 9 becomes 3 and -2
    // becomes 0.
    index = std::clamp(index, 0, int(FParent->FChildren.size()) - 1);
    if (index == old) return;
    FParent->FChildren.move(old, index);
    // The order of the nodes is the order of the objects.
    if (FObject) FObject->SetIndex(index);
}

void TStyleStructureNode::AddChildNode(const IPtr<TStyleStructureNode>& node, int index)
{
    if (!node) return;
    // The node leaves its old parent before index is checked. When it stays under the same parent,
    // index therefore counts the list without the node.
    if (node->FParent) node->RemoveFromParent();
    node->FParent = this;
    // A negative or too large index appends.
    if (index < 0 || index > FChildren.size()) index = int(FChildren.size());
    FChildren.insert(index, node);
}

IPtr<TStyleStructureNode> TStyleStructureNode::RemoveFromParent()
{
    // The parent's list may hold the last reference, so one is taken before the node is removed
    // and is then handed to the caller.
    IPtr<TStyleStructureNode> self(this);
    if (FParent) {
        // Index() searches the parent's list and so has to run before FParent is cleared.
        FParent->FChildren.removeAt(Index());
        FParent = nullptr;
    }
    return self;
}

// Compares object pointers, starting with this node. Without recurse the search ends at the direct
// children. The result is a plain pointer without a reference of its own.
TStyleStructureNode* TStyleStructureNode::Find(TPersistent* item, bool recurse)
{
    if (!item) return nullptr;
    if (FObject && static_cast<TPersistent*>(FObject.data()) == item) return this;
    for (const auto& c : std::as_const(FChildren)) {
        if (c->FObject && static_cast<TPersistent*>(c->FObject.data()) == item) return c.get();
        if (recurse)
            if (TStyleStructureNode* found = c->Find(item, true)) return found;
    }
    return nullptr;
}

bool TStyleStructureNode::IsAncestorOf(const TStyleStructureNode* node) const
{
    // Starts at the parent, so a node does not count as its own ancestor, and null gives false.
    for (const TStyleStructureNode* p = node ? node->FParent : nullptr; p; p = p->FParent)
        if (p == this) return true;
    return false;
}

namespace {
TStyleStructureNode* treeRootOf(TStyleStructureNode* node)
{
    while (node->ParentNode()) node = node->ParentNode();
    return node;
}
} // namespace

// The count lives on the topmost node, so calls made on different nodes of one tree nest with each
// other.
void TStyleStructureNode::BeginUpdate() { ++treeRootOf(this)->FUpdateLocks; }

void TStyleStructureNode::EndUpdate()
{
    TStyleStructureNode* root = treeRootOf(this);
    // An EndUpdate without a matching BeginUpdate is ignored and cannot make the count negative.
    if (root->FUpdateLocks <= 0) return;
    if (--root->FUpdateLocks > 0) return;
    // Reached when the last lock goes. A detached node has no structure and skips the refresh, and
    // IsShown is false without a view, so view() can be used directly below.
    if (FStructure && FStructure->IsShown()) {
        view()->StructureChanged(false);
        FStructure->selectDesignerSelection();
    }
}

int TStyleStructureNode::UpdateLocks() const
{
    return treeRootOf(const_cast<TStyleStructureNode*>(this))->FUpdateLocks;
}

void TStyleStructureNode::GenerateNewCaption()
{
    if (!FObject) {
        FCaption.clear();
        return;
    }
    FCaption = FObject->StyleName;
    if (!FCaption.isEmpty()) return;
    const TPersistentClass cls = ClassOf(*FObject);
    const QString className = cls ? QString::fromLatin1(cls->ClassName) : QStringLiteral("TObject");
    // Drops the first letter of the class name: "TLayout" becomes "Layout".
    const QString base = className.mid(1);
    FCaption = base;
    // A node still without a parent, as in the constructor, has no siblings to differ from and
    // keeps the bare name.
    if (!FParent) return;
    // Takes the first free number: beside siblings "Layout1" and "Layout3" the caption becomes
    // "Layout2".
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        bool used = false;
        for (const auto& sibling : std::as_const(FParent->FChildren))
            if (sibling.get() != this && sibling->FCaption == candidate) used = true;
        if (!used) {
            FCaption = candidate;
            return;
        }
    }
}

QString TStyleStructureNode::Caption()
{
    // Renames are found here when the view asks, so changing StyleName needs no call to the node.
    // A node whose name has not changed keeps its caption.
    if (FObject && FObject->StyleName != FStyleName) {
        FStyleName = FObject->StyleName;
        GenerateNewCaption();
    }
    return FCaption;
}

bool TStyleStructureNode::isStyleRootNode() const
{
    // This is the node of the style itself. FTreeRoot above it has no object and so gives false.
    return FObject && FStructure && FObject.data() == FStructure->Style();
}

HResult TStyleStructureNode::Get_Caption(QString& value)
{
    // Cleared first, so that a failing call leaves an empty caption.
    value.clear();
    return safeCall("Get_Caption", [&] { value = Caption(); });
}

QString TStyleStructureNode::GetCaption()
{
    // A failed caption is logged by Get_Caption; the view shows the node
    // without one.
    QString value;
    return Get_Caption(value) == S_OK ? value : QString();
}

// The style's own node is reported open whatever Expanded says.
bool TStyleStructureNode::GetExpanded() { return isStyleRootNode() || Expanded; }

IPtr<IOTAStructureNode> TStyleStructureNode::GetStructureChild(int index)
{
    // QList::value returns a null pointer for an index out of range, which becomes a null
    // interface below.
    const IPtr<TStyleStructureNode> c = FChildren.value(index);
    return c ? IPtr<IOTAStructureNode>(static_cast<IOTAStructureNode*>(c.get())) : IPtr<IOTAStructureNode>();
}

HResult TStyleStructureNode::Get_SortByIndex(bool& value)
{
    value = !isStyleRootNode();
    return S_OK;
}

HResult TStyleStructureNode::Get_ItemIndex(int& value)
{
    value = Index();
    return S_OK;
}

HResult TStyleStructureNode::DragAllowed(bool& value)
{
    value = !isStyleRootNode();
    return S_OK;
}

HResult TStyleStructureNode::DragOver(const QMimeData*, int, bool& accept)
{
    // Accepted without a look at the data; whether a drop is possible is decided in dropOn.
    accept = true;
    return S_OK;
}

HResult TStyleStructureNode::DragDrop(const QMimeData* data, int position, int& effect)
{
    // Set first, so a node whose structure is gone, or a drop that fails, reports no effect.
    effect = sdeNone;
    if (!FStructure) return S_OK;
    return safeCall("DragDrop", [&] { effect = FStructure->dropOn(*this, data, position); });
}

// ---- the structure ---------------------------------------------------------------------------------------------

TStyleStructure::TStyleStructure(TZuvObject* style, TStyleStructureHooks hooks, const IPtr<IDesigner>& designer)
    : FStyle(style), FHooks(std::move(hooks)), FDesigner(designer)
{
    // ReloadData returns early when there is no view, so an empty root is made first and FTreeRoot
    // is not null afterwards.
    FTreeRoot = IPtr<TStyleStructureNode>(new TStyleStructureNode(this, nullptr));
    ReloadData();
    // The listener is an object of its own with a plain pointer back, so the registration does not
    // keep the structure alive.
    FListener = IPtr<IDesignNotification>(new TStructureListener(this));
    FNotification = kx::addDesignNotification(FListener);
}

TStyleStructure::~TStyleStructure()
{
    // Detached before the registration is dropped, so a notification can no longer reach the
    // structure while it is being destroyed.
    static_cast<TStructureListener*>(FListener.get())->Detach();
    FNotification.reset();
    // The idle handler captures this and would otherwise run on a destroyed structure. A negative
    // cookie means none was added.
    if (FIdleCookie >= 0) kx::HostIdle().Remove(FIdleCookie);
    // Nodes the host still holds lose their structure pointer and then answer for themselves.
    detachTree(FTreeRoot.get(), [](TStyleStructureNode* n) { n->FStructure = nullptr; });
}

void TStyleStructure::SetStyle(TZuvObject* style)
{
    FStyle = style;
    ReloadData();
}

bool TStyleStructure::IsShown()
{
    const IPtr<IOTAStructureView> v = view();
    if (!v) return false;
    const IPtr<IOTAStructureContext> shown = v->GetStructureContext();
    // Both sides are pointers to the same interface type; comparing with the bare this could
    // differ by the offset of that base.
    return shown && shown.get() == static_cast<IOTAStructureContext*>(this);
}

void TStyleStructure::addNodes(TStyleStructureNode& parent, TZuvObject* object)
{
    // A skipped object takes everything below it out of the tree, since its children are not
    // visited.
    if (!object || !object->Stored || dynamic_cast<Zuv::TStyleDescription*>(object)) return;
    IPtr<TStyleStructureNode> node(new TStyleStructureNode(this, object));
    parent.AddChildNode(node);
    for (int i = 0; i < object->ChildrenCount(); ++i) addNodes(*node, object->Children(i));
}

void TStyleStructure::ReloadData()
{
    const IPtr<IOTAStructureView> v = view();
    if (!v) return;
    v->BeginUpdate();
    try {
        // The new tree is finished before the old one is touched, so an exception while building
        // leaves FTreeRoot as it was.
        IPtr<TStyleStructureNode> root(new TStyleStructureNode(this, nullptr));
        addNodes(*root, FStyle);
        if (FTreeRoot) {
            root->FUpdateLocks = FTreeRoot->FUpdateLocks;
            detachTree(FTreeRoot.get(), [](TStyleStructureNode* n) { n->FStructure = nullptr; });
        }
        FTreeRoot = root;
    } catch (...) {
        // The view's update must be closed on this path too, or it would stay locked after the
        // exception.
        v->EndUpdate();
        throw;
    }
    v->EndUpdate();
    v->StructureChanged(false);
}

void TStyleStructure::StructureChanged()
{
    if (IsShown()) view()->StructureChanged(false);
}

TStyleStructureNode* TStyleStructure::Selected()
{
    const IPtr<IOTAStructureView> v = view();
    // Null when nothing is selected, and also when the first selected node is not one of this
    // unit's nodes.
    return v ? ourNode(v->GetFirstSelected()) : nullptr;
}

// True for direct children of the style only, not for the style or anything deeper.
bool TStyleStructure::isTopLevel(TZuvObject* object) const { return object && FStyle && object->Parent() == FStyle; }

void TStyleStructure::selectDesignerSelection()
{
    const IPtr<IOTAStructureView> v = view();
    // Acts only when the view has no selection, so one that is already there is not overwritten.
    if (!v || !FDesigner || v->GetSelectedCount() > 0) return;
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    FDesigner->GetSelections(list);
    for (int i = 0; i < list->GetCount(); ++i)
        if (TStyleStructureNode* node = FTreeRoot->Find(list->Get(i), true))
            v->SelectNode(IPtr<IOTAStructureNode>(static_cast<IOTAStructureNode*>(node)));
}

void TStyleStructure::SelectionChanged(const IPtr<IDesigner>&, const IPtr<IDesignerSelections>& selection)
{
    // A held lock means that this structure is changing the selection itself, and the notification
    // is its echo.
    if (FSelectLocks > 0 || !FDesigner || !IsShown()) return;
    // A newer selection overrides a clearing that still waits for Idle.
    FPendingClearSelection = false;
    ++FSelectLocks;
    const IPtr<TStyleStructureNode> root = FTreeRoot;
    root->BeginUpdate();
    try {
        // An empty designer selection leaves the view's selection and tree as they are.
        if (selection && selection->GetCount() > 0) {
            const IPtr<IOTAStructureView> v = view();
            v->ClearSelection();
            // Builds new nodes, so the lookups below start at FTreeRoot; nodes found earlier would
            // belong to the replaced tree.
            ReloadData();
            for (int i = 0; i < selection->GetCount(); ++i)
                if (TStyleStructureNode* node = FTreeRoot->Find(selection->Get(i), true))
                    v->SelectNode(IPtr<IOTAStructureNode>(static_cast<IOTAStructureNode*>(node)));
        }
    } catch (...) {
        root->EndUpdate();
        --FSelectLocks;
        throw;
    }
    root->EndUpdate();
    --FSelectLocks;
}

void TStyleStructure::ContextActivated()
{
    FPendingClearSelection = false;
    if (!FDesigner) return;
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    FDesigner->GetSelections(list);
    // Takes the same path as a notification from the designer, including its checks for locks and
    // for being shown.
    SelectionChanged(FDesigner, list);
}

HResult TStyleStructure::NodeSelected(const IPtr<IOTAStructureNode>&)
{
    // SelectNode calls made under the lock can come back here and must not be passed to the
    // designer again.
    if (FSelectLocks > 0) return S_OK;
    ++FSelectLocks;
    const HResult result = safeCall("NodeSelected", [&] {
        const IPtr<IOTAStructureView> v = view();
        const IPtr<IOTAStructureView110> v2 = v ? Supports<IOTAStructureView110>(v) : IPtr<IOTAStructureView110>();
        if (!v2 || v2->GetBusy()) return;
        if (v2->GetSelectedCount() > 0) {
            FPendingClearSelection = false;
            if (!FDesigner) return;
            QList<TPersistent*> objects;
            // Nodes without the style interface or without an object add nothing to the list.
            for (IPtr<IOTAStructureNode> n = v2->GetFirstSelected(); n; n = v2->GetNextSelected(n))
                if (const IPtr<IStyleStructureNode> s = Supports<IStyleStructureNode>(n))
                    if (TZuvObject* o = s->GetStyleObject()) objects << o;
            IPtr<IDesignerSelections> current(new TDesignerSelections);
            FDesigner->GetSelections(current);
            // Compares content without order: A, B against B, A is no difference, while A, B
            // against A, C is. Equal selections stop here, so the designer is not told what it
            // already has.
            bool differ = current->GetCount() != objects.size();
            for (int i = 0; !differ && i < current->GetCount(); ++i) differ = !objects.contains(current->Get(i));
            if (!differ) return;
            // Nodes are selected but none has an object, so nothing is left for the designer to
            // select.
            if (objects.isEmpty()) {
                FDesigner->ClearSelection();
            } else {
                IPtr<IDesignerSelections> list(new TDesignerSelections);
                for (TPersistent* o : std::as_const(objects)) list->Add(o);
                FDesigner->SetSelections(list);
            }
        } else {
            // An empty selection may last only a moment while another node is being chosen. The
            // clearing waits for Idle, and a selection made before then cancels it.
            FPendingClearSelection = true;
            // Added on first need and kept until the destructor; the flag tells Idle whether there
            // is work.
            if (FIdleCookie < 0) FIdleCookie = kx::HostIdle().Add([this] { Idle(); });
        }
    });
    --FSelectLocks;
    return result;
}

void TStyleStructure::Idle()
{
    if (!FPendingClearSelection) return;
    FPendingClearSelection = false;
    const IPtr<IOTAStructureView> v = view();
    const IPtr<IOTAStructureView110> v2 = v ? Supports<IOTAStructureView110>(v) : IPtr<IOTAStructureView110>();
    if (!v2 || v2->GetBusy()) return;
    // The count is read again, because something may have been selected since the request was
    // made.
    if (v2->GetSelectedCount() == 0 && FDesigner) FDesigner->ClearSelection();
}

HResult TStyleStructure::get_ContextIdent(QString& value)
{
    value = QStringLiteral("Default");
    return S_OK;
}

HResult TStyleStructure::get_StructureType(QString& value)
{
    value = QStringLiteral("Designer.StructureType");
    return S_OK;
}

HResult TStyleStructure::get_ViewOptions(int& value)
{
    value = 2;
    return S_OK;
}

HResult TStyleStructure::Get_RootNodeCount(int& value)
{
    value = 1;
    return S_OK;
}

HResult TStyleStructure::GetRootStructureNode(int, IPtr<IOTAStructureNode>& node)
{
    // Hands out the root that has no object; the style's own node is its child.
    node = IPtr<IOTAStructureNode>(static_cast<IOTAStructureNode*>(FTreeRoot.get()));
    return S_OK;
}

HResult TStyleStructure::SameContext(const IPtr<IOTAStructureContext>& other, bool& same)
{
    same = other && other.get() == static_cast<IOTAStructureContext*>(this);
    return S_OK;
}

// ---- tool bar ------------------------------------------------------------------------------------------------

HResult TStyleStructure::Get_ButtonCount(int& value)
{
    value = 3;
    return S_OK;
}

HResult TStyleStructure::Get_ButtonCaption(int, QString& value)
{
    value.clear();
    return S_OK;
}

HResult TStyleStructure::Get_ButtonHint(int index, QString& value)
{
    value = index == 0 ? SDeleteObject() : index == 1 ? SBringForward() : index == 2 ? SSendBackward() : QString();
    return S_OK;
}

HResult TStyleStructure::Get_ButtonImageIndex(int index, int& value)
{
    // Buttons 0, 1 and 2 get pictures 26, 27 and 28; any other index gets -1.
    value = index >= 0 && index < 3 ? 26 + index : -1;
    return S_OK;
}

bool TStyleStructure::buttonEnabled(int index)
{
    // Delete follows the designer's selection, while the two moving buttons follow the first node
    // selected in the view.
    if (index == 0) return (EditState() & esCanDelete) != 0;
    TStyleStructureNode* node = Selected();
    // Direct children of the style keep their place, as do nodes without a parent or an object.
    if (!node || !node->ParentNode() || !node->StyleObject() || isTopLevel(node->StyleObject())) return false;
    const int i = node->Index();
    if (index == 1) return i > 0;
    return index == 2 && i > 0 && i < node->ParentNode()->ChildCount() - 1;
}

HResult TStyleStructure::Get_ButtonEnabled(int index, bool& value)
{
    return safeCall("ButtonEnabled", [&] { value = buttonEnabled(index); });
}

HResult TStyleStructure::Get_ButtonVisible(int, bool& value)
{
    value = true;
    return S_OK;
}

HResult TStyleStructure::Get_ButtonSeparator(int, bool& value)
{
    value = false;
    return S_OK;
}

HResult TStyleStructure::Invoke(int index)
{
    return safeCall("Invoke", [&] {
        if (index == 0) {
            bool done = false;
            // EditAction makes its own check of what may be deleted, so none is needed before the
            // call.
            EditAction(eaDelete, done);
            return;
        }
        TStyleStructureNode* node = Selected();
        // Checked again at the click, since the selection may have changed after the view last
        // asked for the button's state.
        if (!node || !buttonEnabled(index)) return;
        // SetIndex moves the node and its object together: from place 2, button 1 leads to 1 and
        // button 2 to 3.
        node->SetIndex(node->Index() + (index == 1 ? -1 : 1));
        StructureChanged();
    });
}

// ---- edit actions --------------------------------------------------------------------------------------------

unsigned TStyleStructure::EditState()
{
    // The state comes from the designer's selection, not from the view's. With nothing selected
    // all actions are off, pasting included.
    if (!FDesigner) return 0;
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    FDesigner->GetSelections(list);
    if (list->GetCount() == 0) return 0;
    unsigned state = esCanCut | esCanCopy | esCanPaste | esCanDelete;
    // One style container among the selected objects turns off cutting and deleting for the whole
    // selection; copying and pasting stay allowed.
    for (int i = 0; i < list->GetCount(); ++i)
        if (dynamic_cast<Zuv::TStyleContainer*>(list->Get(i))) state &= ~unsigned(esCanCut | esCanDelete);
    return state;
}

HResult TStyleStructure::GetEditState(unsigned& state)
{
    state = 0;
    return safeCall("GetEditState", [&] { state = EditState(); });
}

HResult TStyleStructure::EditAction(int action, bool& done)
{
    done = false;
    return safeCall("EditAction", [&] {
        const IPtr<IEditHandler> handler = FDesigner ? Supports<IEditHandler>(FDesigner) : IPtr<IEditHandler>();
        // Applies to pasting too: without a designer that handles edits, done stays false.
        if (!handler) return;
        if (action == eaCut || action == eaDelete) {
            if (!(EditState() & (action == eaCut ? esCanCut : esCanDelete))) return;
            IPtr<IDesignerSelections> list(new TDesignerSelections);
            FDesigner->GetSelections(list);
            // The hooks bracket the change of owner below and are called in pairs on the failing
            // path as well, so the lock is not left behind.
            if (FHooks.LockInsertion) FHooks.LockInsertion();
            try {
                // The host's designer cuts and deletes what its root owns.
                if (TComponent* root = FDesigner->GetRoot())
                    for (int i = 0; i < list->GetCount(); ++i)
                        if (auto* c = dynamic_cast<TComponent*>(list->Get(i))) c->QObject::setParent(root);
            } catch (...) {
                if (FHooks.UnlockInsertion) FHooks.UnlockInsertion();
                throw;
            }
            if (FHooks.UnlockInsertion) FHooks.UnlockInsertion();
            // Runs after the owners are set, because the designer acts on what its root owns, and
            // before ReloadData, so that the new tree leaves out what was removed.
            handler->EditAction(action);
            ReloadData();
            done = true;
        } else if (action == eaPaste) {
            // Pasting goes to the hook and not to the designer's handler.
            if (FHooks.PasteFromClipboard) FHooks.PasteFromClipboard();
            done = true;
        } else {
            done = handler->EditAction(action);
        }
    });
}

// ---- drag and drop -------------------------------------------------------------------------------------------

HResult TStyleStructure::DragAllowed(const IPtr<IOTAStructureNode>&, bool& value)
{
    value = true;
    return S_OK;
}

HResult TStyleStructure::DragOver(const IPtr<IOTAStructureNode>&, const QMimeData*, bool& accept)
{
    accept = true;
    return S_OK;
}

HResult TStyleStructure::GetDataObject(QMimeData*& data)
{
    data = nullptr;
    return safeCall("GetDataObject", [&] {
        TStyleStructureNode* node = Selected();
        // The dragged node is kept here and the mime data stays empty, so dropOn learns from
        // FDragNode what is being moved.
        FDragNode = node ? IPtr<TStyleStructureNode>(node) : IPtr<TStyleStructureNode>();
        data = new QMimeData;
    });
}

int TStyleStructure::dropOn(TStyleStructureNode& target, const QMimeData* data, int position)
{
    // A class dragged from the palette is made under the target.
    if (const IPtr<IOTABasePaletteItem> item = data ? kx::PaletteDragItem(data) : IPtr<IOTABasePaletteItem>()) {
        const IPtr<IOTAComponentPaletteItem> component = Supports<IOTAComponentPaletteItem>(item);
        // The new object needs a parent, so a drop on a node without an object is refused.
        if (!component || !target.StyleObject()) return sdeNone;
        const QString className = component->GetClassName();
        const TPersistentClass cls = Zuv::FindZuvClass(className);
        // The class must be known, creatable and descend from the base class of style objects; a
        // style book cannot be placed inside a style.
        if (!cls || !cls->Create || !cls->InheritsFrom(Zuv::ZuvObjectClass())
            || className.compare(QLatin1String("TStyleBook"), Qt::CaseInsensitive) == 0)
            return sdeNone;
        // Made without an owner, so this function has to free it on the failing paths.
        TComponent* made = cls->Create(nullptr);
        auto* object = dynamic_cast<TZuvObject*>(made);
        if (!object) {
            delete made;
            return sdeNone;
        }
        try {
            object->SetParent(target.StyleObject());
            if (FHooks.ObjectCreated) FHooks.ObjectCreated(object);
        } catch (...) {
            // Covers a failure in SetParent as well as in the hook; the node is added after both,
            // so the tree holds no trace of the object.
            delete object;
            throw;
        }
        target.AddChildNode(IPtr<TStyleStructureNode>(new TStyleStructureNode(this, object)));
        StructureChanged();
        return sdeCopy;
    }

    // A node of the tree moved by the view's own drag.
    const IPtr<TStyleStructureNode> dragged = std::exchange(FDragNode, {});
    // FDragNode has been emptied by now, so a second drop without a new drag stops here. The
    // style's own node cannot be moved.
    if (!dragged || dragged->isStyleRootNode() || !dragged->StyleObject() || !target.StyleObject()) return sdeNone;
    TStyleStructureNode* parent = target.ParentNode();
    switch (position) {
    case sdpAbove:
    case sdpBelow: {
        if (dragged.get() == &target || !parent || !target.StyleObject()->Parent()) return sdeNone;
        // Moving a node next to one of its own descendants would put it inside itself and cut the
        // branch off from the tree.
        if (dragged->IsAncestorOf(&target)) return sdeNone;
        dragged->RemoveFromParent();
        dragged->StyleObject()->SetParent(nullptr);
        // The place is taken once the dragged node is out of the list, so a
        // node dropped below its later sibling lands right after it.
        const int index = position == sdpAbove ? target.Index() : target.Index() + 1;
        // With siblings A, B, C and A dropped below B, removing A puts B at 0, so index is 1 and
        // the order becomes B, A, C.
        parent->AddChildNode(dragged, index);
        target.StyleObject()->Parent()->InsertObject(index, dragged->StyleObject());
        StructureChanged();
        return sdeCopy;
    }
    case sdpOnto: {
        // The node is already a child of the target, so it keeps its place and no change is
        // reported.
        if (dragged->ParentNode() == &target) return sdeNone;
        if (dragged.get() == &target || dragged->IsAncestorOf(&target)) return sdeNone;
        // AddChildNode takes the node out of its old parent itself and, with no index given, puts
        // it last.
        target.AddChildNode(dragged);
        dragged->StyleObject()->SetParent(target.StyleObject());
        stripOwners(dragged->StyleObject());
        StructureChanged();
        return sdeCopy;
    }
    default: return sdeNone;
    }
}
