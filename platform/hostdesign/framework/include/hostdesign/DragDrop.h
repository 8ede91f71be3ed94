// The host's drag-and-drop facilities over Qt's drag and drop: a drop
// target that opens dropped files in the IDE, drag data with a list of
// formats it can deliver, and a drop source with its drag cursors.
//
//     class TMyTarget : public TOpenFileDragTarget { ... };   // files still open
//     auto* data = new TControlDataObject;                     // formats added in order
//     TDropSource(Qt::DragMoveCursor, Qt::ForbiddenCursor, Qt::DragCopyCursor)
//         .DoDragDrop(widget, data, Qt::CopyAction | Qt::MoveAction);
//
// Effects are Qt's drop actions: in, what the source allows; out, what the
// target answers (Qt::IgnoreAction for none).  Points are screen points.
#pragma once

#include "rtl/Export.h"

#include <QMimeData>
#include <QPoint>
#include <QStringList>

#include <cstdint>
#include <functional>

class QWidget;

// Result codes of the drop target's calls (0: done).
using TDropResult = std::int32_t;

class HOSTDESIGN_EXPORT TOpenFileDragTarget {
public:
    // What opens a dropped file; the default opens and shows it in the IDE
    // (kx::showModule).
    using TOpenProc = std::function<void(const QString& FileName)>;
    explicit TOpenFileDragTarget(TOpenProc Open = {});
    virtual ~TOpenFileDragTarget();
    TOpenFileDragTarget(const TOpenFileDragTarget&) = delete;
    TOpenFileDragTarget& operator=(const TOpenFileDragTarget&) = delete;

    // Data of local files only (file URLs).
    static bool IsFileDrop(const QMimeData* Data);
    // Files: copy, anything else: none.
    virtual TDropResult DragEnter(const QMimeData* Data, Qt::KeyboardModifiers KeyState, QPoint Point,
                                  Qt::DropActions& Effect);
    virtual TDropResult DragOver(Qt::KeyboardModifiers KeyState, QPoint Point, Qt::DropActions& Effect);
    virtual TDropResult DragLeave();
    // Opens each dropped file; one that fails to open is reported and the
    // others still open.
    virtual TDropResult Drop(const QMimeData* Data, Qt::KeyboardModifiers KeyState, QPoint Point,
                             Qt::DropActions& Effect);

private:
    TOpenProc open_;
    bool files_ = false;
};

// Drag data that offers the formats added to it, in that order, and asks
// GetData for their bytes when a target reads them.
class HOSTDESIGN_EXPORT TControlDataObject : public QMimeData {
public:
    TControlDataObject();
    ~TControlDataObject() override;
    void AddFormat(const QString& MimeType);
    QStringList formats() const override;
    bool hasFormat(const QString& MimeType) const override;

protected:
    // The bytes of one of the formats; empty for none.
    virtual QByteArray GetData(const QString& MimeType) const;
    QVariant retrieveData(const QString& MimeType, QMetaType Type) const override;

private:
    QStringList formats_;
};

// A drop source: runs the drag with its cursors (drag, no drop, copy).
class HOSTDESIGN_EXPORT TDropSource {
public:
    TDropSource(Qt::CursorShape DragCursor, Qt::CursorShape NoDropCursor, Qt::CursorShape CopyCursor);
    // Runs the drag of Data (taken over) from Source; the action the target
    // took, Qt::IgnoreAction when none.
    Qt::DropAction DoDragDrop(QWidget* Source, QMimeData* Data, Qt::DropActions Allowed);
    Qt::CursorShape DragCursor, NoDropCursor, CopyCursor;

    // What runs a drag: QDrag's modal loop unless set.  Tests and scripted
    // drags put their own loop here (it takes over Data); an empty one
    // restores QDrag.
    using TDragLoop = std::function<Qt::DropAction(QMimeData* Data, Qt::DropActions Allowed)>;
    static void SetDragLoop(TDragLoop Loop);
};
