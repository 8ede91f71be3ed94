// The Structure view of the active designer (DesignerStructure.h).
#include "hostdesign/DesignerStructure.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/EditWindows.h"
#include "loom/Component.h"

namespace {

// A handle on one sprig that can outlive the tree it came from. Each getter first asks the context
// whether the sprig is still current; if not, the node answers with an empty caption, image -1 and
// no children, and the old pointer is not followed.
class TSprigStructureNode : public TInterfacedObject, public IOTAStructureNode {
public:
    KX_INTERFACES(IOTAStructureNode)
    TSprigStructureNode(const IPtr<TDesignerStructureContext>& context, unsigned generation, TSprig* sprig)
        : context_(context), generation_(generation), sprig_(sprig)
    {}
    // The sprig while its tree is the one this node was made from.
    TSprig* Live(const TDesignerStructureContext* context, unsigned generation) const
    {
        // Compares only the context and the generation; sprig_ may point to a freed sprig when
        // they differ.
        return context == context_.get() && generation == generation_ ? sprig_ : nullptr;
    }
    QString GetCaption() override { return live() ? sprig_->Caption() : QString(); }
    int GetImageIndex() override { return live() ? sprig_->ImageIndex : -1; }
    bool GetExpanded() override { return live() != nullptr; }
    int GetChildCount() override { return live() ? sprig_->Count() : 0; }
    IPtr<IOTAStructureNode> GetStructureChild(int Index) override
    {
        if (!live() || Index < 0 || Index >= sprig_->Count()) return {};
        return context_->NodeOf(sprig_->Items(Index));
    }

private:
    // Goes through the context and not straight to Live, because SprigOf also refuses nodes while
    // the tree is marked dirty.
    TSprig* live() { return context_->SprigOf(IPtr<IOTAStructureNode>(this)); }

    IPtr<TDesignerStructureContext> context_;
    // The context's count when the node was made; each rebuild or release of the tree raises it
    // and so outdates the node.
    unsigned generation_;
    TSprig* sprig_;
};

// The shown context; whether the view follows designers at all.
struct TDesignerStructureState {
    IPtr<TDesignerStructureContext> current;
    bool installed = false;
};

TDesignerStructureState& structureState()
{
    // Never deleted, so it can still be used while other static objects are destroyed at exit.
    static auto* s = new TDesignerStructureState;
    return *s;
}

bool viewShowsContext(const IPtr<TDesignerStructureContext>& context)
{
    const IPtr<IOTAStructureView> view = StructureView();
    // The cast gives the address of the IOTAStructureContext part, which may differ from that of
    // the whole object.
    return view && context && view->GetStructureContext().get() == static_cast<IOTAStructureContext*>(context.get());
}

bool designerShown(const IPtr<IDesigner>& designer)
{
    const IPtr<TDesignerStructureContext>& c = structureState().current;
    return c && designer && c->Designer().get() == designer.get();
}

void showDesigner(const IPtr<IDesigner>& designer)
{
    // A designer already shown keeps its context, and with it the tree and the nodes handed out.
    if (!designer || designerShown(designer)) return;
    IPtr<TDesignerStructureContext> context(new TDesignerStructureContext(designer));
    structureState().current = context;
    if (const IPtr<IOTAStructureView> view = StructureView())
        view->SetStructureContext(IPtr<IOTAStructureContext>(static_cast<IOTAStructureContext*>(context.get())));
}

void hideDesigner()
{
    IPtr<TDesignerStructureContext> gone = structureState().current;
    // Cleared before the view is told, so that calls coming back from the view find no shown
    // context.
    structureState().current = nullptr;
    if (!gone) return;
    // The view may show some other context by now, and that one is left alone.
    if (viewShowsContext(gone)) StructureView()->SetStructureContext({});
    // Frees the tree at once, even if nodes still hold the context.
    gone->Release();
}

// Only marks the tree as out of date; RootSprig rebuilds it when next asked. With tell false the
// view is not prompted, as it would read the tree while the component is still there.
void rootChanged(const IPtr<IDesigner>& designer, bool tell)
{
    if (!designerShown(designer)) return;
    structureState().current->Invalidate();
    if (tell && viewShowsContext(structureState().current)) StructureView()->StructureChanged(false);
}

class TDesignerStructureListener : public TInterfacedObject, public IDesignNotification {
public:
    KX_INTERFACES(IDesignNotification)
    // The component goes after this: the tree is figured once it has.
    void ItemDeleted(const IPtr<IDesigner>& Designer, TPersistent*) override { rootChanged(Designer, false); }
    void ItemInserted(const IPtr<IDesigner>& Designer, TPersistent*) override { rootChanged(Designer, true); }
    void ItemsModified(const IPtr<IDesigner>& Designer) override { rootChanged(Designer, true); }
    void SelectionChanged(const IPtr<IDesigner>&, const IPtr<IDesignerSelections>&) override {}
    void DesignerOpened(const IPtr<IDesigner>& Designer, bool) override { showDesigner(Designer); }
    void DesignerClosed(const IPtr<IDesigner>& Designer, bool) override
    {
        if (designerShown(Designer)) hideDesigner();
    }
};

} // namespace

TDesignerStructureContext::TDesignerStructureContext(const IPtr<IDesigner>& Designer) : designer_(Designer) {}

TDesignerStructureContext::~TDesignerStructureContext() = default;

// Builds the tree on demand and returns the same one until it is marked dirty or the designer's
// root changes. Pointers to sprigs do not survive a rebuild, so callers must not keep them.
TRootSprig* TDesignerStructureContext::RootSprig()
{
    TComponent* root = designer_ ? designer_->GetRoot() : nullptr;
    if (!root) {
        Release();
        return nullptr;
    }
    if (dirty_ || !tree_ || tree_->Component() != root) {
        tree_.reset();
        // Outdates the nodes made from the old tree.
        ++generation_;
        tree_ = CreateRootSprig(root);
        dirty_ = false;
    }
    return tree_.get();
}

void TDesignerStructureContext::Invalidate() { dirty_ = true; }

// Frees the tree now, whereas Invalidate leaves it in place until the next RootSprig.
void TDesignerStructureContext::Release()
{
    tree_.reset();
    ++generation_;
    dirty_ = true;
}

IPtr<IOTAStructureNode> TDesignerStructureContext::NodeOf(TSprig* Sprig)
{
    // Only sprigs of the present tree get a node, since the node is stamped with the present
    // generation.
    if (!Sprig || !tree_ || !tree_->Contains(Sprig)) return {};
    return IPtr<IOTAStructureNode>(new TSprigStructureNode(IPtr<TDesignerStructureContext>(this), generation_, Sprig));
}

TSprig* TDesignerStructureContext::SprigOf(const IPtr<IOTAStructureNode>& Node)
{
    auto* node = dynamic_cast<TSprigStructureNode*>(Node.get());
    // A dirty tree may hold sprigs of components already gone, so no node resolves until RootSprig
    // has rebuilt it.
    if (!node || dirty_) return nullptr;
    return node->Live(this, generation_);
}

bool TDesignerStructureContext::DropNode(const IPtr<IOTAStructureNode>& Target, const IPtr<IOTAStructureNode>& Dragged)
{
    TSprig* target = SprigOf(Target);
    TSprig* dragged = SprigOf(Dragged);
    if (!target || !dragged || target == dragged) return false;
    // DragOver asks first, and DragDrop runs only if the target agrees.
    if (!target->DragOver(dragged) || !target->DragDrop(dragged)) return false;
    // The drop may have changed the parents, so nodes held until now, these two included, stop
    // resolving.
    Invalidate();
    if (designer_) designer_->Modified();
    return true;
}

HResult TDesignerStructureContext::get_ContextIdent(QString& Value)
{
    TComponent* root = designer_ ? designer_->GetRoot() : nullptr;
    Value = root ? root->Name() : QString();
    return S_OK;
}

HResult TDesignerStructureContext::get_StructureType(QString& Value)
{
    Value = StructureType();
    return S_OK;
}

HResult TDesignerStructureContext::get_ViewOptions(int& Value)
{
    Value = 0;
    return S_OK;
}

HResult TDesignerStructureContext::Get_RootNodeCount(int& Value)
{
    // Asking for the count already builds the tree if needed.
    Value = RootSprig() ? 1 : 0;
    return S_OK;
}

HResult TDesignerStructureContext::GetRootStructureNode(int Index, IPtr<IOTAStructureNode>& Node)
{
    TRootSprig* tree = RootSprig();
    if (!tree || Index != 0) {
        Node = nullptr;
        return E_FAIL;
    }
    Node = NodeOf(tree);
    return S_OK;
}

HResult TDesignerStructureContext::NodeFocused(const IPtr<IOTAStructureNode>&) { return S_OK; }

HResult TDesignerStructureContext::NodeSelected(const IPtr<IOTAStructureNode>& Node)
{
    TSprig* sprig = SprigOf(Node);
    if (!sprig) return E_FAIL;
    // A sprig without a component is accepted but leaves the selection as it is.
    if (designer_ && sprig->Component()) designer_->SelectComponent(sprig->Component());
    return S_OK;
}

HResult TDesignerStructureContext::DefaultNodeAction(const IPtr<IOTAStructureNode>& Node) { return NodeSelected(Node); }

HResult TDesignerStructureContext::NodeEdited(const IPtr<IOTAStructureNode>&) { return E_NOTIMPL; }

HResult TDesignerStructureContext::SameContext(const IPtr<IOTAStructureContext>& Other, bool& Same)
{
    auto* other = dynamic_cast<TDesignerStructureContext*>(Other.get());
    // Two contexts are the same when they share a designer, even if they are separate objects.
    Same = other && other->designer_.get() == designer_.get();
    return S_OK;
}

HResult TDesignerStructureContext::InitPopupMenu(const IPtr<IOTAStructureNode>&, TMenuItem*) { return S_OK; }

HResult TDesignerStructureContext::AddRootNode(const IPtr<IOTAStructureNode>&, int) { return E_NOTIMPL; }

HResult TDesignerStructureContext::RemoveRootNode(const IPtr<IOTAStructureNode>&) { return E_NOTIMPL; }

IPtr<TDesignerStructureContext> ActiveDesignerStructure() { return structureState().current; }

void ShowActivatedDesigner(const IPtr<IDesigner>& Designer)
{
    // Does nothing until installDesignerStructure has run, and again after its handle is released.
    if (structureState().installed) showDesigner(Designer);
}

namespace kx {
// The view follows designers for as long as the returned handle lives.
RegistrationHandle installDesignerStructure()
{
    RegistrationHandle listener = addDesignNotification(IPtr<IDesignNotification>(new TDesignerStructureListener));
    RegistrationHandle holder = addSprigTreeHolder([] {
        if (structureState().current) structureState().current->Release();
    });
    auto handles =
        std::make_shared<std::pair<RegistrationHandle, RegistrationHandle>>(std::move(listener), std::move(holder));
    structureState().installed = true;
    return RegistrationHandle([handles] {
        // Cleared first, so that ShowActivatedDesigner cannot bring a context back during the
        // teardown.
        structureState().installed = false;
        hideDesigner();
        handles->first.reset();
        handles->second.reset();
    });
}
} // namespace kx
