// The designer's selection: the eight grab handles around the selected
// control, dragging a control or one of its edges with snapping, and the
// reports of selections, moves and resizes.
#include "formfiletranslator/PolyxOFMDesigner.h"

#include "loom/Controls.h"

#include <QCursor>
#include <QMenuBar>
#include <QPainter>
#include <QPen>

namespace polyxgrab {

// Turns mouse input on a designed form into selection, move and resize reports. MouseDown selects
// a control and starts a drag, MouseMove feeds each step to PolyxDragStep, and MouseUp hands the
// snapped rectangle to ApplyBounds, which tells the notifier and then moves the widget. The
// dragging_ flag ties these calls together: moves and releases without a started drag are ignored,
// and the handles stay hidden while it is set. FormResized reports the size of the form itself,
// apart from any selection.
const Qt::CursorShape kHandleCursors[PolyxGrabHandleCount] = {
    Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
    Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};

// The outline of the rectangle being dragged: a grey line two pixels wide
// over the selection's parent; the mouse goes through it.
class DragOutline : public QWidget {
public:
    explicit DragOutline(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void setRect(const TPolyxRect& r)
    {
        // A collapsed rectangle is still shown two pixels wide and high, the thickness of the pen.
        setGeometry(r.Left, r.Top, std::max(r.Width(), 2), std::max(r.Height(), 2));
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(Qt::gray, 2));
        p.setBrush(Qt::NoBrush);
        // The pen straddles its path, so the path is inset by one pixel: in a widget 10 wide it
        // runs from 1 to 9 and the line covers 0 to 10, with nothing clipped.
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};

TPolyxRect boundsOf(const QWidget* w) { return TPolyxRect::Bounds(w->x(), w->y(), w->width(), w->height()); }

} // namespace polyxgrab

using namespace polyxgrab;

TGrabHandle::TGrabHandle(int tag, QWidget* parent) : QWidget(parent), tag_(tag)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setFixedSize(PolyxGrabHandleSize, PolyxGrabHandleSize);
    // The tag indexes the cursor table and must be below PolyxGrabHandleCount. Tags four apart
    // share a cursor, such as 1 and 5 for vertical sizing.
    setCursor(kHandleCursors[tag]);
    hide();
}

TGrabHandles::TGrabHandles(TPolyxFormDesigner* designer, QWidget* form, const QString& rootName)
    : designer_(designer), form_(form), rootName_(rootName)
{
    // The handles are children of the form, not of the selected control, so UpdateSelection has to
    // place them in form coordinates.
    for (int i = 0; i < PolyxGrabHandleCount; ++i) handles_[std::size_t(i)] = new TGrabHandle(i, form);
}

TGrabHandles::~TGrabHandles()
{
    delete frame_;
    for (auto& h : handles_) delete h;
}

QString TGrabHandles::PathOf(QWidget* control) const
{
    QStringList names;
    // Prepending while walking up puts the outermost control first: a Button1 inside Panel1 gives
    // Panel1, Button1. Widgets that are not controls are skipped, and a null control leaves the
    // list empty, which stands for the form itself.
    for (QWidget* w = control; w && w != form_; w = w->parentWidget())
        if (TPolyxFormDesigner::IsControl(w)) names.prepend(w->objectName());
    return PolyxComponentPath(rootName_, names);
}

void TGrabHandles::SetSelection(QWidget* control)
{
    // The form is stored as a null selection, so it gets no handles but is still reported, with
    // the root's path.
    if (control == form_) control = nullptr;
    if (control == selection_) return;
    selection_ = control;
    ShowHandles();
    if (notifier_) notifier_->ComponentSelected(PathOf(control));
}

void TGrabHandles::ShowHandles()
{
    // Callers must set dragging_ before calling this, since it decides whether the handles show or
    // hide.
    const bool visible = form_ && selection_ && designer_->GetEnabled() && !dragging_;
    if (!visible) {
        for (auto& h : handles_)
            if (h) h->hide();
        return;
    }
    UpdateSelection();
    for (auto& h : handles_)
        if (h) {
            h->raise();
            h->show();
        }
}

void TGrabHandles::UpdateSelection()
{
    if (!form_ || !selection_) return;
    // The control may be nested several parents deep, so its own x and y are not enough. mapTo
    // requires the form to be an ancestor of the control.
    const QPoint topLeft = selection_->mapTo(form_.data(), QPoint(0, 0));
    for (int i = 0; i < PolyxGrabHandleCount; ++i) {
        TGrabHandle* h = handles_[std::size_t(i)];
        if (!h) continue;
        h->move(PolyxGrabHandlePos(i, topLeft.x(), topLeft.y(), selection_->width(), selection_->height()));
    }
}

void TGrabHandles::MouseDown(QWidget* target, int handle, const QPoint& formPos)
{
    lastPos_ = formPos;
    if (target) SetSelection(target);
    // A press on the form has just cleared the selection, so no drag starts.
    if (!selection_ || !form_) return;
    // -1 moves the whole control; otherwise the pressed handle's index selects the edges.
    dragHandle_ = target ? -1 : handle;
    dragged_ = snapped_ = boundsOf(selection_);
    dragging_ = true;
    ShowHandles();
    // Sharing the control's parent lets the outline use the rectangle from boundsOf unchanged.
    auto* outline = new DragOutline(selection_->parentWidget());
    outline->setRect(snapped_);
    outline->show();
    frame_ = outline;
}

void TGrabHandles::MouseMove(const QPoint& formPos)
{
    if (!dragging_) return;
    const int dx = formPos.x() - lastPos_.x();
    const int dy = formPos.y() - lastPos_.y();
    if (dx == 0 && dy == 0) return;
    PolyxDragStep(dragHandle_, designer_->Grid(), dx, dy, dragged_, snapped_);
    if (auto* outline = static_cast<DragOutline*>(frame_.data())) outline->setRect(snapped_);
    lastPos_ = formPos;
}

void TGrabHandles::MouseUp(const QPoint& formPos)
{
    if (!dragging_) return;
    // The last step must run while dragging_ is still set, or MouseMove would ignore it.
    MouseMove(formPos);
    dragging_ = false;
    delete frame_;
    ApplyBounds(snapped_);
    ShowHandles();
}

void TGrabHandles::ApplyBounds(const TPolyxRect& bounds)
{
    if (!selection_) return;
    const TPolyxRect old = boundsOf(selection_);
    if (bounds == old) return;
    // The notifier may cause the control to be deleted, so it is tracked here and tested again
    // before its geometry is set.
    QPointer<QWidget> control = selection_;
    if (notifier_) {
        const TPolyxTextHeights heights = designer_->TextHeights();
        const QString path = PathOf(control);
        // Dragging the left edge can send both reports: going from left 10, width 50 to left 14,
        // width 46 changes position and size.
        if (bounds.Left != old.Left || bounds.Top != old.Top)
            notifier_->ComponentMoved(path, PolyxScaleToFile(bounds.Left, heights),
                                      PolyxScaleToFile(bounds.Top, heights));
        if (bounds.Width() != old.Width() || bounds.Height() != old.Height())
            notifier_->ComponentResized(path, PolyxScaleToFile(bounds.Width(), heights),
                                        PolyxScaleToFile(bounds.Height(), heights));
    }
    if (!control) return;
    control->setGeometry(bounds.Left, bounds.Top, std::max(bounds.Width(), 0), std::max(bounds.Height(), 0));
    UpdateSelection();
}

void TGrabHandles::FormResized()
{
    if (!notifier_ || !form_) return;
    const QString path = PathOf(nullptr);
    if (auto* loomForm = dynamic_cast<TCustomForm*>(ControlOfWidget(form_))) {
        // A form of the class library: its client area lies below its menu
        // bar, and its stored outer size adds the window frame it records.
        const auto* bar = form_->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
        const int clientWidth = form_->width();
        const int clientHeight = std::max(0, form_->height() - (bar ? bar->sizeHint().height() : 0));
        if (designer_->StoresWidth()) {
            // Outer minus client size is the recorded frame: with Width 408 and ClientWidth 400, a
            // client width of 500 is reported as 508. This value is not scaled, unlike the client
            // size below.
            notifier_->ComponentResized(path, clientWidth + loomForm->Width() - loomForm->ClientWidth(),
                                        clientHeight + loomForm->Height() - loomForm->ClientHeight());
            return;
        }
        const TPolyxTextHeights heights = designer_->TextHeights();
        notifier_->ComponentResized(path, PolyxScaleToFile(clientWidth, heights),
                                    PolyxScaleToFile(clientHeight, heights));
        return;
    }
    if (designer_->StoresWidth()) {
        const QRect frame = form_->frameGeometry();
        notifier_->ComponentResized(path, frame.width(), frame.height());
        return;
    }
    const TPolyxTextHeights heights = designer_->TextHeights();
    notifier_->ComponentResized(path, PolyxScaleToFile(form_->width(), heights),
                                PolyxScaleToFile(form_->height(), heights));
}
