/*
 * Mirrors a TMenu in a Qt menu bar or popup and keeps a record of the popups asked for. A binder
 * makes a QAction for each item, holds the pairs in actions_ and listens to the menu: a change of
 * state refreshes the actions in place, while a structural one queues a rebuild. A submenu whose
 * item has an OnPopup handler is filled afresh as it opens. A triggered action leads back to the
 * item's Click().
 */
#include "loom/QtMenus.h"

#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"

#include <QAction>
#include <QDebug>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace kx {

QtMenuBinder::QtMenuBinder(TMenu* menu, QMenuBar* bar) : QObject(bar), menu_(menu), bar_(bar) { init(); }

QtMenuBinder::QtMenuBinder(TMenu* menu, QMenu* popup) : QObject(popup), menu_(menu), popup_(popup) { init(); }

QtMenuBinder::~QtMenuBinder()
{
    if (menu_) menu_->RemoveChangeHandler(cookie_);
}

void QtMenuBinder::init()
{
    if (menu_) {
        QPointer<QtMenuBinder> self(this);
        cookie_ = menu_->AddChangeHandler([self](bool structural) {
            if (!self) return;
            // While OnPopup runs, structural news is ignored because the aboutToShow handler
            // refills that submenu itself. State news is skipped when a rebuild is pending, since
            // Rebuild() ends with Refresh().
            if (structural) {
                if (!self->populating_) self->scheduleRebuild();
            } else if (!self->pending_) self->Refresh();
        });
    }
    Rebuild();
}

void QtMenuBinder::scheduleRebuild()
{
    if (pending_) return;
    pending_ = true;
    // The zero timer fires once control is back in the event loop, so ten structural changes in a
    // row cost one rebuild. Having the binder as context drops the call if the binder is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { Rebuild(); });
}

void QtMenuBinder::Rebuild()
{
    pending_ = false;
    // The map is emptied before the Qt menus are, so it keeps no keys to actions that clear()
    // deletes.
    actions_.clear();
    QWidget* target = bar_ ? static_cast<QWidget*>(bar_.data()) : static_cast<QWidget*>(popup_.data());
    if (!target) return;
    if (bar_) bar_->clear();
    if (popup_) popup_->clear();
    if (menu_) fill(target, menu_->Items());
    Refresh();
}

void QtMenuBinder::fill(QWidget* target, TMenuItem* parent)
{
    auto* bar = qobject_cast<QMenuBar*>(target);
    auto* menu = qobject_cast<QMenu*>(target);
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        QAction* act = nullptr;
        if (item->IsLine()) {
            act = bar ? bar->addSeparator() : menu->addSeparator();
        } else if (item->Count() > 0) {
            QMenu* sub = bar ? bar->addMenu(item->Caption()) : menu->addMenu(item->Caption());
            act = sub->menuAction();
            fill(sub, item);
            QPointer<TMenuItem> guard(item);
            connect(sub, &QMenu::aboutToShow, this, [this, guard, sub] {
                if (!guard) return;
                if (guard->OnPopup) {
                    // The item fills itself: its new sub-items replace the
                    // shown ones at once, without a rebuild of the whole menu.
                    populating_ = true;
                    try {
                        guard->OnPopup(guard.data());
                    } catch (...) {
                        // No exception crosses Qt's signal delivery: the
                        // menu shows what the item holds.
                        qWarning("a submenu failed to fill itself");
                    }
                    populating_ = false;
                    // The handler may have deleted the very item it was called for.
                    if (!guard) return;
                    // This has to come before clear(), which deletes actions that are still keys
                    // in actions_; Refresh() would then reach freed ones.
                    forget(sub);
                    sub->clear();
                    fill(sub, guard.data());
                    Refresh();
                }
                // The actions get a chance to bring their state up to date as the submenu opens;
                // what they change arrives through the menu's change handler.
                for (int k = 0; k < guard->Count(); ++k)
                    if (TAction* a = guard->Items(k)->Action()) a->Update();
            });
        } else {
            act = bar ? bar->addAction(item->Caption()) : menu->addAction(item->Caption());
            QPointer<TMenuItem> guard(item);
            connect(act, &QAction::triggered, this, [guard] {
                // An error of the item's handler is the application's to
                // show; it never passes through the event loop.
                try {
                    if (guard) guard->Click();
                } catch (const std::exception& error) {
                    kx::HandleException(error);
                }
            });
        }
        actions_.insert(act, QPointer<TMenuItem>(item));
    }
}

void QtMenuBinder::forget(QMenu* menu)
{
    for (QAction* act : menu->actions()) {
        // Actions of nested submenus are in the same map, so they are taken out first.
        if (QMenu* sub = act->menu()) forget(sub);
        actions_.remove(act);
    }
}

void QtMenuBinder::Refresh()
{
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
        QAction* act = it.key();
        TMenuItem* item = it.value().data();
        if (!item) {
            // The item is gone but its action still exists, so it stays hidden until a rebuild
            // drops it.
            act->setVisible(false);
            continue;
        }
        act->setVisible(item->Visible());
        if (item->IsLine()) continue;
        act->setText(item->Caption());
        act->setEnabled(item->Enabled());
        // An action is checkable only while its item is checked, so a click on an unchecked entry
        // does not make Qt tick it by itself.
        act->setCheckable(item->Checked());
        act->setChecked(item->Checked());
        act->setShortcut(item->ShortCut() ? QKeySequence(QKeyCombination::fromCombined(item->ShortCut()))
                                          : QKeySequence());
        act->setStatusTip(item->Hint());
        const int image = item->ImageIndex();
        act->setIcon(images_ && image >= 0 && image < images_->Count() ? images_->Image(image) : QIcon());
    }
}

void QtMenuBinder::SetImages(TImageList* images)
{
    images_ = images;
    Refresh();
}

namespace {
QList<TPopupRecord>& popupRecords()
{
    static QList<TPopupRecord> records;
    return records;
}
} // namespace

void popupMenuAt(TPopupMenu* menu, const QPoint& screenPoint)
{
    if (!menu) return;
    TMenuItem* root = menu->Items();
    // The root's handler runs before the captions are read, so the record shows the items it
    // filled in.
    if (root->OnPopup) root->OnPopup(root);
    TPopupRecord record{menu, screenPoint, {}};
    for (int i = 0; i < root->Count(); ++i)
        if (root->Items(i)->Visible()) record.Captions << root->Items(i)->Caption();
    popupRecords().append(record);
    if (DialogScript::headless()) return;
    auto* popup = new QMenu;
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // The binder is a child of the popup and goes with it when closing deletes the popup.
    new QtMenuBinder(menu, popup);
    // The menu model may go first: the widget goes with it.
    QObject::connect(menu, &QObject::destroyed, popup, &QObject::deleteLater);
    popup->popup(screenPoint);
}

QList<TPopupRecord> poppedUpMenus() { return popupRecords(); }

void clearPoppedUpMenus() { popupRecords().clear(); }

} // namespace kx
