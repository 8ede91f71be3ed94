// The object tree: parents, children, free notification and the designing
// state; the stream's view of it (enclosing parent, stored children).
#include "zuv/Objects.h"

#include "StreamedChildren.h"

#include "rtl/KnownCast.h"

#include <utility>

TZuvObject::TZuvObject(TComponent* owner) : TComponent(owner) {}

TZuvObject::~TZuvObject()
{
    // Listeners first: they may still look at the object.
    const QList<IFreeNotification*> listeners = std::exchange(freeNotify_, {});
    for (IFreeNotification* l : listeners) l->FreeNotification(this);
    // Children with an owner are left to it; the others go with the parent.
    const QList<TZuvObject*> children = std::exchange(children_, {});
    for (TZuvObject* c : children) {
        c->parent_ = nullptr;
        if (!c->QObject::parent()) delete c;
    }
    if (parent_) parent_->detachChild(this);
}

void TZuvObject::detachChild(TZuvObject* child)
{
    if (children_.removeOne(child)) ChildrenChanged();
}

void TZuvObject::SetParent(TZuvObject* parent)
{
    if (parent == parent_) return;
    if (parent) {
        parent->InsertObject(parent->ChildrenCount(), this);
        return;
    }
    TZuvObject* old = parent_;
    parent_ = nullptr;
    old->detachChild(this);
    ParentChanged();
}

void TZuvObject::InsertObject(int index, TZuvObject* child)
{
    if (!child) return;
    for (TZuvObject* p = this; p; p = p->parent_)
        if (p == child) throw Zuv::EInvalidOperation(QStringLiteral("An object cannot be its own parent"));
    if (child->parent_) {
        TZuvObject* old = child->parent_;
        child->parent_ = nullptr;
        old->detachChild(child);
    }
    index = std::clamp(index, 0, ChildrenCount());
    // A parent that takes children mostly takes several.
    if (children_.isEmpty()) children_.reserve(4);
    children_.insert(index, child);
    child->parent_ = this;
    if (designing_) child->SetDesign(true);
    child->ParentChanged();
    ChildrenChanged();
}

void TZuvObject::RemoveObject(TZuvObject* child)
{
    if (child && child->parent_ == this) child->SetParent(nullptr);
}

void TZuvObject::DeleteChildren()
{
    while (!children_.isEmpty()) delete children_.last();
}

int TZuvObject::Index() const { return parent_ ? int(parent_->children_.indexOf(const_cast<TZuvObject*>(this))) : -1; }

void TZuvObject::SetIndex(int index)
{
    if (!parent_) return;
    QList<TZuvObject*>& siblings = parent_->children_;
    index = std::clamp(index, 0, int(siblings.size()) - 1);
    const int from = Index();
    if (from == index) return;
    siblings.move(from, index);
    parent_->ChildrenChanged();
}

TZuvObject* TZuvObject::FindStyleResource(const QString& styleName) const
{
    for (TZuvObject* c : children_) {
        if (c->StyleName.compare(styleName, Qt::CaseInsensitive) == 0) return c;
        if (TZuvObject* deeper = c->FindStyleResource(styleName)) return deeper;
    }
    return nullptr;
}

TZuvObject* TZuvObject::Root()
{
    TZuvObject* o = this;
    while (o->Parent()) o = o->Parent();
    return o;
}

double TZuvObject::AbsoluteOpacity() const
{
    double o = Opacity;
    for (TZuvObject* p = parent_; p; p = p->parent_) o *= p->Opacity;
    return o;
}

void TZuvObject::SetDesign(bool value, bool children)
{
    designing_ = value;
    if (children)
        for (TZuvObject* c : std::as_const(children_)) c->SetDesign(value, true);
}

void TZuvObject::AddFreeNotify(IFreeNotification* listener)
{
    if (listener && !freeNotify_.contains(listener)) freeNotify_.append(listener);
}

void TZuvObject::RemoveFreeNotify(IFreeNotification* listener) { freeNotify_.removeAll(listener); }

HResult TZuvObject::QueryInterface(const TGUID& iid, void** obj)
{
    *obj = nullptr;
    return controller_ ? controller_->QueryInterface(iid, obj) : E_NOINTERFACE;
}

void TZuvObject::SetParentComponent(TComponent* parent)
{
    // Only a stream reader calls this, before the object's properties are
    // read; every parent it reads is loaded after the whole stream, which
    // lays it out once.
    if (auto* p = kx::KnownCast<TZuvObject>(parent)) {
        Zuv::detail::TStreamedChildScope streamed;
        SetParent(p);
    }
}

namespace Zuv::detail {

namespace {
thread_local bool gPlacingStreamedChild = false;
} // namespace

bool PlacingStreamedChild() { return gPlacingStreamedChild; }

TStreamedChildScope::TStreamedChildScope() : outer_(std::exchange(gPlacingStreamedChild, true)) {}

TStreamedChildScope::~TStreamedChildScope() { gPlacingStreamedChild = outer_; }

} // namespace Zuv::detail

void TZuvObject::GetChildren(const std::function<void(TComponent*)>& proc, TComponent*)
{
    const QList<TZuvObject*> children = children_;
    for (TZuvObject* c : children)
        if (c->Stored) proc(c);
}

TCommonCustomForm::TCommonCustomForm(TComponent* owner) : TZuvObject(owner) {}
TCommonCustomForm::~TCommonCustomForm() = default;

void TZuvObject::GetOwnedOutsideTree(TComponent& root, const std::function<void(TComponent*)>& proc)
{
    // Components that are no objects first, then the objects without a
    // parent: those are read back as the root's first children, so the
    // stream read back writes the same order again.
    const QList<TComponent*> owned = root.ComponentList();
    for (TComponent* c : owned)
        if (!dynamic_cast<TZuvObject*>(c)) proc(c);
    for (TComponent* c : owned) {
        auto* z = dynamic_cast<TZuvObject*>(c);
        if (z && !z->Parent() && z->Stored) proc(c);
    }
}

void TCommonCustomForm::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    if (root == this) GetOwnedOutsideTree(*this, proc);
    TZuvObject::GetChildren(proc, root);
}
