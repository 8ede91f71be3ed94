// Controls: geometry, alignment, coordinates, hit testing, painting and
// input.
#include "zuv/Forms.h"
#include "zuv/Shapes.h"

#include "StreamedChildren.h"

#include <QtMath>

#include <algorithm>
#include <climits>
#include <utility>

namespace Zuv {

// Setting the same point again does nothing, which keeps a layout that repeats a position from
// starting another. The point is stored before OnChange runs, so the handler sees the new place.
void TPosition::SetPoint(const TPointF& p)
{
    if (p == Point) return;
    Point = p;
    if (OnChange) OnChange();
}

// Skips ancestors that are not controls, so the result need not be the direct parent. Null or an
// object without such an ancestor gives null.
TControl* ParentControl(const TZuvObject* object)
{
    for (TZuvObject* p = object ? object->Parent() : nullptr; p; p = p->Parent())
        if (auto* c = dynamic_cast<TControl*>(p)) return c;
    return nullptr;
}

namespace {

// Starts at the object itself, so a form is its own answer. Null means the object is not on a
// form.
TCustomForm* formOf(const TZuvObject* object)
{
    for (const TZuvObject* p = object; p; p = p->Parent())
        if (auto* f = dynamic_cast<const TCustomForm*>(p)) return const_cast<TCustomForm*>(f);
    return nullptr;
}

} // namespace

TControl::TControl(TComponent* owner) : TZuvObject(owner)
{
    Size.Owner = this;
    // Only aligned controls take part in the parent's layout.
    Position.OnChange = [this] {
        if (aligning_ || align_ == TAlignLayout::None) return;
        if (auto* p = ParentControl(this)) p->Realign();
    };
}

// Marks the object in this body, while its TControl part still exists and before the base
// destructors run.
TControl::~TControl() { MarkDestroying(); }

// Each cast picks the address of the matching base within the object, which a void pointer could
// not adjust later. IInterface is answered through IControl, so that asking for it gives one fixed
// address. Other identifiers go to the base class.
HResult TControl::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == IControl::IID || iid == IInterface::IID) {
        *obj = static_cast<IControl*>(this);
        return S_OK;
    }
    if (iid == IRotatedControl::IID) {
        *obj = static_cast<IRotatedControl*>(this);
        return S_OK;
    }
    if (iid == IAlignableObject::IID) {
        *obj = static_cast<IAlignableObject*>(this);
        return S_OK;
    }
    if (iid == ITabStopController::IID) {
        *obj = static_cast<ITabStopController*>(this);
        return S_OK;
    }
    if (iid == IGestureControl::IID) {
        *obj = static_cast<IGestureControl*>(this);
        return S_OK;
    }
    return TZuvObject::QueryInterface(iid, obj);
}

void TControl::SetRotationAngle(double value) { rotationAngle_ = value; }

void TControl::SetAlign(TAlignLayout value)
{
    if (align_ == value) return;
    // Stored before the layout runs. The parent is laid out even when the new value is None, so
    // that the siblings can take up the room this control gives back.
    align_ = value;
    if (auto* p = ParentControl(this)) p->Realign();
    else if (auto* f = dynamic_cast<TCustomForm*>(Parent())) f->Realign();
}

// Sets place and size in one step. A change of size first reports to the control itself and its
// children, and then, for an aligned control, the parent or form is laid out again.
void TControl::SetBounds(double x, double y, double width, double height)
{
    const bool resized = width != Size.Width || height != Size.Height;
    const bool moved = TPointF(x, y) != Position.Point;
    // Leaving when nothing changed is what ends the nested calls in a form's layout: placing a
    // child there calls the form's Realign, which finds that child already in place.
    if (!resized && !moved) return;
    // Writes the point directly and not through SetPoint, so OnChange does not start a parent
    // layout before the size is set.
    Position.Point = TPointF(x, y);
    Size.Width = std::max(0.0, width);
    Size.Height = std::max(0.0, height);
    if (resized) {
        Resized();
        Realign();
    }
    // Only aligned controls take part in the parent's layout: moving or
    // sizing another one leaves its siblings where they are.
    if (aligning_ || align_ == TAlignLayout::None) return;
    if (auto* p = ParentControl(this)) p->Realign();
    else if (auto* f = dynamic_cast<TCustomForm*>(Parent())) f->Realign();
}

// Translates the four sizing cursors; any other value gives the arrow.
Qt::CursorShape CursorShapeOf(int cursor)
{
    switch (cursor) {
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    default: return Qt::ArrowCursor;
    }
}

void TControl::ParentChanged()
{
    // An unaligned control takes no room in its new parent's layout, so nothing there has to move.
    if (align_ == TAlignLayout::None) return;
    if (auto* p = ParentControl(this)) p->Realign();
}

// Qt applies the last added step first: a point is scaled, then turned about the centre, then
// moved to Position. RotationCenter is a fraction of the scaled size: with a width of 100, a scale
// of 2 and a centre of 0.5, cx is 100, the middle of the 200 drawn.
QTransform TControl::LocalMatrix() const
{
    QTransform t;
    t.translate(Position.X(), Position.Y());
    if (rotationAngle_ != 0) {
        const double cx = RotationCenter.X() * Width() * Scale.X();
        const double cy = RotationCenter.Y() * Height() * Scale.Y();
        t.translate(cx, cy);
        t.rotate(rotationAngle_);
        t.translate(-cx, -cy);
    }
    t.scale(Scale.X(), Scale.Y());
    return t;
}

QTransform TControl::AbsoluteMatrix() const
{
    QTransform m = LocalMatrix();
    // The control's own matrix is applied before its parent's. A child at (10, 5) in an unrotated,
    // unscaled parent at (100, 50) has its origin at (110, 55).
    if (TControl* p = ParentControl(this)) m *= p->AbsoluteMatrix();
    return m;
}

// Off a form, the absolute point is returned as it is; ScreenToLocal makes the same assumption, so
// the two still undo each other.
TPointF TControl::LocalToScreen(const TPointF& point)
{
    const TPointF client = LocalToAbsolute(point);
    if (TCustomForm* f = formOf(this)) return f->ClientToScreen(client);
    return client;
}

TPointF TControl::ScreenToLocal(const TPointF& point)
{
    TPointF client = point;
    if (TCustomForm* f = formOf(this)) client = f->ScreenToClient(point);
    return AbsoluteToLocal(client);
}

bool TControl::PointInObject(double screenX, double screenY)
{
    const TPointF p = ScreenToLocal({screenX, screenY});
    // The right and bottom edges are outside: at a width of 100, x = 99.9 hits and x = 100 does
    // not. Controls that touch therefore do not both claim the shared edge.
    return p.x() >= 0 && p.y() >= 0 && p.x() < Width() && p.y() < Height();
}

// Asks the children from last to first, as PaintTree draws later ones on top. A hidden control
// hides its whole branch, while one with HitTest off still lets its children be hit.
TControl* TControl::FindControlAt(const TPointF& screenPoint)
{
    if (!Visible) return nullptr;
    for (int i = ChildrenCount() - 1; i >= 0; --i)
        if (auto* c = dynamic_cast<TControl*>(Children(i)))
            if (TControl* hit = c->FindControlAt(screenPoint)) return hit;
    if (HitTest && PointInObject(screenPoint.x(), screenPoint.y())) return this;
    return nullptr;
}

IControl* TControl::ObjectAtPoint(const TPointF& screenPoint)
{
    TControl* c = FindControlAt(screenPoint);
    return c ? static_cast<IControl*>(c) : nullptr;
}

// The last child is painted last and is hit first.
void TControl::BringToFront() { SetIndex(Parent() ? Parent()->ChildrenCount() - 1 : 0); }

void TControl::SendToBack() { SetIndex(0); }

bool TControl::GetParentedVisible()
{
    for (TZuvObject* o = this; o; o = o->Parent())
        if (!o->Visible) return false;
    return true;
}

namespace {

// Lays out controls by alignment in the area, as TCustomForm and TControl
// share it.
// The visible aligned child controls of a parent, in child order.
QList<TControl*> alignedChildren(const TZuvObject& parent)
{
    QList<TControl*> controls;
    // The static_cast relies on Aligned() being true for TControl objects only.
    for (int i = 0; i < parent.ChildrenCount(); ++i)
        if (TZuvObject* child = parent.Children(i); child->Aligned())
            if (auto* c = static_cast<TControl*>(child); c->Visible) controls << c;
    return controls;
}

void alignChildren(const QList<TControl*>& controls, TRectF area)
{
    const TRectF whole = area;
    // The margins are taken off the given rectangle, and a strip too small for them gives size 0,
    // not a negative one.
    auto place = [](TControl* c, const TRectF& r) {
        const TRectF m = c->Margins.Shrink(r);
        c->SetBounds(m.x(), m.y(), std::max(0.0, m.width()), std::max(0.0, m.height()));
    };
    // The room a control needs with its margins. A height of 20 with margins of 5 above and below
    // takes a strip of 30, and place() brings it back to 20.
    auto outer = [](TControl* c) {
        return TSizeF(c->Width() + c->Margins.Left + c->Margins.Right,
                      c->Height() + c->Margins.Top + c->Margins.Bottom);
    };
    // The edge alignments take their strips from the area, the "most" ones
    // first, in child order; what is left is the client area.
    auto edges = [&](bool most) {
        for (TControl* c : std::as_const(controls)) {
            const TAlignLayout a = c->Align();
            const TSizeF o = outer(c);
            if (a == (most ? TAlignLayout::MostTop : TAlignLayout::Top)) {
                place(c, {area.left(), area.top(), area.width(), o.height()});
                area.setTop(area.top() + o.height());
            } else if (a == (most ? TAlignLayout::MostBottom : TAlignLayout::Bottom)) {
                place(c, {area.left(), area.bottom() - o.height(), area.width(), o.height()});
                area.setBottom(area.bottom() - o.height());
            } else if (a == (most ? TAlignLayout::MostLeft : TAlignLayout::Left)) {
                place(c, {area.left(), area.top(), o.width(), area.height()});
                area.setLeft(area.left() + o.width());
            } else if (a == (most ? TAlignLayout::MostRight : TAlignLayout::Right)) {
                place(c, {area.right() - o.width(), area.top(), o.width(), area.height()});
                area.setRight(area.right() - o.width());
            }
        }
    };
    edges(true);
    edges(false);
    for (TControl* c : std::as_const(controls)) {
        const TSizeF o = outer(c);
        switch (c->Align()) {
        case TAlignLayout::Client: place(c, area); break;
        // Uses the full area, so it also lies under the controls aligned to the edges.
        case TAlignLayout::Contents: place(c, whole); break;
        case TAlignLayout::Center:
            place(c, {area.center().x() - o.width() / 2, area.center().y() - o.height() / 2, o.width(), o.height()});
            break;
        case TAlignLayout::VertCenter:
            place(c, {area.left(), area.center().y() - o.height() / 2, area.width(), o.height()});
            break;
        case TAlignLayout::HorzCenter:
            place(c, {area.center().x() - o.width() / 2, area.top(), o.width(), area.height()});
            break;
        case TAlignLayout::Horizontal:
            // Keeps the control's own Y. The top margin is subtracted because place() adds it
            // again; without that the control would creep down at each layout.
            place(c, {area.left(), c->Position.Y() - c->Margins.Top, area.width(), o.height()});
            break;
        case TAlignLayout::Vertical:
            place(c, {c->Position.X() - c->Margins.Left, area.top(), o.width(), area.height()});
            break;
        case TAlignLayout::Fit:
        case TAlignLayout::FitLeft:
        case TAlignLayout::FitRight: {
            // A size of zero cannot be scaled to fit and would divide by zero below.
            if (o.width() <= 0 || o.height() <= 0) break;
            // The smaller ratio keeps the proportions and fits both ways: 50 by 50 in an area of
            // 200 by 100 gives min(4, 2) = 2, so 100 by 100.
            const double k = std::min(area.width() / o.width(), area.height() / o.height());
            const TSizeF s(o.width() * k, o.height() * k);
            const double x = c->Align() == TAlignLayout::FitLeft    ? area.left()
                             : c->Align() == TAlignLayout::FitRight ? area.right() - s.width()
                                                                    : area.center().x() - s.width() / 2;
            place(c, {x, area.center().y() - s.height() / 2, s.width(), s.height()});
            break;
        }
        default: break;
        }
    }
}

} // namespace

void AlignObjects(const TZuvObject& parent, const TRectF& area) { alignChildren(alignedChildren(parent), area); }

void TControl::Realign()
{
    // Without children there is nothing to lay out (most controls of a
    // form); a child read from a stream: the control is laid out once it
    // is loaded.
    if (aligning_ || ChildrenCount() == 0 || detail::PlacingStreamedChild()) return;
    // Without aligned children there is nothing to lay out.
    const QList<TControl*> controls = alignedChildren(*this);
    if (controls.isEmpty()) return;
    // While the flags are set, the SetBounds calls made by the layout do not start this control's
    // layout again.
    aligning_ = true;
    for (TControl* c : controls) c->aligning_ = true;
    try {
        alignChildren(controls, Padding.Shrink(LocalRect()));
    } catch (...) {
        for (TControl* c : controls) c->aligning_ = false;
        aligning_ = false;
        throw;
    }
    for (TControl* c : controls) c->aligning_ = false;
    aligning_ = false;
}

// ---- tab order, flipping -------------------------------------------------------------

QList<TControl*> TabList(const TZuvObject* parent)
{
    QList<TControl*> list;
    if (!parent) return list;
    for (int i = 0; i < parent->ChildrenCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(parent->Children(i)); c && c->Stored) list << c;
    // Those given a place first, by it; the others after them in child order.
    std::stable_sort(list.begin(), list.end(), [](const TControl* a, const TControl* b) {
        // A negative place means none was given and sorts last. Stored places of -1, 1 and 0 give
        // the third child, the second, then the first.
        const int ka = a->StoredTabOrder() < 0 ? INT_MAX : a->StoredTabOrder();
        const int kb = b->StoredTabOrder() < 0 ? INT_MAX : b->StoredTabOrder();
        return ka < kb;
    });
    return list;
}

// The place is the index in the sorted list, not the stored number. It is -1 without a parent or
// when the control is not in the list.
int TControl::TabOrder() const { return Parent() ? int(TabList(Parent()).indexOf(const_cast<TControl*>(this))) : -1; }

// Moves the control within its siblings and numbers them all anew. With A, B and C, giving C the
// place 0 makes C 0, A 1 and B 2. Without a parent the value is only kept for later.
void TControl::SetTabOrder(int value)
{
    if (!Parent()) {
        SetStoredTabOrder(value);
        return;
    }
    QList<TControl*> list = TabList(Parent());
    list.removeOne(this);
    // Clamped after the control was taken out, so the list's size is the last valid place.
    list.insert(std::clamp<qsizetype>(value, 0, list.size()), this);
    for (int i = 0; i < list.size(); ++i) list[i]->tabOrder_ = i;
}

int TControl::GetTabCount() { return int(TabList(this).size()); }

TControl* TControl::GetTab(int index)
{
    const QList<TControl*> list = TabList(this);
    return index >= 0 && index < list.size() ? list[index] : nullptr;
}

// Mirrors the children left to right within the parent's width. Does nothing for an object that is
// neither a control nor a form.
void FlipChildren(TZuvObject* parent, bool allLevels)
{
    double width = 0;
    if (auto* control = dynamic_cast<TControl*>(parent)) width = control->Width();
    else if (auto* form = dynamic_cast<TCustomForm*>(parent)) width = form->ClientWidth();
    else return;
    QList<TControl*> children;
    for (int i = 0; i < parent->ChildrenCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(parent->Children(i)); c && c->Stored) children << c;
    for (TControl* c : children) {
        switch (c->Align()) {
        case TAlignLayout::Left: c->SetAlign(TAlignLayout::Right); break;
        case TAlignLayout::Right: c->SetAlign(TAlignLayout::Left); break;
        case TAlignLayout::MostLeft: c->SetAlign(TAlignLayout::MostRight); break;
        case TAlignLayout::MostRight: c->SetAlign(TAlignLayout::MostLeft); break;
        case TAlignLayout::FitLeft: c->SetAlign(TAlignLayout::FitRight); break;
        case TAlignLayout::FitRight: c->SetAlign(TAlignLayout::FitLeft); break;
        default: break;
        }
        // In a parent 200 wide, a child 50 wide at x = 10 goes to 200 - 10 - 50 = 140. For an
        // aligned child, the parent's layout has the last word on the place.
        c->SetBounds(width - c->Position.X() - c->Width(), c->Position.Y(), c->Width(), c->Height());
        if (allLevels) FlipChildren(c, true);
    }
}

void TCustomForm::Realign()
{
    // A child read from a stream: the form is laid out once it is loaded.
    if (detail::PlacingStreamedChild()) return;
    alignChildren(alignedChildren(*this), Padding.Shrink(TRectF(0, 0, ClientWidth(), ClientHeight())));
    Invalidate();
}

// Draws the control and its children scaled into the rectangle: a control of 100 by 50 fills 200
// by 100 at a scale of 2.
void TControl::PaintTo(TCanvas& canvas, const TRectF& rect)
{
    if (!canvas.Painter()) return;
    QTransform m;
    if (Width() > 0 && Height() > 0) {
        m.translate(rect.left(), rect.top());
        m.scale(rect.width() / Width(), rect.height() / Height());
    }
    const QTransform saved = canvas.Matrix();
    // Painted as if it were a root: its own position and parents left out.
    const QTransform own = LocalMatrix();
    const bool was = std::exchange(inPaintTo_, true);
    // PaintTree puts LocalMatrix() in front of the matrix it gets, so the inverse passed here
    // cancels it and leaves m * saved. The opacity of 1.0 leaves out the parents' opacity.
    PaintTree(canvas, own.inverted() * m * saved, 1.0);
    inPaintTo_ = was;
    canvas.SetMatrix(saved);
}

bool TControl::InPaintTo() const
{
    // Ancestors count too, because PaintTo sets the flag only on the control it was called for
    // while the children are drawn with it.
    for (const TZuvObject* o = this; o; o = o->Parent())
        if (auto* c = dynamic_cast<const TControl*>(o); c && c->inPaintTo_) return true;
    return false;
}

void TControl::PaintTree(TCanvas& canvas, const QTransform& parentMatrix, double parentOpacity)
{
    if (!Visible || !canvas.Painter()) return;
    const QTransform m = LocalMatrix() * parentMatrix;
    // Opacity multiplies down the tree: 0.5 inside 0.5 draws at 0.25. It is stored before Paint,
    // which gets no opacity argument.
    const double opacity = parentOpacity * Opacity;
    canvas.SetMatrix(m);
    QPainter* p = canvas.Painter();
    p->save();
    paintOpacity_ = opacity;
    // Done after the matrix is set, as LocalRect() is in the control's own coordinates. The clip
    // covers Paint and the children until restore() lifts it.
    if (ClipChildren) canvas.IntersectClipRect(LocalRect());
    Paint(canvas);
    // While its form paints, a designed control gets the designer's marks
    // over itself and under its children (drawn in the form's coordinates).
    if (IsDesigning())
        if (TCustomForm* form = formOf(this); form && form->Designer() && form->Canvas() == &canvas) {
            bool invertible = false;
            // Taking the control's absolute matrix back out of m leaves the matrix from form
            // coordinates to the canvas. A control scaled to 0 has no inverse and gets no marks.
            const QTransform formBase = AbsoluteMatrix().inverted(&invertible) * m;
            if (invertible) {
                canvas.SetMatrix(formBase);
                form->Designer()->DrawSelectionMarks(this);
                canvas.SetMatrix(m);
            }
        }
    for (int i = 0; i < ChildrenCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(Children(i))) c->PaintTree(canvas, m, opacity);
    p->restore();
    canvas.SetMatrix(m);
}

void TControl::Paint(TCanvas&) {}

void TControl::SetMouseOver(bool value)
{
    if (mouseOver_ == value) return;
    // Set before the animations start, so TriggerValue already gives the new state.
    mouseOver_ = value;
    StartTriggerAnimation(QStringLiteral("IsMouseOver"));
}

void TControl::MouseDown(TMouseButton button, TShiftState, double, double)
{
    if (button != TMouseButton::Left) return;
    pressed_ = true;
    StartTriggerAnimation(QStringLiteral("IsPressed"));
}

void TControl::MouseMove(TShiftState, double, double) {}

// A click needs a press that began here and a release inside the bounds. The pressed state is
// cleared first, so a Click handler sees the control as released.
void TControl::MouseUp(TMouseButton button, TShiftState, double x, double y)
{
    if (button != TMouseButton::Left || !pressed_) return;
    pressed_ = false;
    StartTriggerAnimation(QStringLiteral("IsPressed"));
    if (x >= 0 && y >= 0 && x < Width() && y < Height()) Click();
}

void TControl::MouseWheel(TShiftState, int, bool&) {}

void TControl::DblClick()
{
    if (DblClickEvent) DblClickEvent(this);
}

void TControl::Click()
{
    if (ClickEvent) ClickEvent(this);
}

void TControl::KeyDown(int&, QChar&, TShiftState) {}

void TControl::KeyUp(int&, QChar&, TShiftState) {}

void TControl::SetFocus()
{
    if (TCustomForm* f = formOf(this)) f->SetFocused(this);
}

bool TControl::GetIsFocused()
{
    TCustomForm* f = formOf(this);
    return f && f->Focused() == this;
}

// Names are compared without regard to case, and an unknown one counts as false.
bool TControl::TriggerValue(const QString& name) const
{
    if (name.compare(QLatin1String("IsMouseOver"), Qt::CaseInsensitive) == 0) return mouseOver_;
    if (name.compare(QLatin1String("IsPressed"), Qt::CaseInsensitive) == 0) return pressed_;
    if (name.compare(QLatin1String("IsVisible"), Qt::CaseInsensitive) == 0) return Visible;
    if (name.compare(QLatin1String("IsFocused"), Qt::CaseInsensitive) == 0) {
        TCustomForm* f = formOf(this);
        return f && f->Focused() == this;
    }
    return false;
}

void TControl::StartTriggerAnimation(const QString& trigger)
{
    // Only direct children are asked; animations deeper down belong to other controls.
    for (int i = 0; i < ChildrenCount(); ++i)
        if (auto* a = dynamic_cast<TAnimation*>(Children(i))) a->StartTrigger(this, trigger);
}

TStyledControl::TStyledControl(TComponent* owner) : TControl(owner) {}

// Drops the leading T and adds the suffix in lower case: TScrollBar gives "scrollbarstyle". A
// control whose class is not found gives "styledcontrolstyle".
QString TStyledControl::GetDefaultStyleLookupName() const
{
    TPersistentClass cls = ClassOf(*this);
    QString name = cls ? QString::fromUtf8(cls->ClassName) : QStringLiteral("TStyledControl");
    if (name.startsWith(QLatin1Char('T'))) name.remove(0, 1);
    return name.toLower() + QStringLiteral("style");
}

TTextControl::TTextControl(TComponent* owner) : TStyledControl(owner) {}

void TTextControl::Paint(TCanvas& canvas) { canvas.FillText(LocalRect(), Text, TextSettings, PaintOpacity()); }

} // namespace Zuv

namespace Zuv {

void TControl::DefineProperties(TFiler& filer)
{
    TZuvObject::DefineProperties(filer);
    // The value is a reference to the control's own member, so the reader and writer functions
    // work on that member. A negative number is read as 0, and 0 is not written.
    const auto side = [&](const char* name, int& value) {
        filer.DefineProperty(
            name, [&value](TReader& reader) { value = int(std::clamp<qint64>(reader.ReadInteger(), 0, INT_MAX)); },
            [&value](TWriter& writer) { writer.WriteInteger(value); }, value != 0);
    };
    side("FixedWidth", FixedWidth);
    side("FixedHeight", FixedHeight);
}

} // namespace Zuv
