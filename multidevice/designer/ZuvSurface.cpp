/*
 * Ties a designed form to its designer: it finds the object at a point, steps through objects in
 * tab order, trims the selection when non-visual components are hidden and checks new names. The
 * free functions hold the rules and take what they need as arguments; TZuvDesignSurface feeds them
 * its form, root and designer. Its constructor hooks the surface into the form and Close unhooks
 * it. The designer may be null, in which case calls meant for it do nothing or give a plain
 * default.
 */
#include "mdformdesigner/ZuvSurface.h"

#include "hostdesign/DesignerDevices.h"
#include "rtl/Exceptions.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace ZuvSurface {

namespace {

// The rounded rectangle of an aligned object, relative to its parent.
QRect roundedRect(Zuv::IAlignableObject& a)
{
    // The edges are rounded, not the size, so neighbours meet without gap or overlap: left 0.4 and
    // width 10.2 cover pixels 0 to 10, and an object starting at 10.6 begins at 11. The 1 is taken
    // off because QRect's corner belongs to the rectangle.
    const double x = a.GetLeft(), y = a.GetTop();
    return QRect(QPoint(int(std::lround(x)), int(std::lround(y))),
                 QPoint(int(std::lround(x + a.GetWidth())) - 1, int(std::lround(y + a.GetHeight())) - 1));
}

// The first child (last to first) that accepts controls, answers the
// alignment interface and holds the local point; a deeper hit replaces it.
TZuvObject* hitChildren(TZuvObject* object, const Zuv::TPointF& screenPoint, const Zuv::TPointF& localPoint)
{
    const QPoint p(int(std::lround(localPoint.x())), int(std::lround(localPoint.y())));
    // Runs backwards so that the later of two overlapping children wins.
    for (int i = object->ChildrenCount() - 1; i >= 0; --i) {
        TZuvObject* child = object->Children(i);
        IPtr<Zuv::IControl> control = Supports<Zuv::IControl>(child);
        // A child that refuses controls is passed over together with everything inside it.
        if (!control || !control->GetAcceptsControls()) continue;
        IPtr<Zuv::IAlignableObject> aligned = Supports<Zuv::IAlignableObject>(child);
        if (!aligned || !roundedRect(*aligned).contains(p)) continue;
        // The screen point goes down unchanged and each level derives its own local point from it,
        // so the children's rectangles are always compared in their parent's coordinates.
        if (child->ChildrenCount() > 0)
            if (TZuvObject* deeper = hitChildren(child, screenPoint, control->ScreenToLocal(screenPoint))) return deeper;
        return child;
    }
    return nullptr;
}

} // namespace

// Answers null when nothing is hit; ObjectAtPoint turns that into the root.
TZuvObject* HitTest(TZuvObject* object, const Zuv::TPointF& clientPoint)
{
    if (!object) return nullptr;
    if (auto* form = dynamic_cast<Zuv::TCustomForm*>(object)) {
        const Zuv::TPointF screen = form->ClientToScreen(clientPoint);
        // The form's own search goes first; the walk over the children serves only when it finds
        // nothing.
        if (Zuv::TControl* hit = form->ControlAt(clientPoint)) return hit;
        return hitChildren(form, screen, clientPoint);
    }
    IPtr<Zuv::IControl> control = Supports<Zuv::IControl>(object);
    if (!control) return nullptr;
    // A point of an object other than a form is its own local point.
    return hitChildren(object, control->LocalToScreen(clientPoint), clientPoint);
}

// Collects in two passes: the children of root depth first, each parent before its children, then
// the components root owns. An object met in both keeps its place from the first pass. A root that
// is no TZuvObject gets the second pass only, and a null root gives an empty list.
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
                // Skipping a child drops its whole subtree from this pass.
                if (child->Owner() != form || (skip && skip(child))) continue;
                add(child);
                walk(child);
            }
        };
        walk(zroot);
    }
    if (root)
        for (int i = 0; i < root->ComponentCount(); ++i) {
            TComponent* c = root->Components(i);
            if (c->Owner() == root && !(isNoIconComponent && isNoIconComponent(c))) add(c);
        }
    return list;
}

// Wraps at both ends and answers -1 for an empty list. With 3 entries, forward from 2 gives 0 and
// back from 0 gives 2.
int TabStep(int count, int index, bool forward)
{
    if (count <= 0) return -1;
    // A negative index means there is no current entry; it is placed so that the step lands on the
    // first entry going forward and on the last going back.
    if (index < 0) index = forward ? count - 1 : 0;
    if (forward) return index + 1 >= count ? 0 : index + 1;
    return (index == 0 ? count : index) - 1;
}

// Moves first and normalizes after, so a rectangle drawn leftwards ends with a positive size: x 10
// and width -4 with origin x 2 give x 4 and width 4.
Zuv::TRectF RelativeNormalized(const Zuv::TRectF& rect, const Zuv::TPointF& origin)
{
    return rect.translated(-origin).normalized();
}

// A form, frame or 3D form selected alone is kept whatever else it is; in a larger selection it
// must be a TControl like the others. The order is preserved.
QList<TPersistent*> VisibleSelection(const QList<TPersistent*>& selection)
{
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
    // Forms count as containers without being asked whether they accept controls.
    if (dynamic_cast<TCommonCustomForm*>(object)) return true;
    IPtr<Zuv::IControl> control = Supports<Zuv::IControl>(object);
    return control && control->GetAcceptsControls();
}

bool ItemContains(TComponent* owner, TPersistent* other)
{
    auto* component = dynamic_cast<TComponent*>(other);
    if (!owner || !component) return false;
    auto* object = dynamic_cast<TZuvObject*>(component);
    // Ownership decides only for a component without a visual parent; anything with a parent is
    // judged by its parent chain alone.
    if ((!object || !object->Parent()) && component->Owner() == owner) return true;
    // Starts at the object itself, so an object contains itself.
    for (TZuvObject* p = object; p; p = p->Parent())
        if (p == owner) return true;
    return false;
}

// ---- TZuvDesignSurface --------------------------------------------------------------------------------

TZuvDesignSurface::TZuvDesignSurface(const IPtr<IHostForm>& form, TZuvObject* container, TComponent* root,
                                     const IPtr<ISurfaceHost>& host, const IPtr<IDesigner>& designer)
    : container_(container), root_(root), host_(host), designer_(designer)
{
    auto* zform = form ? dynamic_cast<TCommonCustomForm*>(form->GetForm()) : nullptr;
    // Thrown for a null form as well, before the form has been hooked or put into design mode.
    if (!zform) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    form_ = zform;
    // Forms of other classes get no hook, yet are still switched to design mode below.
    if (auto* custom = dynamic_cast<Zuv::TCustomForm*>(zform))
        custom->SetDesigner(IPtr<Zuv::IDesignerHook>(static_cast<Zuv::IDesignerHook*>(this)));
    form->SetDesigning(true);
}

TZuvDesignSurface::~TZuvDesignSurface() = default;

// Unhooks only if the form still points to this surface, so a hook set since by another surface
// stays. The destructor does not do this, so Close has to be called.
void TZuvDesignSurface::Close()
{
    if (auto* custom = dynamic_cast<Zuv::TCustomForm*>(form_.data()))
        if (custom->Designer().get() == static_cast<Zuv::IDesignerHook*>(this)) custom->SetDesigner({});
}

TPersistent* TZuvDesignSurface::ObjectAtPoint(const Zuv::TPointF& clientPoint)
{
    if (TZuvObject* hit = HitTest(form_, clientPoint)) return hit;
    return root_;
}

TPersistent* TZuvDesignSurface::NextObject(TPersistent* current, bool forward)
{
    const QList<TPersistent*> list = TabCycle(
        root_, form_,
        [](TZuvObject* o) {
            IPtr<Zuv::IDesignerControl> d = Supports<Zuv::IDesignerControl>(o);
            return d && d->IsDesignerControl();
        },
        {});
    if (list.isEmpty()) return current;
    // If current is not in the list, indexOf gives -1 and TabStep starts from the matching end.
    return list.at(TabStep(int(list.size()), int(list.indexOf(current)), forward));
}

void TZuvDesignSurface::ApplyDesignerOptions(const TDesignerOptions& options)
{
    gridSize_ = QSize(options.GridSizeX, options.GridSizeY);
    displayGrid_ = options.DisplayGrid;
    showCaptions_ = options.ShowCaptions;
    showNonVisual_ = options.ShowNonVisualComponents;
    // The selection needs trimming only when non-visual components have just been hidden, as it
    // may still hold some of them.
    if (showNonVisual_ || !designer_) return;
    IPtr<IDesignerSelections> current(new TDesignerSelections);
    designer_->GetSelections(current);
    QList<TPersistent*> selection;
    for (int i = 0; i < current->GetCount(); ++i) selection.append(current->Get(i));
    const QList<TPersistent*> kept = VisibleSelection(selection);
    // An empty remainder goes through ClearSelection instead of an empty list.
    if (kept.isEmpty()) {
        designer_->ClearSelection();
        return;
    }
    IPtr<IDesignerSelections> next(new TDesignerSelections);
    for (TPersistent* p : kept) next->Add(p);
    designer_->SetSelections(next);
}

// A form that is no TCustomForm has no conversion here, so the point comes back unchanged, as in
// ScreenToClient.
QPoint TZuvDesignSurface::ClientToScreen(const QPoint& point)
{
    auto* custom = dynamic_cast<Zuv::TCustomForm*>(form_.data());
    return custom ? custom->ClientToScreen(QPointF(point)).toPoint() : point;
}

QPoint TZuvDesignSurface::ScreenToClient(const QPoint& point)
{
    auto* custom = dynamic_cast<Zuv::TCustomForm*>(form_.data());
    return custom ? custom->ScreenToClient(QPointF(point)).toPoint() : point;
}

void TZuvDesignSurface::Modified()
{
    if (designer_) designer_->Modified();
}

bool TZuvDesignSurface::CanInsertComponent(TComponent* component) { return component != nullptr; }

bool TZuvDesignSurface::IsSelected(TPersistent* instance)
{
    if (!designer_ || !instance) return false;
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    designer_->GetSelections(list);
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->Get(i) == instance) return true;
    return false;
}

// The form may sit inside other objects, so the questions about views go to the topmost parent.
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
    if (!designer_) return;
    designer_->Modified();
    if (activate) designer_->Activate();
}

// Refuses a name by throwing; returning means it is accepted. Without a form nothing is checked.
void TZuvDesignSurface::ValidateRename(TComponent* component, const QString& currentName, const QString& newName)
{
    Q_UNUSED(currentName);
    if (!form_) return;
    // ASCII letters, digits and underscores, with no digit first: "Button_1" passes, "1Button" and
    // an empty name do not.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ident.match(newName).hasMatch())
        throw Exception(QStringLiteral("'%1' is not a valid component name").arg(newName));
    // The root's own name is part of the comparison, which ignores case. The component being
    // renamed is left out, so "button1" may become "Button1".
    if (root_)
        for (TComponent* c : [this] {
                 QList<TComponent*> all{root_};
                 for (int i = 0; i < root_->ComponentCount(); ++i) all.append(root_->Components(i));
                 return all;
             }())
            if (c != component && c->Name().compare(newName, Qt::CaseInsensitive) == 0)
                throw Exception(QStringLiteral("A component named %1 already exists").arg(newName));
    // When the root is a separate object from the form that shows it, the form's caption follows
    // the root's new name.
    if (component && component == root_ && static_cast<TComponent*>(form_.data()) != root_.data())
        if (auto* custom = dynamic_cast<Zuv::TCustomForm*>(form_.data())) custom->Caption = newName;
}

// Without a designer the base name comes back as it is, with no check that it is free.
QString TZuvDesignSurface::UniqueName(const QString& baseName)
{
    return designer_ ? designer_->UniqueName(baseName) : baseName;
}

void TZuvDesignSurface::SelectComponent(TPersistent* instance)
{
    if (designer_) designer_->SelectComponent(instance);
}

// Passes on the constructor's EInvalidCast when form is null or does not hold a TCommonCustomForm.
IPtr<IZuvSurface> GetZuvDesignSurface(const IPtr<IHostForm>& form, TZuvObject* container, TComponent* root,
                                      const IPtr<ISurfaceHost>& host, const IPtr<IDesigner>& designer)
{
    return IPtr<IZuvSurface>(new TZuvDesignSurface(form, container, root, host, designer));
}

} // namespace ZuvSurface
