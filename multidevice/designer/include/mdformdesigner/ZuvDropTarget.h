// Drops onto a designed ZUV form: components dragged from another designer
// or copied as component streams ("Ornith Components", binary or form
// text) are pasted into the nearest container under the drop point.  The
// window's Qt drag events reach it through an event filter on the form's
// window; tests call the four steps directly.
#pragma once

#include "mdformdesigner/Export.h"

#include <QMimeData>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace ZuvSurface {

class TZuvDesignSurface;

class MDFORMDESIGNER_EXPORT TZuvDesignerDropTarget : public QObject {
public:
    enum TEffect : int { deNone = 0,
                         deCopy = 1 };
    explicit TZuvDesignerDropTarget(TZuvDesignSurface* Surface);
    ~TZuvDesignerDropTarget() override;

    // Copy for component data, else none; the data is kept for the drag.
    int DragEnter(const QMimeData* Data, const QPoint& ScreenPoint);
    int DragOver(const QPoint& ScreenPoint);
    // Forgets the drag's data.
    void DragLeave();
    // Selects nothing, then pastes the component data at the point with
    // the icons out of the way.  A read error reaches the caller once the
    // drag's data is forgotten and the icons are back; nothing is inserted.
    int Drop(const QMimeData* Data, const QPoint& ScreenPoint);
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

    TZuvDesignSurface* surface_;
    QPointer<const QMimeData> data_;
    QPointer<QWidget> attached_;
};

} // namespace ZuvSurface
