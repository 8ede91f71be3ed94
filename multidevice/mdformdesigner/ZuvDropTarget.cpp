/*
 * Turns drags over a design form's window into new or pasted components. The drop target filters
 * the window's events, converts positions to screen coordinates and answers with deCopy or deNone.
 * Data in the two component formats is handled here; other drags go to the palette item's own
 * operation, which gets an acceptor standing for the surface. The data pointer taken on enter
 * serves the moves that follow and is cleared on leave or drop. A dropped component stream ends in
 * the root designer's paste, defined in the second half together with creation at a point.
 */
#include "mdformdesigner/ZuvDropTarget.h"

#include "MdFormDesignerLog.h"

#include "mdformdesigner/ZuvEditors.h"
#include "mdformdesigner/ZuvIcons.h"
#include "mdformdesigner/ZuvRootDesigner.h"
#include "mdformdesigner/ZuvSurface.h"

#include "hostdesign/ComponentPalette.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignRegistry.h"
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
        // Icons are listed anew on each call, so those the drop itself created are enabled at the
        // end too. The earlier state is not remembered: afterwards they are enabled, whatever they
        // were before.
        for (const IPtr<IComponentIcon>& icon : surface.Icons())
            if (auto* container = dynamic_cast<TContainer*>(icon.get())) container->SetEnabled(enabled);
    }
    TZuvDesignSurface& surface;
};

// The name a "Ornith Component" drag carries: a wide string, up to its
// terminating zero.
QString paletteEntryName(const QByteArray& Data)
{
    // Two bytes make one character, so an odd last byte is ignored: 9 bytes give 4 characters.
    QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(Data.constData()), Data.size() / 2);
    const qsizetype end = name.indexOf(QChar(0));
    // Cuts off what follows the zero. Data without a zero is taken as the name in full.
    if (end >= 0) name.truncate(end);
    return name;
}

} // namespace

// Asks the acceptor's own interfaces first, so these win over the same ids on the surface or its
// host. Once surface_ is null, its own are the only ones left.
HResult TZuvDragAcceptor::QueryInterface(const TGUID& iid, void** obj)
{
    if (kx::detail::queryChains<TZuvDragAcceptor, IOTAPaletteDragAcceptor, IOTADesignerDragAcceptor>(this, iid, obj)
        == S_OK)
        return S_OK;
    // Then the surface's interfaces, then its root's.
    if (surface_) {
        if (surface_->QueryInterface(iid, obj) == S_OK) return S_OK;
        if (ISurfaceHost* host = surface_->Host())
            if (host->QueryInterface(iid, obj) == S_OK) return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

// Null as long as the form has no window; asking does not create one.
QWidget* TZuvDragAcceptor::GetHandle()
{
    auto* form = surface_ ? dynamic_cast<Zuv::TCustomForm*>(surface_->GetForm()) : nullptr;
    return form && form->HasWindow() ? &form->Window() : nullptr;
}

TZuvDesignerDropTarget::TZuvDesignerDropTarget(TZuvDesignSurface* Surface)
    : acceptor_(new TZuvDragAcceptor(Surface)), surface_(Surface)
{
    // May do nothing if the form has no window yet; Attach() can then be called again.
    Attach();
}

IPtr<IOTAPaletteDragAcceptor> TZuvDesignerDropTarget::Acceptor() const
{
    return IPtr<IOTAPaletteDragAcceptor>(acceptor_.get());
}

IPtr<IOTAPaletteDragDropOp> TZuvDesignerDropTarget::paletteOp(const QMimeData* Data)
{
    return Supports<IOTAPaletteDragDropOp>(kx::PaletteDragItem(Data));
}

// Works on data_, so DragEnter() must have stored it. The operation sets accept, which starts as
// false; a drag that is no palette drag gives deNone.
int TZuvDesignerDropTarget::paletteOver(const QPoint& ScreenPoint, int State)
{
    IPtr<IOTAPaletteDragDropOp> op = paletteOp(data_);
    if (!op) return deNone;
    bool accept = false;
    op->DragOver(Acceptor(), ScreenPoint.x(), ScreenPoint.y(), accept, State);
    return accept ? deCopy : deNone;
}

void TZuvDesignerDropTarget::Attach()
{
    // A second call must not install the filter again. attached_ is set only once a window exists,
    // so an early call leaves the way open for a later one.
    if (attached_) return;
    auto* form = surface_ ? dynamic_cast<Zuv::TCustomForm*>(surface_->GetForm()) : nullptr;
    if (!form || !form->HasWindow()) return;
    attached_ = &form->Window();
    attached_->setAcceptDrops(true);
    attached_->installEventFilter(this);
}

TZuvDesignerDropTarget::~TZuvDesignerDropTarget()
{
    // Acceptor() hands out counted references, so the acceptor may outlive this object and has to
    // be told first.
    acceptor_->Forget();
    if (attached_) {
        attached_->removeEventFilter(this);
        attached_->setAcceptDrops(false);
    }
}

bool TZuvDesignerDropTarget::HasComponentData(const QMimeData* Data)
{
    return Data && (Data->hasFormat(ZuvEditors::CF_COMPONENTS) || Data->hasFormat(ZuvEditors::CF_COMPONENT));
}

int TZuvDesignerDropTarget::DragEnter(const QMimeData* Data, const QPoint& ScreenPoint)
{
    // Kept because DragOver() and DragLeave() get no data of their own.
    data_ = Data;
    // Component data is accepted at any point of the window; the container is not looked for until
    // the drop.
    if (HasComponentData(Data)) return deCopy;
    return paletteOver(ScreenPoint, IOTAPaletteDragDropOp::DragEnter);
}

int TZuvDesignerDropTarget::DragOver(const QPoint& ScreenPoint)
{
    if (HasComponentData(data_)) return deCopy;
    return paletteOver(ScreenPoint, IOTAPaletteDragDropOp::DragMove);
}

void TZuvDesignerDropTarget::DragLeave()
{
    // The unique_ptr serves as a scope guard: its deleter clears data_ and deletes nothing, and it
    // runs even if the palette operation throws.
    const std::unique_ptr<TZuvDesignerDropTarget, void (*)(TZuvDesignerDropTarget*)> forget(
        this, [](TZuvDesignerDropTarget* self) { self->data_ = nullptr; });
    // The point carries no position here, and the answer is not used. Component data has no
    // operation that would need to hear of the leave.
    if (!HasComponentData(data_)) paletteOver(QPoint(), IOTAPaletteDragDropOp::DragLeave);
}

int TZuvDesignerDropTarget::Drop(const QMimeData* Data, const QPoint& ScreenPoint)
{
    // The drag's data is forgotten however the drop ends.
    const std::unique_ptr<TZuvDesignerDropTarget, void (*)(TZuvDesignerDropTarget*)> forget(
        this, [](TZuvDesignerDropTarget* self) { self->data_ = nullptr; });
    if (!surface_) return deNone;
    // Happens before the data is looked at, so the selection is cleared even when the drop creates
    // nothing.
    if (IDesigner* designer = surface_->Designer()) designer->ClearSelection();
    int effect = deNone;
    if (HasComponentData(Data)) {
        // Lives for this block alone: the icons are disabled while the target container is looked
        // up, and enabled again before PostDrop() runs.
        TIconsAside aside(*surface_);
        dropComponents(Data, ScreenPoint);
        // Reported whether or not dropComponents() made anything, for example for an unknown
        // palette name.
        effect = deCopy;
    } else if (IPtr<IOTAPaletteDragDropOp> op = paletteOp(Data)) {
        TIconsAside aside(*surface_);
        op->DragDrop(Acceptor(), ScreenPoint.x(), ScreenPoint.y());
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
    // The stream format has precedence when the data offers both.
    if (!Data->hasFormat(ZuvEditors::CF_COMPONENTS)) {
        // A palette entry by name, made at the point; a name that no
        // component entry has does nothing.
        const QString name = paletteEntryName(Data->data(ZuvEditors::CF_COMPONENT));
        IPtr<IOTAComponentPaletteItem> entry =
            Supports<IOTAComponentPaletteItem>(kx::PaletteServices()->GetBaseGroup()->FindItem(name, true));
        if (!entry) return;
        // The palette item gives just a class name; the registry turns it into the class. A name
        // it has no class for creates nothing.
        const TPersistentClass cls = FindPaletteEntry(entry->GetClassName()).Class;
        if (IPtr<IRoot> root = Supports<IRoot>(surface_->Host()); root && cls)
            root->CreateComponentPos(cls, client.x(), client.y());
        return;
    }
    QByteArray stream = Data->data(ZuvEditors::CF_COMPONENTS);
    // Tells text from binary by the content, as both arrive under the same format.
    const TStreamOriginalFormat format = TestStreamFormat(stream);
    if (format == sofText || format == sofUTF8Text) {
        // Text is converted behind the four integers the paste expects.
        QByteArray converted = ZuvRootDesigner::TZuvRootDesigner::DropHeader();
        converted += ZuvEditors::ClipboardTextToStream(stream)->ToByteArray();
        stream = converted;
    }
    IPtr<IItem> item = surface_->ContainerItemAt(client);
    IPtr<IInternalItem> internal = Supports<IInternalItem>(item);
    // Null over no item, or over one whose object is no component; PasteSelectionFromStream() then
    // picks the current parent.
    auto* parent = internal ? dynamic_cast<TComponent*>(internal->GetPersistent()) : nullptr;
    // Relative to the item under the point, or to the surface if there is none.
    const QPoint at = item ? item->ScreenToItem(ScreenPoint) : client;
    auto* root = dynamic_cast<ZuvRootDesigner::TZuvRootDesigner*>(surface_->Designer());
    if (!root) return;
    // The paste uses the top left corner alone, so the size of 1 by 1 has no effect on it.
    root->PasteSelectionFromStream(stream, parent, QRect(at, QSize(1, 1)));
}

// The four drag events end here with true, so the window does not handle them itself; other events
// take the usual way.
bool TZuvDesignerDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        // Event positions are relative to the watched window, while the drag methods expect screen
        // coordinates.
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
        // Covers creating and pasting, where a malformed stream can raise an error in the middle
        // of the event.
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

// Yields the same bytes on each call, which is what lets PasteSelectionFromStream() recognise the
// header by comparison.
QByteArray TZuvRootDesigner::DropHeader()
{
    TWriter writer;
    for (int v : {0, 0, 1, 1}) writer.WriteInteger(v);
    return writer.Data();
}

// Takes surface coordinates. Null means that nothing was made, or that what was made is not a
// component.
TComponent* TZuvRootDesigner::CreateComponentPos(TPersistentClass ComponentClass, int X, int Y)
{
    auto* surface = dynamic_cast<ZuvSurface::TZuvDesignSurface*>(surface_.get());
    if (!surface || !GetRootComponent() || !ComponentClass) return nullptr;
    IPtr<IItem> parent = surface->ContainerItemAt({X, Y});
    if (!parent) return nullptr;
    // Goes through screen coordinates, the common ground between the surface and a nested item.
    const QPoint at = parent->ScreenToItem(surface->ClientToScreen({X, Y}));
    IPtr<IItem> made = surface->CreateComponentOf(ComponentClass, parent, QRect(at, QSize(0, 0)));
    IPtr<IInternalItem> internal = Supports<IInternalItem>(made);
    auto* component = internal ? dynamic_cast<TComponent*>(internal->GetPersistent()) : nullptr;
    // A visual component is already at its place inside the parent. For the others the icon is
    // placed with X and Y, the surface coordinates, not with the parent's.
    if (!component || IsVisual(component)) return component;
    // A non-visual component's icon sits at the point.
    if (IPtr<ZuvSurface::IComponentIcon> icon = surface->IconOf(component))
        icon->SetBoundsRect(
            QRect(QPoint(X, Y), QSize(ZuvSurface::TContainer::IconSize, ZuvSurface::TContainer::IconSize)));
    else ZuvSurface::SetComponentDesignInfo(component, ZuvSurface::PackDesignInfo(QPoint(X, Y)));
    return component;
}

void TZuvRootDesigner::PasteSelectionFromStream(const QByteArray& Stream, TComponent* Parent, const QRect& Rect)
{
    const QByteArray header = DropHeader();
    // The header is optional: a stream that starts with those bytes loses them, another is taken
    // as it is.
    const QByteArray body = Stream.startsWith(header) ? Stream.mid(header.size()) : Stream;
    auto* parent = dynamic_cast<TZuvObject*>(Parent);
    // A parent that cannot hold children is replaced with the designer's current one.
    if (!ZuvSurface::ZUVIsContainer(parent)) parent = CurrentParent();
    insertRead(body, parent, Rect.topLeft());
}

} // namespace ZuvRootDesigner
