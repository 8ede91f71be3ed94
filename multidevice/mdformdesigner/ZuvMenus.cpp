/*
 * Presents Loom menus and menu items through reference-counted interfaces. The For functions wrap
 * an object in a new wrapper at each call and give an empty pointer for null, so two wrappers of
 * one item are different objects and must be compared with SameAs. The wrappers check that their
 * item or menu is still there before using it, and new items are owned by the item they are
 * inserted under.
 */
#include "mdformdesigner/ZuvMenus.h"

#include "loom/QtMenus.h"

#include <limits>

namespace ZuvMenus {

namespace {

// Places Item under Parent at Index, appending past the last position.
void place(TMenuItem* parent, int index, TMenuItem* item)
{
    // With three items, an index of 3 or more appends, 2 goes before the last one, and a negative
    // index goes to the front.
    if (index > parent->Count() - 1) parent->Add(item);
    else parent->Insert(std::max(0, index), item);
}

} // namespace

IPtr<IMenuItem> IMenuItemFor(TMenuItem* AItem)
{
    if (!AItem) return {};
    return IPtr<IMenuItem>(new TMenuItemWrapper(AItem));
}

IPtr<IMenuItems> IMenuItemsFor(TMenuItem* AItem)
{
    if (!AItem) return {};
    return IPtr<IMenuItems>(new TMenuItemWrapper(AItem));
}

bool TMenuItemWrapper::SameAs(const IPtr<IInterface>& Other)
{
    // Compares the wrapped components, since the interface pointers differ between wrappers of the
    // same item.
    const IPtr<IInterfaceComponentReference> other = Supports<IInterfaceComponentReference>(Other);
    return other && item_ && other->GetComponent() == item_.data();
}

IPtr<IMenuItem> TMenuItemWrapper::Find(const QString& Caption)
{
    return item_ ? IMenuItemFor(item_->Find(Caption)) : IPtr<IMenuItem>();
}

IPtr<IMenuItem> TMenuItemWrapper::InsertActionItem(int Index, TAction* Action, const QString& Name)
{
    if (!item_) return {};
    auto* sub = new TMenuItem(item_.data());
    sub->SetAction(Action);
    if (!Name.isEmpty()) sub->SetName(Name);
    place(item_.data(), Index, sub);
    return IMenuItemFor(sub);
}

IPtr<IMenuItem> TMenuItemWrapper::AddItem(const QString& caption, int tag, bool checked, bool radioItem, int groupIndex,
                                          TClickEvent onClick)
{
    (void)radioItem;
    (void)groupIndex;
    if (!item_) return {};
    auto* sub = new TMenuItem(item_.data());
    sub->SetCaption(caption);
    sub->Tag = tag;
    sub->SetChecked(checked);
    if (onClick) {
        // The handler is stored in the item itself, so it holds the item weakly and makes a new
        // wrapper for each click.
        QPointer<TMenuItem> self(sub);
        sub->OnClick = [self, onClick](TComponent*) {
            if (self) onClick(IMenuItemFor(self.data()));
        };
    }
    // The largest int is past any position, so the item is always appended.
    place(item_.data(), std::numeric_limits<int>::max(), sub);
    return IMenuItemFor(sub);
}

IPtr<IMenuItem> TMenuItemWrapper::GetItem(int index)
{
    if (!item_ || index < 0 || index >= item_->Count()) return {};
    return IMenuItemFor(item_->Items(index));
}

IPtr<IMenuItem> TMenuItemWrapper::InsertItem(int Index, const QString& Caption, TShortCut ShortCut, bool Checked,
                                             bool Enabled, TNotifyEvent OnClick, int HelpContext, const QString& Name)
{
    if (!item_) return {};
    auto* sub = new TMenuItem(item_.data());
    sub->SetCaption(Caption);
    sub->SetShortCut(ShortCut);
    sub->SetChecked(Checked);
    sub->SetEnabled(Enabled);
    sub->OnClick = std::move(OnClick);
    sub->SetHelpContext(HelpContext);
    if (!Name.isEmpty()) sub->SetName(Name);
    place(item_.data(), Index, sub);
    return IMenuItemFor(sub);
}

IPtr<IMenuItem> TMenuItemWrapper::InsertLine(int Index, const QString& Name)
{
    // A caption of a single dash makes the item a separator line.
    return InsertItem(Index, QStringLiteral("-"), 0, false, true, {}, 0, Name);
}

IPtr<IMenuItem> TMenuItemWrapper::FindByName(const QString& Name)
{
    // Searches by component name among everything the menu's owner owns, so the item found may sit
    // at any depth or in another menu of that owner. An item outside a menu, or a menu without an
    // owner, finds nothing.
    TMenu* menu = item_ ? item_->GetParentMenu() : nullptr;
    TComponent* owner = menu ? menu->Owner() : nullptr;
    if (!owner) return {};
    return IMenuItemFor(dynamic_cast<TMenuItem*>(owner->FindComponent(Name)));
}

IPtr<IMenuItem> TMenuItemWrapper::GetParent() { return item_ ? IMenuItemFor(item_->Parent()) : IPtr<IMenuItem>(); }

IPtr<IMenuItem> TPopupMenuWrapper::GetItems() { return menu_ ? IMenuItemFor(menu_->Items()) : IPtr<IMenuItem>(); }

void TPopupMenuWrapper::Popup(int X, int Y)
{
    if (menu_) kx::popupMenuAt(Menu(), QPoint(X, Y));
}

IPtr<IMainMenu> IMainMenuFor(TMainMenu* AMenu)
{
    if (!AMenu) return {};
    return IPtr<IMainMenu>(new TMainMenuWrapper(AMenu));
}

IPtr<IPopupMenu> IPopupMenuFor(TPopupMenu* AMenu)
{
    if (!AMenu) return {};
    return IPtr<IPopupMenu>(new TPopupMenuWrapper(AMenu));
}

} // namespace ZuvMenus
