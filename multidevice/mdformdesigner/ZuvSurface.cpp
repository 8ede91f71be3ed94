/*
 * Puts a ZUV form on a design surface: it turns points and objects into items, places new
 * components, and keeps icons and grab handles in step with the design. Points go through HitTest
 * to an object, and GetItem wraps that object in the item the host works with. Changes arrive the
 * other way, from the host's notifications through TSurfaceNotifier to InstanceInserted,
 * InstanceRemoved and SelectionChanged. The constructor connects the surface to form, host and
 * notifications, and Close takes these ties apart again. After Close the handles are null and the
 * icon list is empty, which is why later calls test handles_ first.
 */
#include "mdformdesigner/ZuvSurface.h"

#include "mdformdesigner/ZuvDropTarget.h"
#include "mdformdesigner/ZuvGrabHandles.h"
#include "mdformdesigner/ZuvSurfaceItems.h"

#include "hostdesign/DesignerDevices.h"
#include "loom/Classes.h"
#include "rtl/Exceptions.h"
#include "rtl/KnownCast.h"
#include "zuv/Registration.h"

#include <QCursor>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace ZuvSurface {

namespace {

// The rounded rectangle of an aligned object, relative to its parent.
QRect roundedRect(Zuv::IAlignableObject& a)
{
    // The edges are rounded, not the size, so objects that touch stay touching. A left of 10.4 and
    // a width of 20.3 give 10 and 31; QRect's corner is inclusive, so it becomes 30 and the result
    // is 21 wide.
    const double x = a.GetLeft(), y = a.GetTop();
    return QRect(QPoint(int(std::lround(x)), int(std::lround(y))),
                 QPoint(int(std::lround(x + a.GetWidth())) - 1, int(std::lround(y + a.GetHeight())) - 1));
}

// The first child (last to first) that accepts controls, answers the
// alignment interface and holds the local point; a deeper hit replaces it.
TZuvObject* hitChildren(TZuvObject* object, const Zuv::TPointF& screenPoint, const Zuv::TPointF& localPoint)
{
    const QPoint p(int(std::lround(localPoint.x())), int(std::lround(localPoint.y())));
    // Later children are tried first, so of two overlapping siblings the later one is hit.
    for (int i = object->ChildrenCount() - 1; i >= 0; --i) {
        TZuvObject* child = object->Children(i);
        IPtr<Zuv::IControl> control = Supports<Zuv::IControl>(child);
        // A child that does not accept controls is passed over together with everything below it.
        if (!control || !control->GetAcceptsControls()) continue;
        IPtr<Zuv::IAlignableObject> aligned = Supports<Zuv::IAlignableObject>(child);
        if (!aligned || !roundedRect(*aligned).contains(p)) continue;
        // The point is converted afresh from screen coordinates at each level, so rounding does
        // not add up on the way down.
        if (child->ChildrenCount() > 0)
            if (TZuvObject* deeper = hitChildren(child, screenPoint, control->ScreenToLocal(screenPoint)))
                return deeper;
        return child;
    }
    return nullptr;
}

} // namespace

// For a form its own ControlAt is asked first, and the search for containers is only the fallback;
// other objects go straight to that search. Null means nothing was hit, and the callers put the
// root in its place.
TZuvObject* HitTest(TZuvObject* object, const Zuv::TPointF& clientPoint)
{
    if (!object) return nullptr;
    if (auto* form = dynamic_cast<Zuv::TCustomForm*>(object)) {
        const Zuv::TPointF screen = form->ClientToScreen(clientPoint);
        if (Zuv::TControl* hit = form->ControlAt(clientPoint)) return hit;
        return hitChildren(form, screen, clientPoint);
    }
    IPtr<Zuv::IControl> control = Supports<Zuv::IControl>(object);
    if (!control) return nullptr;
    // A point of an object other than a form is its own local point.
    return hitChildren(object, control->LocalToScreen(clientPoint), clientPoint);
}

// Lists the ZUV tree first, each parent before its children, then the components the root owns. An
// object can turn up in both passes, and the set keeps it at its first position. The root itself
// is not listed.
QList<TPersistent*> TabCycle(TComponent* root, TComponent* form, const std::function<bool(TZuvObject*)>& skip,
                             const std::function<bool(TComponent*)>& isNoIconComponent)
{
    QList<TPersistent*> list;
    QSet<TPersistent*> seen;
    const auto add = [&](TPersistent* p) {
        if (seen.contains(p)) return;
        seen.insert(p);
        list.append(p);
    };
    if (auto* zroot = dynamic_cast<TZuvObject*>(root)) {
        std::function<void(TZuvObject*)> walk = [&](TZuvObject* parent) {
            for (int i = 0; i < parent->ChildrenCount(); ++i) {
                TZuvObject* child = parent->Children(i);
                // Leaving out a child here also leaves its subtree out of the walk.
                if (child->Owner() != form || (skip && skip(child))) continue;
                add(child);
                walk(child);
            }
        };
        walk(zroot);
    }
    if (root)
        for (TComponent* c : root->ComponentList()) {
            if (c->Owner() == root && !(isNoIconComponent && isNoIconComponent(c))) add(c);
        }
    return list;
}

int TabStep(int count, int index, bool forward)
{
    if (count <= 0) return -1;
    // An index of -1 means the current object is not in the list. It is placed so that the step
    // lands on the first entry going forward and on the last going back: with 5 entries, 4 steps
    // to 0 and 0 steps to 4.
    if (index < 0) index = forward ? count - 1 : 0;
    if (forward) return index + 1 >= count ? 0 : index + 1;
    return (index == 0 ? count : index) - 1;
}

// Shifts first, then turns negative sizes positive. A rectangle dragged from x 30 back to 10 with
// the origin at 5 runs from 25 to 5 after the shift and ends as 5 to 25.
Zuv::TRectF RelativeNormalized(const Zuv::TRectF& rect, const Zuv::TPointF& origin)
{
    return rect.translated(-origin).normalized();
}

QList<TPersistent*> VisibleSelection(const QList<TPersistent*>& selection)
{
    // A form or frame selected alone is kept as it is. In a larger selection it has to pass the
    // control test like the rest.
    if (selection.size() == 1) {
        TPersistent* only = selection.first();
        if (dynamic_cast<Zuv::TForm*>(only) || dynamic_cast<Zuv::TFrame*>(only) || dynamic_cast<Zuv::TForm3D*>(only))
            return selection;
    }
    QList<TPersistent*> kept;
    for (TPersistent* p : selection)
        if (dynamic_cast<Zuv::TControl*>(p)) kept.append(p);
    return kept;
}

bool ZUVIsContainer(TPersistent* persistent)
{
    auto* object = dynamic_cast<TZuvObject*>(persistent);
    if (!object) return false;
    // Forms count as containers without being asked for the control interface.
    if (dynamic_cast<TCommonCustomForm*>(object)) return true;
    IPtr<Zuv::IControl> control = Supports<Zuv::IControl>(object);
    return control && control->GetAcceptsControls();
}

bool ItemContains(TComponent* owner, TPersistent* other)
{
    auto* component = dynamic_cast<TComponent*>(other);
    if (!owner || !component) return false;
    auto* object = dynamic_cast<TZuvObject*>(component);
    // Ownership decides only for components without a ZUV parent. An object that has one is judged
    // by its parent chain alone, even if the owner owns it.
    if ((!object || !object->Parent()) && component->Owner() == owner) return true;
    // The chain starts at the object itself, so an object contains itself.
    for (TZuvObject* p = object; p; p = p->Parent())
        if (p == owner) return true;
    return false;
}

// ---- TZuvDesignSurface --------------------------------------------------------------------------------

namespace {

// Hands the host's design notifications to the surface while it lives.
class TSurfaceNotifier : public TInterfacedObject, public IDesignNotification {
public:
    KX_INTERFACES(IDesignNotification)
    explicit TSurfaceNotifier(TZuvDesignSurface* surface) : surface_(surface) {}
    // Components that join or leave the root's design through its designer
    // (made for it, pasted, deleted) come and go on the surface.
    void ItemDeleted(const IPtr<IDesigner>& Designer, TPersistent* Item) override
    {
        // Notifications come in for other designers as well; only those of this surface's designer
        // are passed on.
        if (surface_ && Designer.get() == surface_->Designer()) surface_->InstanceRemoved(Item);
    }
    void ItemInserted(const IPtr<IDesigner>& Designer, TPersistent* Item) override
    {
        if (surface_ && Designer.get() == surface_->Designer())
            if (auto* component = dynamic_cast<TComponent*>(Item)) surface_->InstanceInserted(component);
    }
    void ItemsModified(const IPtr<IDesigner>&) override {}
    void SelectionChanged(const IPtr<IDesigner>& Designer, const IPtr<IDesignerSelections>&) override
    {
        if (surface_ && Designer.get() == surface_->Designer()) surface_->SelectionChanged();
    }
    void DesignerOpened(const IPtr<IDesigner>&, bool) override {}
    void DesignerClosed(const IPtr<IDesigner>&, bool) override {}

private:
    // A plain pointer that nothing here clears. The surface therefore has to drop notification_
    // before it goes, as Close and the destructor do.
    TZuvDesignSurface* surface_;
};

} // namespace

TZuvDesignSurface::TZuvDesignSurface(const IPtr<IHostForm>& form, TZuvObject* container, TComponent* root,
                                     ISurfaceHost* host, const IPtr<IEditHandler>& editHandler, IDesigner* designer)
    : TDesignSurface(root, designer), container_(container)
{
    auto* zform = form ? dynamic_cast<TCommonCustomForm*>(form->GetForm()) : nullptr;
    // A missing form or one of another kind stops construction here, before items, handles or
    // notifications exist.
    if (!zform) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    form_ = zform;
    MakeRootItems(container);
    handles_ = new TGrabHandles(this);
    // The counted reference keeps the handles alive, while handles_ is the typed view of the same
    // object. Both are set and cleared together.
    handlesRef_ = IPtr<IGrabHandles>(handles_);
    SetGrabHandles(handlesRef_);
    if (auto* custom = dynamic_cast<Zuv::TCustomForm*>(zform))
        custom->SetDesigner(IPtr<Zuv::IDesignerHook>(static_cast<Zuv::IDesignerHook*>(this)));
    SetHost(host);
    editHandler_ = editHandler;
    form->SetDesigning(true);
    SetDisplayGrid(true);
    SetGridSize({8, 8});
    // Needs the host set above, since makeIcons asks it which frames to enter.
    makeIcons(root);
    notification_ = kx::addDesignNotification(IPtr<IDesignNotification>(new TSurfaceNotifier(this)));
    dropTarget_ = std::make_unique<TZuvDesignerDropTarget>(this);
}

TZuvDesignSurface::~TZuvDesignSurface()
{
    // Covers a surface destroyed without Close; after Close these two resets find nothing left to
    // release.
    dropTarget_.reset();
    InputHandler().Cancel();
    notification_.reset();
}

void TZuvDesignSurface::Close()
{
    dropTarget_.reset();
    notification_.reset();
    InputHandler().Cancel();
    if (handles_) handles_->Hide();
    if (auto* custom = dynamic_cast<Zuv::TCustomForm*>(form_.data()))
        if (custom->Designer().get() == static_cast<Zuv::IDesignerHook*>(this)) custom->SetDesigner({});
    editHandler_ = nullptr;
    // The list is emptied before the first Free, so code that runs while an icon is freed finds no
    // icons here.
    for (const IPtr<IComponentIcon>& icon : std::exchange(icons_, {})) icon->Free();
    handles_ = nullptr;
    handlesRef_ = nullptr;
    TDesignSurface::Close();
}

// The order of the tests is the priority: an icon's component, the container, a root outside the
// ZUV classes, the custom module's own item, and last the standard one. Null gives an empty item.
IPtr<IItem> TZuvDesignSurface::GetItem(TPersistent* Object)
{
    if (!Object) return {};
    if (!icons_.isEmpty())
        if (IPtr<IComponentIcon> icon = IconOf(dynamic_cast<TComponent*>(Object))) return IconItem(icon);
    if (Object == container_.data() && GetRootItem()) return GetRootItem();
    TComponent* root = RootComponent();
    if (Object == root && root && !kx::KnownCast<TZuvObject>(root))
        return IPtr<IItem>(new TComponentRootItem(root, Designer(), container_.data()));
    IPtr<IItem> item;
    if (ISurfaceHost* host = Host())
        if (IPtr<IItemProvider> provider = Supports<IItemProvider>(host->GetCustomModule()))
            provider->GetItem(Object, IPtr<IComponentDesignSurface>(this), item);
    if (!item) item = MakeItem(Object);
    return item;
}

IPtr<IItem> TZuvDesignSurface::MakeItem(TPersistent* Object) { return ZuvSurface::MakeItem(Object, Designer(), this); }

IPtr<IItem> TZuvDesignSurface::ItemAtPoint(const QPoint& ClientPoint)
{
    if (TZuvObject* hit = HitTest(form_, QPointF(ClientPoint))) return GetItem(hit);
    return GetRootItem();
}

TPersistent* TZuvDesignSurface::ObjectAtPoint(const Zuv::TPointF& clientPoint)
{
    if (TZuvObject* hit = HitTest(form_, clientPoint)) return hit;
    return RootComponent();
}

TPersistent* TZuvDesignSurface::NextObject(TPersistent* current, bool forward)
{
    const QList<TPersistent*> list = TabCycle(
        RootComponent(), form_,
        [this](TZuvObject* o) {
            // The surface's own helpers, known by the tool tag or as designer controls, are not
            // stops for the Tab key.
            if (o->TagObject == static_cast<QObject*>(&toolTag_)) return true;
            IPtr<Zuv::IDesignerControl> d = Supports<Zuv::IDesignerControl>(o);
            return d && d->IsDesignerControl();
        },
        IsNoIconComponent);
    // With nothing to step to, the current object is handed back. The root is not in the list, so
    // from there a step goes to the first or last entry.
    if (list.isEmpty()) return current;
    return list.at(TabStep(int(list.size()), int(list.indexOf(current)), forward));
}

IPtr<IItem> TZuvDesignSurface::FindNextItem(const IPtr<IItem>& Item, bool Forward)
{
    // An item without a persistent gives a null current object, which the list does not contain,
    // so stepping starts at one end. The root item is the answer when the list is empty too.
    IPtr<IInternalItem> internal = Supports<IInternalItem>(Item);
    TPersistent* current = internal ? internal->GetPersistent() : nullptr;
    // An item whose component was freed answers the root item.
    TPersistent* next = NextObject(current, Forward);
    return next ? GetItem(next) : GetRootItem();
}

IPtr<IDragBoxes> TZuvDesignSurface::MakeDragBoxes(const IPtr<IItem>& Item)
{
    TZuvObject* widget = ZuvObjectOf(Item);
    if (!widget) widget = container_.data();
    return IPtr<IDragBoxes>(static_cast<IDragBoxesEx*>(new TZuvDragBoxes(widget, this)));
}

IPtr<IItem> TZuvDesignSurface::CreateComponentIn(const IPtr<IItem>& Parent, const QRect& Rect)
{
    return CreateComponentOf(CurrentClass, Parent, Rect);
}

// Climbs from the item under the point to the nearest container and settles for the root item if
// none is found.
IPtr<IItem> TZuvDesignSurface::ContainerItemAt(const QPoint& ClientPoint)
{
    IPtr<IItem> item = ItemAtPoint(ClientPoint);
    while (item && !item->IsContainer()) item = item->GetParent();
    return item ? item : GetRootItem();
}

IPtr<IItem> TZuvDesignSurface::CreateComponentOf(TPersistentClass cls, const IPtr<IItem>& Parent, const QRect& Rect)
{
    IDesigner* designer = Designer();
    TZuvObject* parent = ZuvObjectOf(Parent);
    // Only a class of the ZUV class group, only into a container.
    if (!designer || !cls || !parent || Locked || !Parent->IsContainer()) return {};
    if (ClassGroupOf(cls) != Zuv::ZuvObjectClass()) return {};
    QRectF rect(Rect);
    // Inside a 3D control the rectangle is taken relative to the parent's top left corner and
    // normalised; for other parents it is used as given.
    if (dynamic_cast<TControl3DItem*>(Parent.get())) rect = RelativeNormalized(rect, Parent->GetBoundsRect().topLeft());
    TComponent* made = designer->CreateComponent(cls);
    if (auto* object = dynamic_cast<TZuvObject*>(made)) {
        object->SetParent(parent);
        object->SetDesign(true, true);
    }
    if (auto* control = dynamic_cast<Zuv::TControl*>(made)) {
        // An empty rectangle, as from a click without dragging, gives a position only and the
        // control keeps its own size.
        if (Rect.size() == QSize(0, 0))
            control->SetBounds(rect.left(), rect.top(), control->Width(), control->Height());
        else control->SetBounds(rect.left(), rect.top(), rect.width(), rect.height());
    }
    designer->SelectComponent(made);
    return GetItem(made);
}

QPoint TZuvDesignSurface::GetCursorPos() { return ScreenToClient(QCursor::pos()); }

void TZuvDesignSurface::ApplyDesignerOptions(const TDesignerOptions& options)
{
    TDesignSurface::ApplyDesignerOptions(options);
    IDesigner* designer = Designer();
    // Hiding the icons would leave invisible components selected, so the selection is reduced to
    // its controls first. A button and a timer selected together leave the button; a timer alone
    // leaves nothing and clears the selection.
    if (!options.ShowNonVisualComponents && designer) {
        IPtr<IDesignerSelections> current(new TDesignerSelections);
        designer->GetSelections(current);
        QList<TPersistent*> selection;
        for (int i = 0; i < current->GetCount(); ++i) selection.append(current->Get(i));
        const QList<TPersistent*> kept = VisibleSelection(selection);
        if (kept.isEmpty()) {
            designer->ClearSelection();
        } else {
            IPtr<IDesignerSelections> next(new TDesignerSelections);
            for (TPersistent* p : kept) next->Add(p);
            designer->SetSelections(next);
        }
    }
    for (const IPtr<IComponentIcon>& icon : icons_) {
        icon->SetShowCaption(options.ShowCaptions);
        icon->SetVisible(options.ShowNonVisualComponents);
    }
    BringToFront();
    UpdateIcons();
}

void TZuvDesignSurface::SelectionChanged()
{
    if (!handles_) return;
    const QList<TPersistent*> selection = Selection();
    // Handles are for exactly one object. An empty or multiple selection passes an empty item.
    handles_->SetSelection(selection.size() == 1 ? GetItem(selection.first()) : IPtr<IItem>());
    handles_->Update();
}

IPtr<IComponentIcon> TZuvDesignSurface::IconOf(TComponent* Component) const
{
    if (!Component) return {};
    for (const IPtr<IComponentIcon>& icon : icons_)
        if (icon->GetComponent() == Component) return icon;
    return {};
}

IPtr<IItem> TZuvDesignSurface::IconItem(const IPtr<IComponentIcon>& Icon)
{
    if (!Icon) return {};
    TZuvObject* parent = Icon->GetParentObject();
    // A component lying directly on the container, or with no parent object, hangs under the root
    // item; otherwise GetItem supplies the item of its parent.
    const IPtr<IItem> parentItem = !parent || parent == container_.data() ? GetRootItem() : GetItem(parent);
    return IPtr<IItem>(new TContainedComponentItem(Icon->GetComponent(), Designer(), parentItem, Icon));
}

void TZuvDesignSurface::makeIconIfDue(TComponent* Component, bool Show)
{
    IPtr<IComponentIconMaker> maker = ComponentIconMaker();
    // At most one icon per component: a second call for the same one does nothing. The maker may
    // also decline, and then nothing is stored.
    if (!maker || !Component || IconOf(Component)) return;
    if (IPtr<IComponentIcon> icon = maker->MakeIcon(this, Component, Show)) icons_.append(icon);
}

void TZuvDesignSurface::makeIcons(TComponent* Owner)
{
    if (!Owner || !ComponentIconMaker()) return;
    ISurfaceHost* host = Host();
    for (TComponent* c : Owner->ComponentList()) {
        makeIconIfDue(c, false);
        // The components inside a frame get icons only if the host says that frame may be
        // modified.
        if (host && host->ModifiableFrame(c)) makeIcons(c);
    }
}

void TZuvDesignSurface::BringToFront()
{
    for (const IPtr<IComponentIcon>& icon : icons_) icon->BringToFront();
    // Placing the handles again brings them in front.
    if (handles_) handles_->Update();
}

void TZuvDesignSurface::SyncIcons()
{
    for (const IPtr<IComponentIcon>& icon : icons_) icon->Sync();
}

void TZuvDesignSurface::UpdateIcons()
{
    for (const IPtr<IComponentIcon>& icon : icons_) icon->Update();
    if (handles_) handles_->Update();
}

void TZuvDesignSurface::InstanceInserted(TComponent* Component)
{
    TDesignSurface::InstanceInserted(Component);
    if (!Component) return;
    makeIconIfDue(Component, true);
    if (ISurfaceHost* host = Host())
        if (host->ModifiableFrame(Component))
            for (TComponent* c : Component->ComponentList()) InstanceInserted(c);
}

// Object must still be alive here, as the casts look into it. Its icon leaves the list before
// being freed.
void TZuvDesignSurface::InstanceRemoved(TPersistent* Object)
{
    if (IPtr<IComponentIcon> icon = IconOf(dynamic_cast<TComponent*>(Object))) {
        icons_.removeAll(icon);
        icon->Free();
    }
    if (dynamic_cast<Zuv::TControl*>(Object))
        if (auto* custom = dynamic_cast<Zuv::TCustomForm*>(form_.data())) custom->Invalidate();
    if (handles_ && handles_->GetSelection()) {
        IPtr<IInternalItem> internal = Supports<IInternalItem>(handles_->GetSelection());
        // The handles let go of the removed object, and also of an item whose persistent is
        // already gone. A selection of another object stays.
        if (!internal || !internal->GetPersistent() || internal->GetPersistent() == Object) handles_->SetSelection({});
    }
}

QPoint TZuvDesignSurface::ClientToScreen(const QPoint& point)
{
    auto* custom = dynamic_cast<Zuv::TCustomForm*>(form_.data());
    if (!custom) return point;
    const QPointF p = custom->ClientToScreen(QPointF(point));
    // Rounds to the nearest pixel instead of cutting off, as ScreenToClient does. Both return the
    // point unchanged when there is no custom form.
    return {int(std::lround(p.x())), int(std::lround(p.y()))};
}

QPoint TZuvDesignSurface::ScreenToClient(const QPoint& point)
{
    auto* custom = dynamic_cast<Zuv::TCustomForm*>(form_.data());
    if (!custom) return point;
    const QPointF p = custom->ScreenToClient(QPointF(point));
    return {int(std::lround(p.x())), int(std::lround(p.y()))};
}

void TZuvDesignSurface::Modified() { TDesignSurface::Modified(); }

void TZuvDesignSurface::Notification(TComponent* component, int operation)
{
    if (!form_ || !component) return;
    // Zero stands for insertion, and every other value is treated as removal.
    if (operation == 0) InstanceInserted(component);
    else InstanceRemoved(component);
}

bool TZuvDesignSurface::IsSelected(TPersistent* instance)
{
    if (!instance) return false;
    const QList<TPersistent*> selection = Selection();
    if (selection.isEmpty()) return false;
    // The shape of an icon stands for the icon's component.
    for (const IPtr<IComponentIcon>& icon : icons_)
        if (icon->GetVisual() == instance) return selection.contains(icon->GetComponent());
    return selection.contains(instance);
}

// A form embedded in another asks the outermost one, so both view queries below answer for the
// whole.
TZuvObject* TZuvDesignSurface::outermostForm() const
{
    TZuvObject* o = form_;
    while (o && o->Parent()) o = o->Parent();
    return o;
}

bool TZuvDesignSurface::IsView()
{
    IPtr<IViewDesignSupport> view = Supports<IViewDesignSupport>(outermostForm());
    return view && view->GetIsView();
}

bool TZuvDesignSurface::GetHasFixedSize()
{
    IPtr<IViewDesignSupport> view = Supports<IViewDesignSupport>(outermostForm());
    return view && view->GetHasFixedSize();
}

void TZuvDesignSurface::DesignerModified(bool activate)
{
    IDesigner* designer = Designer();
    if (!designer) return;
    designer->Modified();
    if (activate) designer->Activate();
}

// Refuses a name by throwing and returns quietly if it is fine. An empty name fails the pattern,
// which allows plain letters, digits and underscores with no leading digit.
void TZuvDesignSurface::ValidateRename(TComponent* component, const QString& currentName, const QString& newName)
{
    Q_UNUSED(currentName);
    if (!form_) return;
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ident.match(newName).hasMatch())
        throw Exception(QStringLiteral("'%1' is not a valid component name").arg(newName));
    TComponent* root = RootComponent();
    if (root) {
        // The root is added by hand because its own component list does not contain it.
        QList<TComponent*> all{root};
        all.append(root->ComponentList());
        // The component itself is left out, so changing button1 to Button1 passes, while another
        // component named BUTTON1 blocks it.
        for (TComponent* c : all)
            if (c != component && c->Name().compare(newName, Qt::CaseInsensitive) == 0)
                throw Exception(QStringLiteral("A component named %1 already exists").arg(newName));
    }
    // When the root is not the form itself, the form only hosts it and takes the root's new name
    // as caption. This comes after the checks, so a refused name leaves the caption alone.
    if (component && component == root && static_cast<TComponent*>(form_.data()) != root)
        if (auto* custom = dynamic_cast<Zuv::TCustomForm*>(form_.data())) custom->Caption = newName;
}

void TZuvDesignSurface::SelectComponent(TPersistent* instance)
{
    if (IDesigner* designer = Designer()) designer->SelectComponent(instance);
}

IPtr<IComponentDesignSurface> GetZuvDesignSurface(const IPtr<IHostForm>& form, TZuvObject* container, TComponent* root,
                                                  ISurfaceHost* host, const IPtr<IEditHandler>& editHandler,
                                                  IDesigner* designer)
{
    // The constructor's EInvalidCast for an unsuitable form passes through to the caller.
    return IPtr<IComponentDesignSurface>(new TZuvDesignSurface(form, container, root, host, editHandler, designer));
}

} // namespace ZuvSurface
