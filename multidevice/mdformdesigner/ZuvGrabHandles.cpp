// Design-tool shapes: grab handles of a selected 2D control, drag boxes
// and guide lines.
#include "mdformdesigner/ZuvGrabHandles.h"

#include "mdformdesigner/ZuvSurface.h"
#include "mdformdesigner/ZuvSurfaceItems.h"

#include "zuv/Forms.h"

#include <cmath>
#include <numbers>

namespace ZuvSurface {

namespace {

constexpr Zuv::TAlphaColor kBlack = 0xFF000000;
constexpr Zuv::TAlphaColor kWhite = 0xFFFFFFFF;
constexpr Zuv::TAlphaColor kNavy = 0xFF000080;
constexpr Zuv::TAlphaColor kRed = 0xFFFF0000;
constexpr Zuv::TAlphaColor kBlue = 0xFF0000FF;
constexpr Zuv::TAlphaColor kGreen = 0xFF008000;
constexpr Zuv::TAlphaColor kGrey = 0xFF808080;

// A handle's ellipse: a design-tool control that hands a press to its
// handle.
class TGrabHandleEllipse : public Zuv::TEllipse, public Zuv::IDesignerControl {
public:
    // A null handle is allowed: the inner ring of a grab handle has none, and a press on it starts
    // nothing.
    explicit TGrabHandleEllipse(TGrabHandle* handle) : handle_(handle) { AutoCapture = true; }
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        // The interface is handed out without counting a reference, in keeping with _AddRef and
        // _Release.
        if (iid == Zuv::IDesignerControl::IID) {
            *obj = static_cast<Zuv::IDesignerControl*>(this);
            return S_OK;
        }
        return Zuv::TEllipse::QueryInterface(iid, obj);
    }
    // A constant result means that references do not govern the lifetime; the ellipse is deleted
    // explicitly or by its parent.
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }
    bool IsDesignerControl() override { return true; }
    void MouseDown(Zuv::TMouseButton button, Zuv::TShiftState shift, double x, double y) override
    {
        Zuv::TEllipse::MouseDown(button, shift, x, y);
        if (handle_ && button == Zuv::TMouseButton::Left) handle_->MouseDown({x, y});
    }

private:
    TGrabHandle* handle_;
};

// Marks an object as one of the surface's tools through the shared tag and keeps it from being
// stored with the user's design.
void toolObject(TZuvObject& object, TZuvDesignSurface* surface)
{
    object.TagObject = surface ? surface->ToolTag() : nullptr;
    object.Stored = false;
}

} // namespace

// ---- TDesignerToolWindow ---------------------------------------------------------------------------------

TDesignerToolWindow::TDesignerToolWindow(TZuvDesignSurface* Surface, TZuvObject* Parent)
    : surface_(Surface), parent_(Parent)
{
    // The parent can be destroyed before the tool window; FreeNotification then clears the
    // pointer.
    if (parent_) parent_->AddFreeNotify(this);
}

TDesignerToolWindow::~TDesignerToolWindow()
{
    if (parent_) parent_->RemoveFreeNotify(this);
    if (handle_) {
        // The notification is withdrawn first, so that deleting the handle does not call back into
        // this object during its destruction.
        handle_->RemoveFreeNotify(this);
        handle_->Visible = false;
        delete handle_.data();
    }
}

// Makes the control on first need, and again on a later call if it was destroyed in the meantime,
// since FreeNotification resets the pointer.
void TDesignerToolWindow::MakeHandle()
{
    if (handle_) return;
    handle_ = CreateHandle();
    if (handle_) handle_->AddFreeNotify(this);
}

Zuv::TControl* TDesignerToolWindow::Handle()
{
    MakeHandle();
    return handle_.data();
}

Zuv::TControl* TDesignerToolWindow::CreateHandle()
{
    auto* rect = new Zuv::TRectangle;
    toolObject(*rect, surface_);
    rect->SetParent(parent_.data());
    rect->SetDesign(false, true);
    return rect;
}

// Only an existing handle is moved; unlike Handle, this does not make one.
void TDesignerToolWindow::Sync()
{
    if (!handle_) return;
    handle_->BringToFront();
    const QRect r = Position();
    handle_->SetBounds(r.left(), r.top(), r.width(), r.height());
}

void TDesignerToolWindow::Invalidate()
{
    if (!handle_) return;
    // Climbs to the nearest form, since that is what gets repainted. A handle outside a form
    // leaves nothing to do.
    for (TZuvObject* o = handle_.data(); o; o = o->Parent())
        if (auto* form = dynamic_cast<Zuv::TCustomForm*>(o)) {
            form->Invalidate();
            return;
        }
}

// Called for the handle as well as the parent. When the parent dies, the handle is taken off it,
// so it does not go down with the parent's children.
void TDesignerToolWindow::FreeNotification(TZuvObject* Object)
{
    if (Object == handle_.data()) handle_ = nullptr;
    if (Object == parent_.data()) {
        parent_ = nullptr;
        if (handle_) handle_->SetParent(nullptr);
    }
}

// Changes only the remembered parent and its notification. The control itself stays where it is,
// so TGrabHandle::Update and TGrabHandles::attach move it right afterwards.
void TDesignerToolWindow::SetParentObject(TZuvObject* parent)
{
    if (parent_ == parent) return;
    if (parent_) parent_->RemoveFreeNotify(this);
    parent_ = parent;
    if (parent_) parent_->AddFreeNotify(this);
}

// ---- TGrabHandle -----------------------------------------------------------------------------------------

TGrabHandle::TGrabHandle(TGrabHandles* AHandles, TGrabLocation ALocation)
    : TDesignerToolWindow(AHandles ? AHandles->Surface() : nullptr, AHandles ? AHandles->ParentObject() : nullptr),
      handles_(AHandles), location_(ALocation)
{
    // Must be called here and not in the base constructor, where the virtual CreateHandle would
    // not yet reach this class.
    MakeHandle();
}

int TGrabHandle::CursorOf(TGrabLocation Location)
{
    // Indexed by the value of TGrabLocation, like the table in DragActionOf. A change to the
    // enumeration's order has to be followed in both.
    static constexpr int cursors[] = {-8, -7, -6, -9, -8, -7, -6, -9};
    return cursors[int(Location)];
}

int TGrabHandle::DragActionOf(TGrabLocation Location)
{
    static constexpr int actions[] = {3, 2, 6, 4, 12, 8, 9, 1};
    return actions[int(Location)];
}

// Builds an ellipse with a white ring inside it and an animation that reddens its fill under the
// mouse. It has no size until Update places it.
Zuv::TControl* TGrabHandle::CreateHandle()
{
    auto* outer = new TGrabHandleEllipse(this);
    toolObject(*outer, Surface());
    outer->Cursor = CursorOf(location_);
    outer->SetParent(Parent());
    outer->SetDesign(false, true);
    outer->SetBounds(0, 0, 0, 0);
    outer->Stroke.Kind = Zuv::TBrushKind::Solid;
    outer->Stroke.Color = kBlack;
    outer->Fill.Kind = Zuv::TBrushKind::Gradient;
    outer->Fill.Color = kWhite;
    outer->Fill.Gradient.Points = {{kWhite, 0}, {kNavy, 1}};

    auto* inner = new TGrabHandleEllipse(nullptr);
    toolObject(*inner, Surface());
    inner->SetParent(outer);
    inner->Margins.Left = inner->Margins.Top = inner->Margins.Right = inner->Margins.Bottom = 1;
    inner->SetAlign(Zuv::TAlignLayout::Contents);
    inner->Fill.Kind = Zuv::TBrushKind::None;
    // The ring lets the mouse through, so that presses and hovering reach the outer ellipse, which
    // knows the handle.
    inner->HitTest = false;
    inner->Locked = true;
    inner->Stroke.Kind = Zuv::TBrushKind::Solid;
    inner->Stroke.Color = kWhite;
    inner->SetDesign(false, true);

    auto* hover = new Zuv::TColorAnimation;
    toolObject(*hover, Surface());
    hover->Trigger = QStringLiteral("IsMouseOver=True");
    hover->TriggerInverse = QStringLiteral("IsMouseOver=False");
    hover->PropertyName = QStringLiteral("Fill.Color");
    hover->StartValue = kWhite;
    hover->StopValue = kRed;
    hover->SetParent(outer);
    hover->SetDesign(false, true);
    return outer;
}

// Hides by opacity and hit testing and leaves Visible alone. Both have to change, or an unseen
// handle would still catch presses.
void TGrabHandle::Hide()
{
    Zuv::TControl* h = Handle();
    if (!h) return;
    h->Locked = true;
    h->HitTest = false;
    h->Opacity = 0;
}

void TGrabHandle::Show()
{
    Zuv::TControl* h = Handle();
    if (!h) return;
    h->Locked = false;
    h->HitTest = true;
    h->Opacity = 1;
}

// Under the same parent the handle is only raised above its siblings; otherwise the remembered
// parent and the control's real parent change together. A parent that is neither form nor control
// leaves the bounds untouched.
void TGrabHandle::Update(TZuvObject* AParent, int Left, int Top, int Width, int Height)
{
    Zuv::TControl* h = Handle();
    if (!h) return;
    if (AParent == Parent()) {
        h->BringToFront();
    } else {
        SetParentObject(AParent);
        h->SetParent(AParent);
    }
    // Out of the design also when the form was put into it after the
    // handles were made.
    h->SetDesign(false, true);
    Show();
    if (dynamic_cast<TCommonCustomForm*>(AParent) || dynamic_cast<Zuv::TControl*>(AParent))
        h->SetBounds(Left, Top, Width, Height);
}

// Carries the press from the ellipse's coordinates through the screen to the surface's client
// area, then starts a drag of the selection. The drag action depends on which handle was pressed.
void TGrabHandle::MouseDown(const QPointF& LocalPoint)
{
    Zuv::TControl* h = Handle();
    TZuvDesignSurface* surface = handles_ ? handles_->Surface() : nullptr;
    if (!h || !surface) return;
    const QPointF screen = h->LocalToScreen(LocalPoint);
    const QPoint client = surface->ScreenToClient(QPoint(int(std::lround(screen.x())), int(std::lround(screen.y()))));
    surface->InputHandler().MouseDown(handles_->GetSelection(), surface->GetShiftState(), client, false,
                                      DragActionOf(location_), 0);
}

// ---- TGrabHandles ----------------------------------------------------------------------------------------

TGrabHandles::TGrabHandles(TZuvDesignSurface* ASurface) : surface_(ASurface)
{
    // Set before the loop, because each TGrabHandle takes its first parent from this object in its
    // constructor.
    parent_ = surface_ ? surface_->Container() : nullptr;
    for (int i = 0; i < 8; ++i) {
        auto* handle = new TGrabHandle(this, TGrabLocation(i));
        // Holds a reference for as long as the array keeps the handle; the destructor releases it
        // instead of deleting the handle.
        handle->_AddRef();
        handle->Hide();
        handles_[size_t(i)] = handle;
    }
    gizmo_ = std::make_unique<TGizmo3D>(surface_ ? surface_->ToolTag() : nullptr);
    // The end of a 3D drag changes the design.
    gizmo_->OnModified = [this] {
        if (surface_) surface_->Modified();
    };
}

TGrabHandles::~TGrabHandles()
{
    for (TGrabHandle*& h : handles_) std::exchange(h, nullptr)->_Release();
}

// Handles are siblings of the selected object, so they go into its parent. Items that are not Zuv
// objects, and an empty selection, fall back to the surface's container.
TZuvObject* TGrabHandles::parentObjectOfSelection()
{
    if (selection_)
        if (IPtr<IItem> parent = selection_->GetParent())
            if (Supports<IZuvObjectItem>(parent)) return ZuvObjectOf(parent);
    return surface_ ? surface_->Container() : nullptr;
}

// Moves the handles under the object that should hold them and tells whether they may be shown.
// Without a selection they return to the container and the answer is false.
bool TGrabHandles::attach()
{
    TZuvObject* target = nullptr;
    if (selection_) {
        TZuvObject* own = ZuvObjectOf(selection_);
        // The container is the designed root itself and gets no handles.
        if (surface_ && own && own == surface_->Container()) return false;
        target = parentObjectOfSelection();
    } else {
        target = surface_ ? surface_->Container() : nullptr;
    }
    if (!target) return false;
    if (target != parent_.data()) {
        parent_ = target;
        if (dynamic_cast<TCommonCustomForm*>(target) || dynamic_cast<Zuv::TControl*>(target))
            for (TGrabHandle* h : handles_) {
                h->SetParentObject(target);
                if (Zuv::TControl* visual = h->Handle()) visual->SetParent(target);
            }
    }
    return selection_ != nullptr;
}

void TGrabHandles::SetSelection(const IPtr<IItem>& Item)
{
    if (Item == selection_ || (Item && selection_ && Item->Equals(selection_))) return;
    // The old selection is hidden first, because Show does nothing while visible_ is still set.
    Hide();
    // An item without a parent counts as no selection.
    selection_ = Item && Item->GetParent() ? Item : IPtr<IItem>();
    // An object of a form that is not being designed (a preview, the
    // container around the designed form) gets no handles.
    if (TZuvObject* object = ZuvObjectOf(selection_)) {
        TZuvObject* root = object;
        while (root->Parent() && !dynamic_cast<TCommonCustomForm*>(root)) root = root->Parent();
        if (!root->IsDesigning()) selection_ = nullptr;
    }
    if (attach()) Show();
}

void TGrabHandles::SetActive(bool Active)
{
    if (!visible_) return;
    // HandleIfMade is used so that dimming does not create controls.
    for (TGrabHandle* h : handles_)
        if (Zuv::TControl* visual = h->HandleIfMade()) visual->Opacity = Active ? 1.0 : 0.3;
}

void TGrabHandles::Show()
{
    if (visible_ || !selection_) return;
    // Items other than Zuv objects get handles only while the surface displays non-visual
    // components.
    if (!Supports<IZuvObjectItem>(selection_) && !(surface_ && surface_->ShowNonVisualComponents())) return;
    // Has to be set before Update, which returns at once for hidden handles.
    visible_ = true;
    Update();
}

void TGrabHandles::Hide()
{
    if (!visible_) return;
    for (TGrabHandle* h : handles_) h->Hide();
    if (gizmo_) gizmo_->Show(nullptr);
    visible_ = false;
}

// Top left position of an 8 pixel handle that reaches 2 pixels over the edge. For a rectangle at
// 10, 20 of 100 by 50, the top left handle is at 8, 18, the bottom right at 104, 64 and the top
// one at 56, 18. W and H are separate from R because Update passes scaled sizes.
QPoint TGrabHandles::Corner(TGrabLocation L, const QRect& R, int W, int H)
{
    using G = TGrabLocation;
    int x = 0, y = 0;
    if (L == G::gTopLeft || L == G::gBottomLeft || L == G::gLeft) x = R.left() - 2;
    else if (L == G::gTopRight || L == G::gRight || L == G::gBottomRight) x = R.left() + W - 6;
    else x = (W - 8) / 2 + R.left();
    if (L == G::gTopLeft || L == G::gTop || L == G::gTopRight) y = R.top() - 2;
    else if (L == G::gBottomRight || L == G::gBottom || L == G::gBottomLeft) y = R.top() + H - 6;
    else y = (H - 8) / 2 + R.top();
    return {x, y};
}

void TGrabHandles::Update()
{
    if (!visible_ || !selection_) return;
    // The selected object may have been given another parent since the last call, so the handles
    // move after it. visible_ is set directly, as Show would call this method again.
    if (parentObjectOfSelection() != parent_.data()) {
        Hide();
        if (!attach()) return;
        visible_ = true;
    }
    TZuvObject* parent = parent_.data();
    if (gizmo_) {
        auto* object3D = dynamic_cast<Zuv::TControl3D*>(ZuvObjectOf(selection_));
        TZuvObject* above = object3D ? object3D->Parent() : nullptr;
        const bool in3D = dynamic_cast<Zuv::TControl3D*>(above) || dynamic_cast<Zuv::IViewport3D*>(above);
        // The gizmo is for 3D objects inside a 3D parent; null takes it away. This comes before
        // the next check, because such a parent may be unable to hold flat handles.
        gizmo_->Show(in3D ? object3D : nullptr);
    }
    if (!dynamic_cast<TCommonCustomForm*>(parent) && !dynamic_cast<Zuv::TControl*>(parent)) return;
    const QRect R = selection_->GetBoundsRect();
    const int W = R.width(), H = R.height();
    // These defaults describe an unrotated item turning about its middle, so the formula in the
    // loop then returns the plain corners.
    double s = 0, c = 1, cx = W / 2 + R.left(), cy = H / 2 + R.top();
    int w2 = W, h2 = H;
    double angle = 0;
    auto* control = dynamic_cast<Zuv::TControl*>(ZuvObjectOf(selection_));
    IPtr<Zuv::IRotatedControl> rotated = control ? Supports<Zuv::IRotatedControl>(control) : nullptr;
    if (rotated) {
        angle = rotated->GetRotationAngle();
        const double radians = angle * std::numbers::pi / 180.0;
        s = std::sin(radians);
        c = std::cos(radians);
        // The rotation centre is a fraction of the scaled size: 0.5 is the middle, and the offset
        // of R then gives the point in the parent.
        w2 = int(std::lround(W * rotated->GetScale().X()));
        h2 = int(std::lround(H * rotated->GetScale().Y()));
        cx = w2 * rotated->GetRotationCenter().X() + R.left();
        cy = h2 * rotated->GetRotationCenter().Y() + R.top();
    }
    for (int i = 0; i < 8; ++i) {
        const QPoint corner = Corner(TGrabLocation(i), R, w2, h2);
        // The middle of the handle, not its corner, is turned about the centre. For 100 by 50 at
        // 10, 20 turned by 90 degrees about 60, 45, the top left handle has dx -48 and dy -23 and
        // moves from 8, 18 to 79, -7.
        const double dx = corner.x() + 4 - cx, dy = corner.y() + 4 - cy;
        const int left = int(std::lround(dx * c - dy * s + cx - 4));
        const int top = int(std::lround(dx * s + dy * c + cy - 4));
        TGrabHandle* h = handles_[size_t(i)];
        // A 3D object shown in a 2D scene gets handles of no size.
        const int size = dynamic_cast<Zuv::TControl3D*>(ZuvObjectOf(selection_)) ? 0 : 8;
        h->Update(parent, left, top, size, size);
        // The handle is turned as well, so it lies in line with the rotated edge.
        if (rotated)
            if (Zuv::TControl* visual = h->Handle()) visual->SetRotationAngle(angle);
    }
}

// ---- TZuvDragBoxes ---------------------------------------------------------------------------------------

TZuvDragBoxes::TZuvDragBoxes(TZuvObject* Widget, TZuvDesignSurface* Surface) : widget_(Widget), surface_(Surface)
{
    // The surface counts as dragging for as long as this object lives; the destructor ends that
    // after the boxes and lines are gone.
    if (surface_) surface_->SetDragging(true);
}

TZuvDragBoxes::~TZuvDragBoxes()
{
    RemoveAll();
    ClearGuidelines();
    if (surface_) surface_->SetDragging(false);
}

void TZuvDragBoxes::place(TDesignRectangle* box, QRect rect, bool withItem, int mode)
{
    // Inside a 3D container the host's rectangles are the container item's
    // screen rectangle's; mode 4 and boxes with an item keep them as given.
    if (dynamic_cast<Zuv::TControl3D*>(widget_.data()) && !withItem && mode != 4 && surface_)
        if (IPtr<IItem> item = surface_->GetItem(widget_.data()); item && item->IsContainer())
            rect.translate(-item->GetBoundsRect().topLeft());
    box->SetBounds(rect.left(), rect.top(), rect.width(), rect.height());
}

// Returns the number of boxes after adding, so the new box has the index one below that for
// MoveBox. Color works as a switch here: zero gives green, another value blue.
int TZuvDragBoxes::AddBoxWithItem(const QRect& Rect, const IPtr<IItem>& Item, int Color, int Mode)
{
    auto* box = new TDesignRectangle;
    toolObject(*box, surface_);
    box->HitTest = false;
    box->Locked = true;
    box->SetParent(widget_.data());
    box->SetDesign(false, true);
    box->Fill.Kind = Zuv::TBrushKind::None;
    box->Stroke.Thickness = 1;
    box->Stroke.Dash = Zuv::TStrokeDash::Dash;
    box->Stroke.Color = Color != 0 ? kBlue : kGreen;
    box->Opacity = 0.7;
    place(box, Rect, Item != nullptr, Mode);
    boxes_.push_back(box);
    return int(boxes_.size());
}

int TZuvDragBoxes::AddBox(const QRect& Rect, int Color, int Mode) { return AddBoxWithItem(Rect, {}, Color, Mode); }

int TZuvDragBoxes::AddBoxForItem(const IPtr<IItem>& Item, int Color, int Mode)
{
    // Nothing is added for a null item, and the count comes back unchanged.
    if (!Item) return BoxCount();
    const int count = AddBoxWithItem(Item->GetBoundsRect(), Item, Color, Mode);
    if (IPtr<IItem2D> item2d = Supports<IItem2D>(Item))
        if (TDesignRectangle* box = boxes_.back().data()) {
            // The bounds describe the unrotated item, so angle, centre and scale are copied to
            // make the box cover what the user sees.
            box->SetRotationAngle(item2d->GetRotationAngle());
            box->RotationCenter.SetPoint(item2d->GetRotationCenter());
            box->Scale.SetPoint(item2d->GetScale());
        }
    return count;
}

void TZuvDragBoxes::MoveBox(int Index, const QRect& Rect, int Mode)
{
    // An index out of range is ignored, and so is a box that was already destroyed with its
    // parent.
    if (Index < 0 || Index >= BoxCount()) return;
    if (TDesignRectangle* box = boxes_[size_t(Index)].data()) place(box, Rect, false, Mode);
}

void TZuvDragBoxes::OffsetBoxes(int DX, int DY)
{
    for (const QPointer<TDesignRectangle>& box : boxes_)
        if (box) box->Position.SetPoint(box->Position.Point + QPointF(DX, DY));
}

void TZuvDragBoxes::Clear() { RemoveAll(); }

void TZuvDragBoxes::RemoveAll()
{
    // The widget may have taken its boxes with it; the QPointers then read null and are skipped.
    // The others are made invisible before they are deleted.
    for (QPointer<TDesignRectangle>& box : boxes_) {
        if (!box) continue;
        box->Opacity = 0;
        box->Visible = false;
        delete box.data();
    }
    boxes_.clear();
}

void TZuvDragBoxes::AddGuideline(const QRect& Rect, int Kind)
{
    // Rect carries (x1, y1, x2, y2) as its left, top, right and bottom.
    const int x1 = Rect.left(), y1 = Rect.top(), x2 = Rect.left() + Rect.width(), y2 = Rect.top() + Rect.height();
    auto line = std::make_unique<Zuv::TLine>();
    toolObject(*line, surface_);
    // A line needs at least one pixel across. From 50, 10 to 50, 90 it is 1 wide and 80 high; from
    // 10, 50 to 90, 50 it is 80 wide and 1 high.
    const int width = x1 == x2 ? 1 : x2 - x1;
    const int height = y1 == y2 && x1 != x2 ? 1 : y2 - y1;
    line->SetBounds(x1, y1, width, height);
    line->Stroke.Dash = Zuv::TStrokeDash::Dash;
    // Kinds 8 to 11 and those above 12 keep the line's default colour.
    if (Kind < 4) line->Stroke.Color = kRed;
    else if (Kind <= 7) line->Stroke.Color = kGrey;
    else if (Kind == 12) line->Stroke.Color = kGreen;
    line->SetParent(widget_.data());
    line->Visible = true;
    // From here the widget holds the line as its parent, and the list only watches it, so
    // ClearGuidelines skips lines that are already gone.
    guidelines_.push_back(line.release());
}

void TZuvDragBoxes::ClearGuidelines()
{
    for (QPointer<Zuv::TLine>& line : guidelines_)
        if (line) delete line.data();
    guidelines_.clear();
}

} // namespace ZuvSurface
