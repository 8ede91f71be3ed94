/*
 * Lets component data be dragged onto the designed form's window and pasted at the drop point.
 * Attach installs the object as an event filter on that window, and the filter turns Qt's drag
 * events into DragEnter, DragOver, DragLeave and Drop with screen coordinates. The data seen on
 * entry is remembered for the moves that follow and forgotten on leave or drop. A drop finds the
 * nearest container, turns text into a binary stream and hands both to the root designer, whose
 * two stream methods stand at the end.
 */
#include "mdformdesigner/ZuvDropTarget.h"

#include "MdFormDesignerLog.h"

#include "mdformdesigner/ZuvEditors.h"
#include "mdformdesigner/ZuvIcons.h"
#include "mdformdesigner/ZuvRootDesigner.h"
#include "mdformdesigner/ZuvSurface.h"

#include "hostdesign/ComponentRoot.h"
#include "rtl/Filer.h"
#include "rtl/ObjectStream.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

namespace ZuvSurface {

namespace {

// Enables the icons again however the drop ends.
struct TIconsAside {
    explicit TIconsAside(TZuvDesignSurface& s) : surface(s) { set(false); }
    ~TIconsAside() { set(true); }
    void set(bool enabled)
    {
        // Only icons that are also a TContainer are switched; the others keep their state.
        for (const IPtr<IComponentIcon>& icon : surface.Icons())
            if (auto* container = dynamic_cast<TContainer*>(icon.get())) container->SetEnabled(enabled);
    }
    TZuvDesignSurface& surface;
};

} // namespace

TZuvDesignerDropTarget::TZuvDesignerDropTarget(TZuvDesignSurface* Surface) : surface_(Surface) { Attach(); }

// May be called again: an attached target returns at once, and while the form has no window
// nothing is recorded, so a later call can still succeed.
void TZuvDesignerDropTarget::Attach()
{
    if (attached_) return;
    auto* form = surface_ ? dynamic_cast<Zuv::TCustomForm*>(surface_->GetForm()) : nullptr;
    if (!form || !form->HasWindow()) return;
    attached_ = &form->Window();
    attached_->setAcceptDrops(true);
    attached_->installEventFilter(this);
}

TZuvDesignerDropTarget::~TZuvDesignerDropTarget()
{
    if (attached_) {
        attached_->removeEventFilter(this);
        attached_->setAcceptDrops(false);
    }
}

// Either format is enough for the copy effect, while dropComponents inserts something for
// CF_COMPONENTS alone.
bool TZuvDesignerDropTarget::HasComponentData(const QMimeData* Data)
{
    return Data && (Data->hasFormat(ZuvEditors::CF_COMPONENTS) || Data->hasFormat(ZuvEditors::CF_COMPONENT));
}

int TZuvDesignerDropTarget::DragEnter(const QMimeData* Data, const QPoint& ScreenPoint)
{
    (void)ScreenPoint;
    // Stored even when the format is refused, because DragOver gets no data of its own and repeats
    // the test on this pointer. The event owns the data, so the pointer must not outlive the drag.
    data_ = Data;
    return HasComponentData(Data) ? deCopy : deNone;
}

int TZuvDesignerDropTarget::DragOver(const QPoint& ScreenPoint)
{
    (void)ScreenPoint;
    return HasComponentData(data_) ? deCopy : deNone;
}

void TZuvDesignerDropTarget::DragLeave() { data_ = nullptr; }

// An exception from the paste passes through to eventFilter; on the way the icons are enabled and
// the data forgotten, but PostDrop is not reached.
int TZuvDesignerDropTarget::Drop(const QMimeData* Data, const QPoint& ScreenPoint)
{
    // The drag's data is forgotten however the drop ends.
    const std::unique_ptr<TZuvDesignerDropTarget, void (*)(TZuvDesignerDropTarget*)> forget(
        this, [](TZuvDesignerDropTarget* self) { self->data_ = nullptr; });
    if (!surface_) return deNone;
    // Comes before the format test, so a drop with foreign data clears the selection too.
    if (IDesigner* designer = surface_->Designer()) designer->ClearSelection();
    int effect = deNone;
    if (HasComponentData(Data)) {
        // Lives only to the end of this block, so the icons are enabled again before PostDrop
        // runs.
        TIconsAside aside(*surface_);
        dropComponents(Data, ScreenPoint);
        effect = deCopy;
    }
    // The design environment's post-drop.
    if (auto* root = dynamic_cast<TComponentRoot*>(surface_->Host()))
        if (IPtr<IComponentDesigner> designer = root->ComponentDesigner())
            if (IPtr<IDesignEnvironment> environment = designer->GetEnvironment()) environment->PostDrop();
    return effect;
}

void TZuvDesignerDropTarget::dropComponents(const QMimeData* Data, const QPoint& ScreenPoint)
{
    const QPoint client = surface_->ScreenToClient(ScreenPoint);
    // A palette entry by name: there are no component entries on the
    // palette to create from, so nothing happens.
    if (!Data->hasFormat(ZuvEditors::CF_COMPONENTS)) return;
    QByteArray stream = Data->data(ZuvEditors::CF_COMPONENTS);
    // The format is read from the bytes themselves, as text and binary streams arrive under the
    // same mime format.
    const TStreamOriginalFormat format = TestStreamFormat(stream);
    if (format == sofText || format == sofUTF8Text) {
        // Text is converted behind the four integers the paste expects.
        QByteArray converted = ZuvRootDesigner::TZuvRootDesigner::DropHeader();
        converted += ZuvEditors::ClipboardTextToStream(stream)->ToByteArray();
        stream = converted;
    }
    // The nearest container under the point.
    IPtr<IItem> item = surface_->ItemAtPoint(client);
    while (item && !item->IsContainer()) item = item->GetParent();
    // Reached when nothing lies under the point or no ancestor of the hit item is a container.
    if (!item) item = surface_->GetRootItem();
    IPtr<IInternalItem> internal = Supports<IInternalItem>(item);
    // Stays null when the item has no component behind it; PasteSelectionFromStream then picks the
    // parent itself.
    auto* parent = internal ? dynamic_cast<TComponent*>(internal->GetPersistent()) : nullptr;
    // The paste position is relative to the chosen container, not to the form, so it is computed
    // after the climb through the parents.
    const QPoint at = item ? item->ScreenToItem(ScreenPoint) : client;
    auto* root = dynamic_cast<ZuvRootDesigner::TZuvRootDesigner*>(surface_->Designer());
    if (!root) return;
    root->PasteSelectionFromStream(stream, parent, QRect(at, QSize(1, 1)));
}

// Returns true for the four drag events, which keeps them from the window's own handlers;
// everything else goes on as usual. The casts to QWidget rely on the filter being installed on the
// form's window alone.
bool TZuvDesignerDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        // Qt gives the position relative to the watched widget, while the handlers take screen
        // points.
        const QPoint screen = static_cast<QWidget*>(watched)->mapToGlobal(e->position().toPoint());
        if (DragEnter(e->mimeData(), screen) == deCopy) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        const QPoint screen = static_cast<QWidget*>(watched)->mapToGlobal(e->position().toPoint());
        if (DragOver(screen) == deCopy) e->acceptProposedAction();
        else e->ignore();
        return true;
    }
    case QEvent::DragLeave: DragLeave(); return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const QPoint screen = static_cast<QWidget*>(watched)->mapToGlobal(e->position().toPoint());
        try {
            if (Drop(e->mimeData(), screen) == deCopy) {
                e->setDropAction(Qt::CopyAction);
                e->accept();
            }
        } catch (const std::exception& error) {
            // The window system gets no exception: the drop is refused.
            qCWarning(lcMdFormDesigner, "Drop refused: %s", error.what());
            e->ignore();
        }
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

} // namespace ZuvSurface

// ---- the root designer's side of a drop ----------------------------------------------------------------

namespace ZuvRootDesigner {

// The values never change, so the bytes are the same on each call and PasteSelectionFromStream can
// recognise the header by comparing them.
QByteArray TZuvRootDesigner::DropHeader()
{
    TWriter writer;
    for (int v : {0, 0, 1, 1}) writer.WriteInteger(v);
    return writer.Data();
}

void TZuvRootDesigner::PasteSelectionFromStream(const QByteArray& Stream, TComponent* Parent, const QRect& Rect)
{
    const QByteArray header = DropHeader();
    // Takes streams with and without the header: converted text carries it from dropComponents. A
    // stream that starts with other bytes is passed on whole.
    const QByteArray body = Stream.startsWith(header) ? Stream.mid(header.size()) : Stream;
    auto* parent = dynamic_cast<TZuvObject*>(Parent);
    // Covers a null Parent as well, since ZUVIsContainer answers false for null.
    if (!ZuvSurface::ZUVIsContainer(parent)) parent = CurrentParent();
    // Only the corner of Rect counts; its size is not used.
    insertRead(body, parent, Rect.topLeft());
}

} // namespace ZuvRootDesigner
