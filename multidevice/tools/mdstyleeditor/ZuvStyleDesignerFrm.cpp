/*
 * Shows a style inside a borderless form and lets the user select, move, resize and drop objects
 * in it. The design root sits in a scalable view, and of its top-level controls the one holding
 * the selection is shown, centred and filled with sample text. The selection frame is a sibling of
 * that view and works in the form's coordinates; dragging it calls back into the form, which
 * converts the frame to the bounds of the selected control. Clicks and new objects are reported to
 * the designer, while hooks tell the owner about changes, scale and background. Palette drags
 * arrive through an event filter on the window. The style belongs to someone else, and the form
 * detaches it before it goes.
 */
#include "mdstyleeditor/ZuvStyleDesignerFrm.h"

#include "mdstyleeditor/ZuvStylePreviewFrm.h"
#include "mdstyleeditor/ZuvStyleTree.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/HelpIntf.h"
#include "hostdesign/ToolPalette.h"
#include "hostdesign/ToolsAPI.h"
#include "zuv/Registration.h"

#include <QDropEvent>
#include <QMimeData>

#include <memory>

namespace {

// Null until the first registration and again after finalization; readers must allow for both.
std::unique_ptr<QList<TCustomDataRec>> gSampleData;

constexpr int kHelpContext = 16531;
constexpr int kF1 = 112;

// The chessboard tile of the background: 8-pixel squares, white and light
// grey.
void makeChessTile(Zuv::TBitmap& tile)
{
    tile.SetSize(16, 16);
    tile.Clear(0xFFFFFFFF);
    // Odd sums of the square indices are grey: pixel (8, 0) gives 1 and is grey, pixel (8, 8)
    // gives 2 and stays white.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((x / 8 + y / 8) % 2) tile.Image().setPixel(x, y, 0xFFCCCCCC);
}

// Tells whether root is a real ancestor: the walk starts at the parent, so root is not inside
// itself, and a null object gives false.
bool isInside(const TZuvObject* object, const TZuvObject* root)
{
    for (const TZuvObject* p = object ? object->Parent() : nullptr; p; p = p->Parent())
        if (p == root) return true;
    return false;
}

// The deepest, topmost control of control (itself included) whose
// absolute rectangle holds the point.
Zuv::TControl* deepestAt(Zuv::TControl* control, const Zuv::TPointF& p)
{
    // Later children lie on top, so the search runs backwards. A child is tried even where it
    // sticks out of its parent, since the parent's own rectangle is tested last.
    for (int i = control->ChildrenCount() - 1; i >= 0; --i)
        if (auto* c = dynamic_cast<Zuv::TControl*>(control->Children(i)))
            if (Zuv::TControl* hit = deepestAt(c, p)) return hit;
    return control->AbsoluteRect().contains(p) ? control : nullptr;
}

// Writes the text into each registered part that is a text object or text control. A part the
// style lacks comes back null and fails both casts, so it is passed over.
void setSampleText(TZuvObject* root, const QString& text)
{
    if (!root || !gSampleData) return;
    for (const TCustomDataRec& rec : std::as_const(*gSampleData)) {
        if (rec.DataKind == TDataKind::Bitmap) continue;
        TZuvObject* part = root->FindStyleResource(rec.StyleName);
        if (auto* t = dynamic_cast<Zuv::TText*>(part)) t->Text = text;
        if (auto* t = dynamic_cast<Zuv::TTextControl*>(part)) t->Text = text;
    }
}

// The palette's view of the form while an item is dragged over it.
// Like a designer's acceptor it answers its designer's root, so that the
// palette's component items accept it.
class TFormDragAcceptor final : public TInterfacedObject,
                                public IOTAPaletteDragAcceptor,
                                public IOTADesignerDragAcceptor {
public:
    TFormDragAcceptor(Zuv::TCustomForm& form, const IPtr<IDesigner>& designer) : form_(&form), designer_(designer) {}
    // The form is held weakly, so an acceptor the palette still keeps answers null once the form
    // or its window is gone.
    QWidget* GetHandle() override { return form_ && form_->HasWindow() ? &form_->Window() : nullptr; }
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        // The root is answered by the designer, not by this object; without a designer the request
        // falls through to the interfaces below.
        if (iid == ::IRoot::IID && designer_) return designer_->QueryInterface(iid, obj);
        return kx::detail::queryChains<TFormDragAcceptor, IOTAPaletteDragAcceptor, IOTADesignerDragAcceptor>(this, iid,
                                                                                                             obj);
    }
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }

private:
    QPointer<Zuv::TCustomForm> form_;
    IPtr<IDesigner> designer_;
};

// Hands the window's drag and drop events to the form.
class TDropFilter final : public QObject {
public:
    // Keeps a plain reference to the form, which owns the filter and removes it from the window
    // before either goes.
    explicit TDropFilter(TStyleDesignerForm& form) : form_(form) {}
    // Drag events end here with true, so the window does not handle them a second time; everything
    // else passes on.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* e = static_cast<QDragEnterEvent*>(event);
            accept(*e, form_.DragEnter(e->mimeData(), e->position()));
            return true;
        }
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            accept(*e, form_.DragOver(e->position()));
            return true;
        }
        case QEvent::DragLeave: form_.DragLeave(); return true;
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            accept(*e, form_.Drop(e->mimeData(), e->position()));
            return true;
        }
        default: return false;
        }
    }

private:
    static void accept(QDropEvent& e, int effect)
    {
        // The form's handlers return 0 to refuse; any other value is offered as a copy, so the
        // palette item stays where it is.
        if (effect) {
            e.setDropAction(Qt::CopyAction);
            e.accept();
        } else {
            e.ignore();
        }
    }
    TStyleDesignerForm& form_;
};

} // namespace

// Entries are appended as they come, without a check for duplicates; a repeated name merely sets
// the same text twice.
void RegisterStyleDesignerSampleData(const QString& styleName, TDataKind dataKind)
{
    if (!gSampleData) gSampleData = std::make_unique<QList<TCustomDataRec>>();
    gSampleData->append({styleName, dataKind});
}

QList<TCustomDataRec> StyleDesignerSampleData() { return gSampleData ? *gSampleData : QList<TCustomDataRec>(); }

void FillSampleData(TZuvObject* root) { setSampleText(root, QStringLiteral("Text")); }
void ClearSampleData(TZuvObject* root) { setSampleText(root, QString()); }

// ---- the selection frame ---------------------------------------------------------------------------------------

TDesignSelection::TDesignSelection(TComponent* owner) : Zuv::TSelection(owner) { Stored = false; }

// Eight points, clockwise from the top left: 0 is the top left corner, 3 the middle of the right
// edge, 7 the middle of the left. The tables in MouseMove are indexed by this order.
QList<Zuv::TPointF> TDesignSelection::grips() const
{
    const Zuv::TRectF r = LocalRect();
    return {r.topLeft(),     {r.center().x(), r.top()},    r.topRight(),   {r.right(), r.center().y()},
            r.bottomRight(), {r.center().x(), r.bottom()}, r.bottomLeft(), {r.left(), r.center().y()}};
}

// Returns the grip's index, or -1 if none is hit or the handles are hidden. On a frame so small
// that grips overlap, the lowest index wins.
int TDesignSelection::GripAt(const Zuv::TPointF& p) const
{
    if (!ShowHandles) return -1;
    const QList<Zuv::TPointF> g = grips();
    for (int i = 0; i < g.size(); ++i)
        if (std::abs(p.x() - g[i].x()) <= kGripSize && std::abs(p.y() - g[i].y()) <= kGripSize) return i;
    return -1;
}

void TDesignSelection::MouseDown(Zuv::TMouseButton button, Zuv::TShiftState shift, double x, double y)
{
    Zuv::TSelection::MouseDown(button, shift, x, y);
    dragged_ = GripAt({x, y});
    // A press that misses the grips moves the whole frame, and so does any press while the handles
    // are hidden.
    moving_ = dragged_ < 0;
    // The start is kept in absolute coordinates because the frame moves under the mouse during the
    // drag, which would shift local ones.
    down_ = LocalToAbsolute({x, y});
    downRect_ = {Position.X(), Position.Y(), Width(), Height()};
}

void TDesignSelection::MouseMove(Zuv::TShiftState, double x, double y)
{
    if (dragged_ < 0 && !moving_) return;
    // The distance is measured from the press and applied to the starting rectangle, so rounding
    // or a corrected frame does not add up over many moves.
    const Zuv::TPointF d = LocalToAbsolute({x, y}) - down_;
    Zuv::TRectF r = downRect_;
    if (moving_) {
        r.translate(d);
    } else {
        // Grips clockwise from the top left: which edges each one moves.
        static const int left[] = {1, 0, 0, 0, 0, 0, 1, 1};
        static const int top[] = {1, 1, 1, 0, 0, 0, 0, 0};
        static const int right[] = {0, 0, 1, 1, 1, 0, 0, 0};
        static const int bottom[] = {0, 0, 0, 0, 1, 1, 1, 0};
        // Grip 0 dragged by (10, 5) moves the left and top edges: a frame of 100 by 50 becomes 90
        // by 45 and its bottom right corner stays.
        r.setLeft(r.left() + left[dragged_] * d.x());
        r.setTop(r.top() + top[dragged_] * d.y());
        r.setRight(r.right() + right[dragged_] * d.x());
        r.setBottom(r.bottom() + bottom[dragged_] * d.y());
        // An edge pulled past its opposite gives a negative size. With edges at 0 and 100, grip 3
        // dragged by -120 puts the right edge at -20, which becomes x -20 with width 20.
        r = r.normalized();
    }
    SetBounds(r.x(), r.y(), r.width(), r.height());
    // Called after the bounds are set, since the form's handler reads them and may put the frame
    // elsewhere.
    if (OnTrack) OnTrack();
}

void TDesignSelection::MouseUp(Zuv::TMouseButton button, Zuv::TShiftState shift, double x, double y)
{
    dragged_ = -1;
    moving_ = false;
    Zuv::TSelection::MouseUp(button, shift, x, y);
}

void TDesignSelection::Paint(Zuv::TCanvas& canvas)
{
    const double opacity = AbsoluteOpacity();
    // Half a pixel inwards puts the one-pixel line on pixel centres and keeps it within the
    // control.
    const Zuv::TRectF frame = LocalRect().adjusted(0.5, 0.5, -0.5, -0.5);
    canvas.Stroke.Kind = Zuv::TBrushKind::Solid;
    canvas.Stroke.Thickness = 1;
    canvas.Stroke.Dash = Zuv::TStrokeDash::Custom;
    canvas.Stroke.CustomDash = {2, 2};
    // White dashes, then black ones in their gaps.
    canvas.Stroke.Color = Zuv::TAlphaColors::White;
    canvas.DrawRect(frame, 0, 0, 0.7 * opacity);
    canvas.Stroke.Color = Zuv::TAlphaColors::Black;
    if (QPainter* p = canvas.Painter()) {
        QPen pen = canvas.Stroke.ToQPen(frame);
        // An offset of 2 starts the 2-on, 2-off pattern in its gap, so black covers units 2 to 4
        // where white covered 0 to 2.
        pen.setDashOffset(2);
        p->save();
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->setOpacity(0.7 * opacity);
        p->drawRect(frame);
        p->restore();
    }
    // Back to solid, or the outlines of the grips and later strokes on this canvas would be
    // dashed.
    canvas.Stroke.Dash = Zuv::TStrokeDash::Solid;
    if (!ShowHandles) return;
    const QList<Zuv::TPointF> g = grips();
    for (int i = 0; i < g.size(); ++i) {
        const Zuv::TRectF grip(g[i].x() - kGripSize, g[i].y() - kGripSize, 2 * kGripSize, 2 * kGripSize);
        canvas.Stroke.Color = Zuv::TAlphaColors::Black;
        canvas.DrawEllipse(grip.adjusted(0.5, 0.5, -0.5, -0.5), opacity);
        const Zuv::TRectF inner = grip.adjusted(1.5, 1.5, -1.5, -1.5);
        canvas.Fill.Kind = Zuv::TBrushKind::Gradient;
        // The outer colour of a grip shows its state: grey when disabled, red while it is dragged,
        // otherwise white.
        canvas.Fill.Gradient.Points = {{0xFF000080, 0},
                                       {!Enabled        ? 0xFF808080u
                                        : i == dragged_ ? 0xFFFF0000u
                                                        : 0xFFFFFFFFu,
                                        1}};
        canvas.FillEllipse(inner, opacity);
        canvas.Fill.Kind = Zuv::TBrushKind::Solid;
        canvas.Stroke.Color = Zuv::TAlphaColors::White;
        canvas.DrawEllipse(inner, opacity);
    }
}

// ---- the form --------------------------------------------------------------------------------------------------

TStyleDesignerForm::TStyleDesignerForm(TStyleDesignerFormHooks hooks, const IPtr<IDesigner>& designer,
                                       TZuvObject* designRoot, TStyleStructure* structure,
                                       TStyleDesignerPreview* preview)
    : FHooks(std::move(hooks)), FDesigner(designer), FPreview(preview), FStructure(structure)
{
    Caption = QStringLiteral("Style Designer");
    BorderStyle = Zuv::TFormBorderStyle::None;
    FDesignView = new TDesignView(this);
    FDesignView->StyleName = QStringLiteral("DesignView");
    FDesignView->SetAlign(Zuv::TAlignLayout::Client);
    FDesignView->HitTest = true;
    FDesignView->OnPaintHook = [this](Zuv::TCanvas& canvas) { paintMarks(canvas); };
    FDesignView->SetParent(this);
    // The frame is a child of the form, not of the view, so the design scale does not enlarge its
    // grips.
    FSelection = new TDesignSelection(this);
    FSelection->Visible = false;
    FSelection->SetParent(this);
    FSelection->OnTrack = [this] { DoSelectionTrack(); };
    FAcceptor = IPtr<IInterface>(static_cast<IOTAPaletteDragAcceptor*>(new TFormDragAcceptor(*this, designer)));
    applyBackground();
    // Must come last: it selects the root, which uses both the view and the frame.
    SetDesignRoot(designRoot);
}

TStyleDesignerForm::~TStyleDesignerForm()
{
    // The window may outlive this destructor's body, so the filter has to leave it before the
    // filter object is destroyed.
    if (FDropFilter && HasWindow()) Window().removeEventFilter(FDropFilter.get());
    // The style is not the form's: it stays when the form goes.
    if (FDesignRoot) FDesignRoot->SetParent(nullptr);
}

// Swaps the style on show. The old root is detached but not deleted, and null simply leaves the
// view without one.
void TStyleDesignerForm::SetDesignRoot(TZuvObject* root)
{
    FSelectedRoot = nullptr;
    FSelectedObject = nullptr;
    if (FDesignRoot && FDesignRoot != root) FDesignRoot->SetParent(nullptr);
    FDesignRoot = root;
    if (!root) return;
    // All top-level controls start hidden; RealignRoot shows the one that gets selected.
    for (int i = 0; i < root->ChildrenCount(); ++i)
        if (auto* c = dynamic_cast<Zuv::TControl*>(root->Children(i))) c->Visible = false;
    root->SetParent(FDesignView);
    if (auto* c = dynamic_cast<Zuv::TControl*>(root)) c->SetAlign(Zuv::TAlignLayout::Client);
    FDesignView->Realign();
    Select(root);
}

// Makes object the selected one and brings its top-level style into view. Nothing happens while
// the selection is locked or when the object is already selected.
void TStyleDesignerForm::Select(TZuvObject* object)
{
    if (FLockSelection > 0 || object == FSelectedObject) return;
    FSelectedObject = object;
    // Hidden in any case; if the new object lies in the same top-level style, RealignRoot shows it
    // again. With a null object it stays hidden but remembered.
    if (auto* old = dynamic_cast<Zuv::TControl*>(FSelectedRoot.data()); old && old != FDesignRoot) old->Visible = false;
    if (!object) {
        RealignSelected();
        return;
    }
    if (object != FDesignRoot && isInside(object, FDesignRoot)) {
        // The climb is sure to end, because isInside has found the design root among the
        // ancestors.
        TZuvObject* top = object;
        while (top->Parent() != FDesignRoot) top = top->Parent();
        // Moving between parts of one top-level style keeps its sample text and preview; they
        // change only with the style.
        if (top != FSelectedRoot) {
            ClearSampleData(FSelectedRoot);
            FSelectedRoot = top;
            FillSampleData(top);
            if (FPreview) FPreview->Select(top);
        }
        RealignRoot();
    } else {
        // The design root, or an object outside it, counts as selecting the root itself: no single
        // style is on show and the preview is emptied.
        FSelectedRoot = nullptr;
        FSelectedObject = FDesignRoot;
        if (FPreview) FPreview->Select(nullptr);
    }
    RealignSelected();
}

void TStyleDesignerForm::Select(const IPtr<IDesignerSelections>& selection)
{
    FMultiSelection.clear();
    const int count = selection ? selection->GetCount() : 0;
    if (count == 1) {
        Select(dynamic_cast<TZuvObject*>(selection->Get(0)));
    } else if (count == 0) {
        Select(nullptr);
    } else {
        // Several objects get corner marks from paintMarks instead of the frame, which can follow
        // just one control.
        for (int i = 0; i < count; ++i)
            if (auto* o = dynamic_cast<TZuvObject*>(selection->Get(i))) FMultiSelection << o;
        FSelection->Visible = false;
    }
    Invalidate();
}

// Shows the selected top-level style in the middle of its parent. It also runs during a resize, to
// centre the style again at its new size.
void TStyleDesignerForm::RealignRoot()
{
    auto* c = dynamic_cast<Zuv::TControl*>(FSelectedRoot.data());
    if (!c || c == FDesignRoot) return;
    c->SetAlign(Zuv::TAlignLayout::Center);
    c->Visible = true;
    if (auto* parent = dynamic_cast<Zuv::TControl*>(c->Parent())) parent->Realign();
}

// Fits the frame to the selected control. There is none for the design root or for an object that
// is not a control.
void TStyleDesignerForm::RealignSelected()
{
    auto* c = dynamic_cast<Zuv::TControl*>(FSelectedObject.data());
    if (!c || c == FDesignRoot) {
        FSelection->Visible = false;
        return;
    }
    FSelection->Visible = true;
    const Zuv::TRectF r = c->AbsoluteRect();
    FSelection->SetBounds(r.x(), r.y(), r.width(), r.height());
    FSelection->BringToFront();
    // Client and Contents alignment take the size from the parent, so grips would have no lasting
    // effect.
    FSelection->ShowHandles = c->Align() != Zuv::TAlignLayout::Client && c->Align() != Zuv::TAlignLayout::Contents;
}

// Turns the frame the user is dragging into bounds of the selected control.
void TStyleDesignerForm::DoSelectionTrack()
{
    auto* c = dynamic_cast<Zuv::TControl*>(FSelectedObject.data());
    if (c) {
        const Zuv::TRectF frame(FSelection->Position.X(), FSelection->Position.Y(), FSelection->Width(),
                                FSelection->Height());
        if (Zuv::TControl* parent = Zuv::ParentControl(c)) {
            // Both corners are converted, so the scale is taken out of the size too: at a design
            // scale of 2, a frame 100 wide makes an otherwise unscaled control 50 wide.
            const Zuv::TPointF tl = parent->AbsoluteToLocal(frame.topLeft());
            const Zuv::TPointF br = parent->AbsoluteToLocal(frame.bottomRight());
            c->SetBounds(tl.x(), tl.y(), br.x() - tl.x(), br.y() - tl.y());
            if (FHooks.Modified) FHooks.Modified();
        }
        if (c == FSelectedRoot) RealignRoot();
        // The frame is read back from the control, because alignment or centring may have given it
        // other bounds than those dragged.
        const Zuv::TRectF r = c->AbsoluteRect();
        FSelection->SetBounds(r.x(), r.y(), r.width(), r.height());
    }
    // Tells ClickAt that this press was a drag, so that releasing the button does not select
    // something else.
    FSelectionChanged = true;
}

// Selects the deepest control under the point, within the top-level style on show. It asks the
// designer to select rather than calling Select itself.
void TStyleDesignerForm::ClickAt(const Zuv::TPointF& point)
{
    if (FSelectionChanged) return;
    auto* root = dynamic_cast<Zuv::TControl*>(FSelectedRoot.data());
    if (!root) return;
    Zuv::TControl* hit = deepestAt(root, point);
    if (hit && hit != FSelectedObject && hit != FSelection && FDesigner) FDesigner->SelectComponent(hit);
}

void TStyleDesignerForm::WndProc(Zuv::TMessage& message)
{
    // Each press starts as a possible click; it must be reset before the inherited handling, which
    // may begin a drag.
    if (message.Msg == Zuv::WM_LBUTTONDOWN) FSelectionChanged = false;
    if (message.Msg == Zuv::WM_KEYDOWN && message.WParam == kF1) {
        if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices())) help->ShowContextHelp(kHelpContext);
        return;
    }
    Zuv::TForm::WndProc(message);
    // This runs after the inherited handling, so a drag has already set its flag. The two halves
    // of LParam are signed: 0x0014000A is (10, 20), and a half of 0xFFFF is -1, left of or above
    // the window.
    if (message.Msg == Zuv::WM_LBUTTONUP)
        ClickAt({double(std::int16_t(message.LParam & 0xFFFF)), double(std::int16_t((message.LParam >> 16) & 0xFFFF))});
}

void TStyleDesignerForm::SetDesignScale(double scale)
{
    if (scale == FDesignScale) return;
    // Stored before the hook is called, so a hook that sets the same scale again returns at once.
    FDesignScale = scale;
    if (FHooks.ScaleChanged) FHooks.ScaleChanged(scale);
    FDesignView->Scale.SetPoint({scale, scale});
    Realign();
    // The control's absolute rectangle has changed with the scale, while the frame lies outside
    // the scaled view and must be fitted again.
    RealignSelected();
}

void TStyleDesignerForm::SetBackground(TDesignBackground background)
{
    if (background == FBackground) return;
    FBackground = background;
    applyBackground();
    if (FHooks.BackgroundChanged) FHooks.BackgroundChanged(background);
}

// Also called straight from the constructor, where SetBackground would return early for an
// unchanged value and no hook should fire.
void TStyleDesignerForm::applyBackground()
{
    switch (FBackground) {
    case TDesignBackground::dbChess:
        Fill.Kind = Zuv::TBrushKind::Bitmap;
        makeChessTile(Fill.Bitmap());
        Fill.WrapMode = Zuv::TWrapMode::Tile;
        break;
    case TDesignBackground::dbBlack:
        Fill.Kind = Zuv::TBrushKind::Solid;
        Fill.Color = 0xFF000000;
        break;
    case TDesignBackground::dbWhite:
        Fill.Kind = Zuv::TBrushKind::Solid;
        Fill.Color = 0xFFFFFFFF;
        break;
    }
    Invalidate();
}

// Puts a ready object under the selected one, or under the design root if nothing is selected, and
// selects it.
void TStyleDesignerForm::InsertItem(TZuvObject* item)
{
    if (!item) return;
    TZuvObject* parent = FSelectedObject ? FSelectedObject.data() : FDesignRoot.data();
    item->SetParent(parent);
    if (auto* c = dynamic_cast<Zuv::TControl*>(item)) {
        if (Zuv::TControl* pc = Zuv::ParentControl(c)) {
            const Zuv::TRectF r = pc->LocalRect();
            // Centred in the parent at its own size; a control wider than its parent gets a
            // negative offset, such as -20 for 140 in 100.
            c->SetBounds((r.width() - c->Width()) / 2, (r.height() - c->Height()) / 2, c->Width(), c->Height());
        }
        c->Visible = true;
    }
    if (FDesigner) FDesigner->Modified();
    // The tree is reloaded before the selection, so that it already knows the new object.
    if (FStructure) FStructure->ReloadData();
    if (FDesigner) FDesigner->SelectComponent(item);
}

QList<Zuv::TPointF> TStyleDesignerForm::MultiSelectionMarks() const
{
    QList<Zuv::TPointF> marks;
    for (const auto& o : FMultiSelection)
        if (auto* c = dynamic_cast<Zuv::TControl*>(o.data())) {
            const Zuv::TRectF r = c->AbsoluteRect();
            marks << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
        }
    return marks;
}

void TStyleDesignerForm::paintMarks(Zuv::TCanvas& canvas)
{
    // The marks come in absolute coordinates but the canvas is the view's, so they are mapped back
    // through its matrix, scale included.
    const QTransform toView = FDesignView->AbsoluteMatrix().inverted();
    canvas.Fill.Kind = Zuv::TBrushKind::Solid;
    canvas.Fill.Color = Zuv::TAlphaColors::Black;
    for (const Zuv::TPointF& corner : MultiSelectionMarks()) {
        const Zuv::TPointF p = toView.map(corner);
        canvas.FillRect({p.x() - 2, p.y() - 2, 4, 4}, 0, 0, 1);
    }
}

// Returns the class a palette item would create, or null if the drag cannot be used here. The item
// itself may refuse first; then the class must be known, creatable and a descendant of the Zuv
// object class, and a style book is turned away.
TPersistentClass TStyleDesignerForm::paletteClass(const QMimeData* data, int mode)
{
    const IPtr<IOTABasePaletteItem> item = data ? kx::PaletteDragItem(data) : IPtr<IOTABasePaletteItem>();
    if (!item) return nullptr;
    if (const auto op = Supports<IOTAPaletteDragDropOp>(item)) {
        bool accept = true;
        op->DragOver(Supports<IOTAPaletteDragAcceptor>(FAcceptor), 0, 0, accept, mode);
        if (!accept) return nullptr;
    }
    const auto component = Supports<IOTAComponentPaletteItem>(item);
    if (!component) return nullptr;
    const QString name = component->GetClassName();
    const TPersistentClass cls = Zuv::FindZuvClass(name);
    if (!cls || !cls->Create || !cls->InheritsFrom(Zuv::ZuvObjectClass())
        || name.compare(QLatin1String("TStyleBook"), Qt::CaseInsensitive) == 0)
        return nullptr;
    return cls;
}

void TStyleDesignerForm::ContainerHandleCreated()
{
    QWidget& window = Window();
    // The window can be created more than once; the old filter is removed before the assignment
    // below destroys it.
    if (FDropFilter) window.removeEventFilter(FDropFilter.get());
    FDropFilter = std::make_unique<TDropFilter>(*this);
    window.setAcceptDrops(true);
    window.installEventFilter(FDropFilter.get());
}

// Checks that the data is a palette item which does not refuse, and remembers it for DragOver. The
// class is not looked at until the first move.
int TStyleDesignerForm::DragEnter(const QMimeData* data, const Zuv::TPointF&)
{
    FDataObject = nullptr;
    if (!data || !kx::PaletteDragItem(data)) return 0;
    const IPtr<IOTABasePaletteItem> item = kx::PaletteDragItem(data);
    bool accept = true;
    if (const auto op = Supports<IOTAPaletteDragDropOp>(item))
        op->DragOver(Supports<IOTAPaletteDragAcceptor>(FAcceptor), 0, 0, accept, IOTAPaletteDragDropOp::DragEnter);
    if (!accept) return 0;
    FDataObject = data;
    return 1;
}

// Repeats the full check on every move. After a refused DragEnter there is no remembered data, so
// the answer stays 0.
int TStyleDesignerForm::DragOver(const Zuv::TPointF&)
{
    return FDataObject && paletteClass(FDataObject, IOTAPaletteDragDropOp::DragMove) ? 1 : 0;
}

// Creates the dropped class and places it in the style. The class is worked out again from the
// data given here, not from what DragEnter remembered.
int TStyleDesignerForm::Drop(const QMimeData* data, const Zuv::TPointF& point)
{
    // Clears the remembered data on every way out, since it belongs to the drag and must not be
    // used after the drop.
    struct Forget {
        const QMimeData*& data;
        ~Forget() { data = nullptr; }
    } forget{FDataObject};
    const TPersistentClass cls = paletteClass(data, IOTAPaletteDragDropOp::DragMove);
    if (!cls || !FDesignRoot) return 0;
    TZuvObject* target = FSelectedObject ? FSelectedObject.data() : FDesignRoot.data();
    // A drop on the bare view goes to the design root; elsewhere the selected object becomes the
    // parent, which need not be the one under the mouse.
    if (Zuv::TControl* hit = ControlAt(point); !FSelectedObject || hit == FDesignView) target = FDesignRoot;
    auto* object = dynamic_cast<TZuvObject*>(cls->Create(this));
    if (!object) return 0;
    object->SetParent(target);
    if (FDesigner) object->StyleName = FDesigner->UniqueName(QString::fromLatin1(cls->ClassName));
    if (FStructure) FStructure->ReloadData();
    if (FDesigner) {
        FDesigner->SelectComponent(object);
        FDesigner->Modified();
    }
    return 1;
}

namespace ZuvStyleDesignerFrm {

// Registers the names of the text parts that get sample text; setSampleText looks for each of them
// in the style on show.
void Register()
{
    for (const char* name : {"text", "detailtext", "prompt", "caption"})
        RegisterStyleDesignerSampleData(QString::fromLatin1(name), TDataKind::Text);
}

// Afterwards the sample functions find no list and do nothing, so forms that close later are not
// affected.
void finalization() { gSampleData.reset(); }

} // namespace ZuvStyleDesignerFrm
