// Drops onto a designed ZUV form: components dragged from another designer
// or copied as component streams ("Ornith Components", binary or form
// text) are pasted into the nearest container under the drop point; a
// palette entry named by "Ornith Component" is made at the point; items
// dragged from the tool palette are asked whether they may be dropped and
// make themselves at the point.  The window's Qt drag events reach it
// through an event filter on the form's window; tests call the four steps
// directly.
#pragma once

#include "mdformdesigner/Export.h"

#include "hostdesign/ToolPalette.h"

#include <QMimeData>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace ZuvSurface {

class TZuvDesignSurface;
class TZuvDesignerDropTarget;

// What palette items see of the form they are dragged over: the form's
// window, then (through its interfaces) the surface and the surface's root.
// It outlives the drop target only as a husk that answers nothing.
class MDFORMDESIGNER_EXPORT TZuvDragAcceptor : public TInterfacedObject,
                                               public IOTAPaletteDragAcceptor,
                                               public IOTADesignerDragAcceptor {
public:
    explicit TZuvDragAcceptor(TZuvDesignSurface* Surface) : surface_(Surface) {}
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }
    QWidget* GetHandle() override;
    void Forget() { surface_ = nullptr; }

private:
    TZuvDesignSurface* surface_;
};

class MDFORMDESIGNER_EXPORT TZuvDesignerDropTarget : public QObject {
public:
    enum TEffect : int { deNone = 0, deCopy = 1 };
    explicit TZuvDesignerDropTarget(TZuvDesignSurface* Surface);
    ~TZuvDesignerDropTarget() override;

    // Copy for component data; for a palette item, copy when the item
    // accepts the point; else none.  The data is kept for the drag.
    int DragEnter(const QMimeData* Data, const QPoint& ScreenPoint);
    int DragOver(const QPoint& ScreenPoint);
    // A palette item hears that the drag left; the drag's data is
    // forgotten, also when the item fails.
    void DragLeave();
    // Selects nothing, then, with the icons out of the way, pastes the
    // component data at the point, makes the named palette entry there, or
    // lets the dragged palette item drop itself; then the design
    // environment's post-drop.  A read error reaches the caller once the
    // drag's data is forgotten and the icons are back; nothing is inserted.
    int Drop(const QMimeData* Data, const QPoint& ScreenPoint);
    // What palette items are handed.
    IPtr<IOTAPaletteDragAcceptor> Acceptor() const;
    // The data of the drag under way; null outside one.
    const QMimeData* DragData() const { return data_.data(); }
    // Whether the data carries components (either component format).
    static bool HasComponentData(const QMimeData* Data);
    // Takes the form's window's drags once the form has a window.
    void Attach();
    bool Attached() const { return attached_ != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dropComponents(const QMimeData* Data, const QPoint& ScreenPoint);
    // The dragged palette item's drag operation; null for other data.
    static IPtr<IOTAPaletteDragDropOp> paletteOp(const QMimeData* Data);
    int paletteOver(const QPoint& ScreenPoint, int State);

    IPtr<TZuvDragAcceptor> acceptor_;

    TZuvDesignSurface* surface_;
    QPointer<const QMimeData> data_;
    QPointer<QWidget> attached_;
};

} // namespace ZuvSurface
