/*
 * Holds a menu as a tree of items below a root that belongs to a TMenu, and the image lists that
 * items refer to by index. An item answers for its caption and state from its own fields or from a
 * bound action. Setters, action changes and edits of the tree climb to the root, whose menu passes
 * them to its change handlers with a flag that tells a structural change from one of state.
 * Sub-items are deleted with their parent, and a destroyed item unlinks itself from the tree.
 */
#include "loom/Menus.h"

#include <QPixmap>

#include <algorithm>

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

void TMenuItem::SetParentComponent(TComponent* parent)
{
    if (auto* menu = dynamic_cast<TMenu*>(parent)) menu->Items()->Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(parent)) item->Add(this);
}

TMenuItem::~TMenuItem()
{
    // The handler comes off first, so the action no longer calls into an item that is being torn
    // down.
    unbindAction();
    // Sub-items go with their parent item.
    Clear();
    if (parent_) parent_->detachItem(this);
}

void TMenuItem::detachItem(TMenuItem* item)
{
    if (items_.removeOne(item)) {
        item->parent_ = nullptr;
        changed(true);
    }
}

// Only the root knows the menu, so the walk goes up parent by parent; a tree outside any menu
// changes silently.
void TMenuItem::changed(bool structural)
{
    const TMenuItem* top = this;
    while (top->parent_) top = top->parent_.data();
    if (top->menu_) top->menu_->Changed(structural);
}

// These four fall back to the action only while the item's own value is unset: empty text, a
// negative image or shortcut 0. The three states come from the action whenever one is bound.
QString TMenuItem::Caption() const { return action_ && caption_.isEmpty() ? action_->Caption() : caption_; }
bool TMenuItem::Enabled() const { return action_ ? action_->Enabled() : enabled_; }
bool TMenuItem::Visible() const { return action_ ? action_->Visible() : visible_; }
bool TMenuItem::Checked() const { return action_ ? action_->Checked() : checked_; }
TShortCut TMenuItem::ShortCut() const { return action_ && shortCut_ == 0 ? action_->ShortCut() : shortCut_; }
int TMenuItem::ImageIndex() const { return action_ && imageIndex_ < 0 ? action_->ImageIndex() : imageIndex_; }
QString TMenuItem::Hint() const { return action_ && hint_.isEmpty() ? action_->Hint() : hint_; }

// With an action bound, the setters of its states set the action's.
void TMenuItem::SetCaption(const QString& v)
{
    // If the new caption changes what IsLine() says, the change is structural, because a separator
    // and a normal entry are built differently.
    const bool wasLine = IsLine();
    caption_ = v;
    changed(wasLine != IsLine());
}
void TMenuItem::SetEnabled(bool v)
{
    // With an action bound, changed() is left to the handler that bindAction() put on the action.
    if (action_) action_->SetEnabled(v);
    else {
        enabled_ = v;
        changed();
    }
}
void TMenuItem::SetVisible(bool v)
{
    if (action_) action_->SetVisible(v);
    else {
        visible_ = v;
        changed();
    }
}
void TMenuItem::SetChecked(bool v)
{
    if (action_) action_->SetChecked(v);
    else {
        checked_ = v;
        changed();
    }
}
void TMenuItem::SetShortCut(TShortCut v)
{
    shortCut_ = v;
    changed();
}
void TMenuItem::SetImageIndex(int v)
{
    imageIndex_ = v;
    changed();
}
void TMenuItem::SetHint(const QString& v)
{
    hint_ = v;
    changed();
}

void TMenuItem::bindAction()
{
    if (!action_) return;
    // The handler holds a guarded pointer, so a call that comes after the item is gone does
    // nothing.
    QPointer<TMenuItem> self(this);
    actionCookie_ = action_->AddChangeHandler([self] {
        if (self) self->changed();
    });
}

void TMenuItem::unbindAction()
{
    if (action_ && actionCookie_) action_->RemoveChangeHandler(actionCookie_);
    actionCookie_ = 0;
}

void TMenuItem::SetAction(TAction* action)
{
    // Binding the same action again stops here and so keeps the item's own overrides.
    if (action_ == action) return;
    // This must run while action_ still points to the old action, which holds the handler.
    unbindAction();
    action_ = action;
    if (action) {
        // The item takes the action's caption, hint, image and shortcut;
        // setting them on the item afterwards overrides them.
        caption_.clear();
        hint_.clear();
        imageIndex_ = -1;
        shortCut_ = 0;
    }
    bindAction();
    changed();
}

void TMenuItem::Click()
{
    if (action_) {
        action_->Update();
        action_->Execute();
    } else if (OnClick) {
        OnClick(this);
    }
}

TMenuItem* TMenuItem::Items(int index) const { return index >= 0 && index < items_.size() ? items_[index] : nullptr; }

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    return static_cast<int>(items_.indexOf(const_cast<TMenuItem*>(item)));
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item || item == this) return;
    for (const TMenuItem* p = this; p; p = p->parent_.data())
        if (p == item) return; // would make a cycle
    // Detaching comes before the clamp because a move within one parent shortens the list: with A,
    // B, C, Insert(3, A) leaves two items, clamps 3 to 2 and puts A last.
    if (item->parent_) item->parent_->detachItem(item);
    index = std::clamp(index, 0, Count());
    items_.insert(index, item);
    item->parent_ = this;
    changed(true);
}

void TMenuItem::Remove(TMenuItem* item)
{
    // The item is unlinked but not deleted, and an item of another parent is left alone.
    if (item && item->parent_ == this) detachItem(item);
}

void TMenuItem::Clear()
{
    while (!items_.isEmpty()) delete items_.last(); // detaches itself
}

TMenuItem* TMenuItem::Find(const QString& caption) const
{
    // Accelerator marks are dropped on both sides, so "open" finds "&Open"; the search covers
    // direct sub-items only.
    auto plain = [](QString s) { return s.remove(QLatin1Char('&')); };
    const QString want = plain(caption);
    for (TMenuItem* i : items_)
        if (plain(i->Caption()).compare(want, Qt::CaseInsensitive) == 0) return i;
    return nullptr;
}

TMenuItem* TMenuItem::FindByName(const QString& name)
{
    // An empty name would match the first unnamed item, so it finds nothing. Otherwise the search
    // goes depth first, each item before its sub-items.
    if (name.isEmpty()) return nullptr;
    if (Name().compare(name, Qt::CaseInsensitive) == 0) return this;
    for (TMenuItem* i : items_)
        if (TMenuItem* found = i->FindByName(name)) return found;
    return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* top = this;
    while (top->parent_) top = top->parent_.data();
    return top->menu_;
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(this)) { items_->menu_ = this; }

TMenu::~TMenu()
{
    // With the handlers gone and the root cut off from the menu, the removals caused by deleting
    // the tree notify nobody.
    changeHandlers_.clear();
    items_->menu_ = nullptr;
    delete items_;
}

TMenuItem* TMenu::FindItem(const QString& name) const
{
    for (int i = 0; i < items_->Count(); ++i)
        if (TMenuItem* found = items_->Items(i)->FindByName(name)) return found;
    return nullptr;
}

int TMenu::AddChangeHandler(std::function<void(bool)> handler)
{
    const int cookie = ++lastCookie_;
    changeHandlers_[cookie] = std::move(handler);
    return cookie;
}

void TMenu::RemoveChangeHandler(int cookie) { changeHandlers_.erase(cookie); }

void TMenu::Changed(bool structural)
{
    // A handler may add or remove handlers, so a copy is walked and one removed meanwhile is
    // skipped.
    const auto handlers = changeHandlers_;
    for (const auto& [cookie, h] : handlers)
        if (changeHandlers_.count(cookie)) h(structural);
}

int TImageList::Add(const QIcon& icon)
{
    images_.append(icon);
    return Count() - 1;
}

QIcon TImageList::Image(int index) const { return index >= 0 && index < images_.size() ? images_[index] : QIcon(); }

namespace {

QImage maskedImage(const QImage& bitmap, QRgb transparent)
{
    // The 32-bit format lets a pixel be compared whole, alpha included: an opaque pixel matches
    // only if the key's alpha is 255 too.
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == transparent) line[x] = qRgba(0, 0, 0, 0);
    }
    return image;
}

} // namespace

int TImageList::AddMasked(const QImage& bitmap, QRgb transparent)
{
    return Add(QIcon(QPixmap::fromImage(maskedImage(bitmap, transparent))));
}

void TImageList::Replace(int index, const QIcon& icon)
{
    if (index >= 0 && index < images_.size()) images_[index] = icon;
}

void TImageList::ReplaceMasked(int index, const QImage& bitmap, QRgb transparent)
{
    Replace(index, QIcon(QPixmap::fromImage(maskedImage(bitmap, transparent))));
}

QImage TImageList::Picture(int index) const
{
    const QIcon icon = Image(index);
    const QList<QSize> sizes = icon.availableSizes();
    if (icon.isNull() || sizes.isEmpty()) return QImage();
    return icon.pixmap(sizes.first()).toImage();
}

int TImageList::AddImages(const TImageList* other)
{
    const int first = Count();
    // Adding a list to itself appends from a separate copy, not from the list that is growing: two
    // images become four and the result is 2.
    if (other && other != this) images_.append(other->images_);
    else if (other == this) images_.append(QList<QIcon>(images_));
    return first;
}
