// The host's drag-and-drop facilities over Qt's drag and drop.
#include "hostdesign/DragDrop.h"

#include "hostdesign/DocumentModules.h"

#include <QCursor>
#include <QDrag>
#include <QLoggingCategory>
#include <QPixmap>
#include <QUrl>

#include <exception>

Q_LOGGING_CATEGORY(lcDragDrop, "kx.hostdesign.dragdrop")

TOpenFileDragTarget::TOpenFileDragTarget(TOpenProc Open) : open_(std::move(Open))
{
    // An empty opener is replaced here, so Drop can call open_ without a test.
    if (!open_) open_ = [](const QString& name) { kx::showModule(name); };
}

TOpenFileDragTarget::~TOpenFileDragTarget() = default;

// All or nothing: two local files pass, but two local files and one web link are refused together.
bool TOpenFileDragTarget::IsFileDrop(const QMimeData* Data)
{
    if (!Data || !Data->hasUrls()) return false;
    const QList<QUrl> urls = Data->urls();
    if (urls.isEmpty()) return false;
    for (const QUrl& u : urls)
        if (!u.isLocalFile() || u.toLocalFile().isEmpty()) return false;
    return true;
}

TDropResult TOpenFileDragTarget::DragEnter(const QMimeData* Data, Qt::KeyboardModifiers, QPoint,
                                           Qt::DropActions& Effect)
{
    // The verdict is kept because DragOver is given no data to look at.
    files_ = IsFileDrop(Data);
    // Effect brings in the actions the source offers and takes back the one chosen. Copy and Move
    // offered gives Copy; Move alone gives Ignore, even for files.
    Effect = files_ && (Effect & Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
    return 0;
}

TDropResult TOpenFileDragTarget::DragOver(Qt::KeyboardModifiers, QPoint, Qt::DropActions& Effect)
{
    Effect = files_ && (Effect & Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
    return 0;
}

TDropResult TOpenFileDragTarget::DragLeave()
{
    files_ = false;
    return 0;
}

TDropResult TOpenFileDragTarget::Drop(const QMimeData* Data, Qt::KeyboardModifiers, QPoint, Qt::DropActions& Effect)
{
    // The drag ends here, so the kept verdict is cleared and the dropped data itself is examined
    // again.
    files_ = false;
    if (!IsFileDrop(Data)) {
        Effect = Qt::IgnoreAction;
        return 0;
    }
    for (const QUrl& u : Data->urls()) {
        // The try stands inside the loop so that one file that fails to open does not keep the
        // following ones from opening. The failure is logged and the drop still counts as a copy.
        try {
            open_(u.toLocalFile());
        } catch (const std::exception& e) {
            qCWarning(lcDragDrop) << "A dropped file did not open:" << u.toLocalFile() << e.what();
        }
    }
    Effect = Qt::CopyAction;
    return 0;
}

// ---- TControlDataObject ----

TControlDataObject::TControlDataObject() = default;
TControlDataObject::~TControlDataObject() = default;

void TControlDataObject::AddFormat(const QString& MimeType)
{
    if (!formats_.contains(MimeType)) formats_ << MimeType;
}

// Declared formats come first, in the order they were added, then those stored in the base object
// that are not already named.
QStringList TControlDataObject::formats() const
{
    QStringList all = formats_;
    for (const QString& f : QMimeData::formats())
        if (!all.contains(f)) all << f;
    return all;
}

bool TControlDataObject::hasFormat(const QString& MimeType) const
{
    return formats_.contains(MimeType) || QMimeData::hasFormat(MimeType);
}

// Gives no bytes of its own. retrieveData asks for a declared format here at the moment it is
// wanted, so nothing has to be stored beforehand.
QByteArray TControlDataObject::GetData(const QString&) const { return {}; }

QVariant TControlDataObject::retrieveData(const QString& MimeType, QMetaType Type) const
{
    if (formats_.contains(MimeType)) {
        const QByteArray bytes = GetData(MimeType);
        // Text requests get the bytes decoded as UTF-8; other requested types get the raw byte
        // array.
        if (Type.id() == QMetaType::QString) return QString::fromUtf8(bytes);
        return bytes;
    }
    return QMimeData::retrieveData(MimeType, Type);
}

// ---- TDropSource ----

namespace {
// The function-local static is built on first use, so SetDragLoop can be called as early as static
// initialisation.
TDropSource::TDragLoop& dragLoop()
{
    static TDropSource::TDragLoop loop;
    return loop;
}
} // namespace

TDropSource::TDropSource(Qt::CursorShape ADragCursor, Qt::CursorShape ANoDropCursor, Qt::CursorShape ACopyCursor)
    : DragCursor(ADragCursor), NoDropCursor(ANoDropCursor), CopyCursor(ACopyCursor)
{}

void TDropSource::SetDragLoop(TDragLoop Loop) { dragLoop() = std::move(Loop); }

Qt::DropAction TDropSource::DoDragDrop(QWidget* Source, QMimeData* Data, Qt::DropActions Allowed)
{
    if (!Data) return Qt::IgnoreAction;
    // An installed loop takes the place of Qt's drag and receives Data. Source is not consulted,
    // so it may be null in this case.
    if (dragLoop()) return dragLoop()(Data, Allowed);
    if (!Source) {
        // The call takes over Data. Without a source widget there is no QDrag to own it, so it is
        // deleted here.
        delete Data;
        return Qt::IgnoreAction;
    }
    auto* drag = new QDrag(Source);
    // The drag owns Data from here on, and Qt disposes of the drag object itself.
    drag->setMimeData(Data);
    // Cursors that carry a picture become the drag's; shapes stay the
    // platform's own drag cursors.
    const std::pair<Qt::CursorShape, Qt::DropAction> cursors[] = {
        {DragCursor, Qt::MoveAction}, {NoDropCursor, Qt::IgnoreAction}, {CopyCursor, Qt::CopyAction}};
    for (const auto& [shape, action] : cursors) {
        const QPixmap pm = QCursor(shape).pixmap();
        if (!pm.isNull()) drag->setDragCursor(pm, action);
    }
    // Move is the action proposed by default when Allowed contains it.
    return drag->exec(Allowed, Qt::MoveAction);
}
