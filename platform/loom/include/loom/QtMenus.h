// Shows a menu model in Qt widgets and keeps the widgets in step with it.
#pragma once

#include "loom/Menus.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

class QAction;
class QMenu;
class QMenuBar;

namespace kx {

// Fills a QMenuBar (or a QMenu) from a menu model.  Items with sub-items
// become menus, "-" items separators, others actions that click the model
// item.  The widgets are rebuilt (on the next event loop turn) when items
// are added or removed, and updated when captions or states change; the
// update handlers of a menu's actions run before the menu opens, after the
// item's OnPopup, whose new sub-items the opening menu shows at once.  The
// binder belongs to the widget and goes with it.
class LOOM_EXPORT QtMenuBinder : public QObject {
public:
    QtMenuBinder(TMenu* menu, QMenuBar* bar);
    QtMenuBinder(TMenu* menu, QMenu* popup);
    ~QtMenuBinder() override;
    // Rebuilds the widgets now.
    void Rebuild();
    // Copies captions and states of every item to its Qt action, and the
    // item's image from the image list, when one is set.
    void Refresh();
    // The list the items' image indexes refer to (none: no images).
    void SetImages(TImageList* images);

private:
    void init();
    void fill(QWidget* target, TMenuItem* parent);
    void scheduleRebuild();
    void forget(QMenu* menu);

    QPointer<TMenu> menu_;
    QPointer<QMenuBar> bar_;
    QPointer<QMenu> popup_;
    QHash<QAction*, QPointer<TMenuItem>> actions_;
    QPointer<TImageList> images_;
    int cookie_ = 0;
    bool pending_ = false;
    bool populating_ = false;
};

// A popup menu shown at a screen point: the root item's OnPopup runs (the
// menu fills or updates itself), the request is recorded, and a QMenu over
// the menu pops up without blocking unless the host is headless.  The
// record keeps the captions of the visible entries at the top level as they
// were shown ("-" for a separator).
struct TPopupRecord {
    QPointer<TPopupMenu> Menu;
    QPoint Point;
    QStringList Captions;
};
LOOM_EXPORT void popupMenuAt(TPopupMenu* menu, const QPoint& screenPoint);
// The popups since the last clear, oldest first.
LOOM_EXPORT QList<TPopupRecord> poppedUpMenus();
LOOM_EXPORT void clearPoppedUpMenus();

} // namespace kx
