/*
 * Provides the tree nodes that stand for ZUV objects and roots, and decides which node may be
 * dropped on which. A target's DragOver hands the question to the dragged node's DragOverTo, while
 * DragDrop checks again, gives the ZUV object its new parent and then moves the node to match.
 * Control and layer nodes build on that drop to keep the moved control within its new parent.
 * Nodes below a frame carry FIsFake, which makes both the question and the drop refuse them.
 */
#include "mdformdesigner/ZuvSprigs.h"

#include "zuv/Controls.h"
#include "zuv/Forms.h"
#include "zuv/Objects3D.h"
#include "zuv/Registration.h"

#include <algorithm>

namespace {

// Builds a class record from a name, the address of the base record and a factory for T. Only the
// base's address is stored, so a base record defined elsewhere need not be initialised yet.
// InheritsFrom tests rely on this chain matching the C++ inheritance.
template <class T>
TDesignRecordClassInfo sprigRecord(const char* name, const TDesignRecordClassInfo* base)
{
    return {QString::fromLatin1(name), base, [](TPersistent* item) -> TSprig* { return new T(item); }};
}

bool acceptsControls(TPersistent* item)
{
    IPtr<Zuv::IControl> control = Supports<Zuv::IControl>(dynamic_cast<TZuvObject*>(item));
    return control && control->GetAcceptsControls();
}

// `object` lies below `ancestor` at any depth (not the same object).
bool isChild(TZuvObject* ancestor, TZuvObject* object)
{
    if (!ancestor || !object) return false;
    for (TZuvObject* p = object->Parent(); p; p = p->Parent())
        if (p == ancestor) return true;
    return false;
}

// Moves the dragged node under the target node in the tree.
void moveNode(TSprig* target, TSprig* dragged)
{
    // A node without a parent, or already under the target, stays where it is. Otherwise Extract
    // takes it out of the old parent and its result goes straight to Add, so the node is moved,
    // not rebuilt.
    if (TSprig* from = dragged->Parent(); from && from != target) target->Add(from->Extract(dragged));
}

} // namespace

const TDesignRecordClassInfo TZuvObjectSprig::Class =
    sprigRecord<TZuvObjectSprig>("TZuvObjectSprig", &TComponentSprig::Class);
const TDesignRecordClassInfo TControlSprig::Class =
    sprigRecord<TControlSprig>("TControlSprig", &TZuvObjectSprig::Class);
const TDesignRecordClassInfo TControl3DSprig::Class =
    sprigRecord<TControl3DSprig>("TControl3DSprig", &TZuvObjectSprig::Class);
const TDesignRecordClassInfo TCustomLayer3DSprig::Class =
    sprigRecord<TCustomLayer3DSprig>("TCustomLayer3DSprig", &TControl3DSprig::Class);
const TDesignRecordClassInfo TZuvControlRootSprig::Class =
    sprigRecord<TZuvControlRootSprig>("TZuvControlRootSprig", &TRootSprig::Class);
const TDesignRecordClassInfo TCommonCustomFormRootSprig::Class =
    sprigRecord<TCommonCustomFormRootSprig>("TCommonCustomFormRootSprig", &TZuvControlRootSprig::Class);
const TDesignRecordClassInfo TDataModuleRootSprig::Class =
    sprigRecord<TDataModuleRootSprig>("TDataModuleRootSprig", &TRootSprig::Class);
const TDesignRecordClassInfo TFrameSprig::Class = sprigRecord<TFrameSprig>("TFrameSprig", &TZuvObjectSprig::Class);

// ---- ZUV objects -------------------------------------------------------------------------------------------

TZuvObjectSprig::TZuvObjectSprig(TPersistent* item) : TComponentSprig(item), FIsContainer(acceptsControls(item)) {}

TZuvObject* TZuvObjectSprig::Object() const { return dynamic_cast<TZuvObject*>(Component()); }

// True when B's object lies below A's in the object tree, at whatever depth. Nodes that are not
// ZUV object nodes answer false.
bool TZuvObjectSprig::HaveDirectDependence(TSprig* A, TSprig* B)
{
    auto* a = dynamic_cast<TZuvObjectSprig*>(A);
    auto* b = dynamic_cast<TZuvObjectSprig*>(B);
    return a && b && isChild(a->Object(), b->Object());
}

bool TZuvObjectSprig::DragOver(TSprig* item) { return item && item->DragOverTo(this); }

bool TZuvObjectSprig::DragOverTo(TSprig* parent)
{
    if (!parent || !dynamic_cast<TZuvControlRootSprig*>(parent->Root())) return false;
    // Dropping a node on itself or on one of its own descendants would close a loop in the parent
    // chain.
    if (parent == this || HaveDirectDependence(this, parent)) return false;
    auto* parentObject = dynamic_cast<TZuvObjectSprig*>(parent);
    if (!parentObject && !dynamic_cast<TZuvControlRootSprig*>(parent)) return false;
    if (FIsFake) return false;
    return !(parentObject && parentObject->FIsFake);
}

bool TZuvObjectSprig::DragDrop(TSprig* item)
{
    auto* dragged = dynamic_cast<TZuvObjectSprig*>(item);
    // The owner test keeps a move within one owner; a node from elsewhere is refused even when
    // DragOver would have allowed it.
    if (!dragged || dragged->Owner() != Owner() || dragged == this || dragged->FIsFake || FIsFake) return false;
    TZuvObject* object = dragged->Object();
    if (!object || !Object() || isChild(object, Object())) return false;
    // The object moves first and the node follows. A drop on the present parent still sets the
    // parent, but leaves the node's position alone.
    object->SetParent(Object());
    moveNode(this, dragged);
    return true;
}

// ---- controls ---------------------------------------------------------------------------------------------

TControlSprig::TControlSprig(TPersistent* item) : TZuvObjectSprig(item)
{
    // The flag serves as index, 0 for a plain control and 1 for a container. The base constructor
    // has set it by now.
    ImageIndex = CUIControlImageIndex[FIsContainer];
}

bool TControlSprig::DragDrop(TSprig* item)
{
    IPtr<Zuv::IAlignableObject> control;
    if (auto* dragged = dynamic_cast<TControlSprig*>(item))
        control = Supports<Zuv::IAlignableObject>(dragged->Object());
    if (!control) return TZuvObjectSprig::DragDrop(item);
    // Size and position are read before the base drop, so the bounds applied below are those from
    // before the change of parent.
    const double w = control->GetWidth(), h = control->GetHeight();
    double l = control->GetLeft(), t = control->GetTop();
    if (!TZuvObjectSprig::DragDrop(item)) return false;
    if (IPtr<Zuv::IAlignableObject> parent = Supports<Zuv::IAlignableObject>(Object())) {
        const double rw = parent->GetWidth() - w, rh = parent->GetHeight() - h;
        // A parent 200 wide and a control 50 wide leave 150, so a left of 180 becomes 150. When
        // the control fills or exceeds the parent the position is kept, which also spares clamp an
        // upper limit below 0.
        if (rw > 0) l = std::clamp(l, 0.0, rw);
        if (rh > 0) t = std::clamp(t, 0.0, rh);
    }
    control->SetBounds(l, t, w, h);
    return true;
}

TControl3DSprig::TControl3DSprig(TPersistent* item) : TZuvObjectSprig(item)
{
    ImageIndex = CUIControlImageIndex[FIsContainer];
}

bool TCustomLayer3DSprig::DragDrop(TSprig* item)
{
    if (!TZuvObjectSprig::DragDrop(item)) return false;
    auto* dragged = dynamic_cast<TControlSprig*>(item);
    // From here on the drop has succeeded, so a node that cannot be placed on the layer still
    // answers true; it merely keeps its bounds.
    if (!dragged) return true;
    IPtr<Zuv::IAlignableObject> control = Supports<Zuv::IAlignableObject>(dragged->Object());
    auto* layer = dynamic_cast<Zuv::TControl3D*>(Object());
    if (!control || !layer) return true;
    const double w = control->GetWidth(), h = control->GetHeight();
    // Raised to 0 first, then lowered to the far edge: a control larger
    // than the layer ends flush with that edge.
    const double x = std::min(std::max(control->GetLeft(), 0.0), layer->Width - w);
    const double y = std::min(std::max(control->GetTop(), 0.0), layer->Height - h);
    control->SetBounds(x, y, w, h);
    return true;
}

// ---- roots --------------------------------------------------------------------------------------------------

TZuvControlRootSprig::TZuvControlRootSprig(TPersistent* item) : TRootSprig(item)
{
    ImageIndex = CUIControlImageIndex[acceptsControls(item)];
}

bool TZuvControlRootSprig::DragOver(TSprig* item)
{
    auto* object = dynamic_cast<TZuvObjectSprig*>(item);
    return object && object->DragOverTo(this);
}

bool TZuvControlRootSprig::DragDrop(TSprig* item)
{
    // Only nodes owned by this root are taken. ZUV object nodes are reparented here, the others go
    // to the general TSprig drop.
    if (!item || item->Owner() != this) return false;
    if (auto* dragged = dynamic_cast<TZuvObjectSprig*>(item)) {
        auto* root = dynamic_cast<TZuvObject*>(Component());
        if (!root || !dragged->Object() || dragged->IsFake()) return false;
        dragged->Object()->SetParent(root);
        moveNode(this, dragged);
        return true;
    }
    return TSprig::DragDrop(item);
}

TCommonCustomFormRootSprig::TCommonCustomFormRootSprig(TPersistent* item) : TZuvControlRootSprig(item)
{
    ImageIndex = 9;
}

TDataModuleRootSprig::TDataModuleRootSprig(TPersistent* item) : TRootSprig(item) { ImageIndex = 5; }

bool TDataModuleRootSprig::AcceptsClass(TPersistentClass cls)
{
    TPersistentClass styled = Zuv::FindZuvClass(QStringLiteral("TStyledControl"));
    // The class is looked up by name, so if it is not found the test is skipped and the base class
    // decides alone.
    if (cls && styled && cls->InheritsFrom(styled)) return false;
    return TRootSprig::AcceptsClass(cls);
}

bool TDataModuleRootSprig::DragOver(TSprig* item)
{
    return item && item->Owner() == this && !dynamic_cast<TControlSprig*>(item) && dynamic_cast<TComponentSprig*>(item);
}

// Applies the rule of DragOver to a class record, as no node exists yet while a palette item
// hovers.
bool TDataModuleRootSprig::PaletteOver(TSprigClass sprigClass, TPersistentClass)
{
    return sprigClass && !sprigClass->InheritsFrom(&TControlSprig::Class)
           && sprigClass->InheritsFrom(&TComponentSprig::Class);
}

// ---- frames -------------------------------------------------------------------------------------------------

TFrameSprig::TFrameSprig(TPersistent* item) : TZuvObjectSprig(item)
{
    // Overrides what the base constructor worked out from the item, yet the image below remains
    // the container one.
    FIsContainer = false;
    ImageIndex = CUIControlImageIndex[1];
}

void TFrameSprig::FigureChildren()
{
    // The base runs first, so Find can meet the nodes it made and only the owned components still
    // lacking one get a node here.
    TZuvObjectSprig::FigureChildren();
    TComponent* frame = Component();
    TRootSprig* root = Root();
    if (!frame || !root) return;
    for (TComponent* owned : frame->ComponentList()) {
        TSprig* node = root->Find(owned);
        if (!node) {
            std::unique_ptr<TSprig> made = CreateSprig(FindBestSprigClass(ClassOf(*owned)), owned);
            // A component for which no sprig could be created still appears, as a plain component
            // node.
            if (!made) made = std::make_unique<TComponentSprig>(owned);
            made->SetOwner(this);
            node = Add(std::move(made));
        }
        // Found and newly made nodes alike are marked, so the frame's own ZUV objects can neither
        // be dragged away nor receive a drop.
        if (auto* object = dynamic_cast<TZuvObjectSprig*>(node)) object->FIsFake = true;
    }
}
