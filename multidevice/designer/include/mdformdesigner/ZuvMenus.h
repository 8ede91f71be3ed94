// The host's menu entries over Loom menu items: how component editors,
// custom modules and selection editors prepare the entries of the local
// menu, which Loom shows.  A wrapper is thin: it keeps nothing of its own
// and does not own the item; two wrappers of one item are interchangeable,
// and one whose item went answers neutrally.
#pragma once

#include "mdformdesigner/Export.h"

#include "hostdesign/DesignLocalMenu.h"
#include "hostdesign/PropertyEditors.h"
#include "loom/Menus.h"

#include <QPointer>

namespace ZuvMenus {

class MDFORMDESIGNER_EXPORT TMenuItemWrapper : public TInterfacedObject, public IMenuItem {
public:
    KX_INTERFACES(IMenuItem)
    explicit TMenuItemWrapper(TMenuItem* AItem) : item_(AItem) {}
    TMenuItem* Item() const { return item_.data(); }
    // True when Other wraps the same Loom item.
    bool SameAs(const IPtr<IInterface>& Other) const;

    QString GetCaption() override { return item_ ? item_->Caption() : QString(); }
    void SetCaption(const QString& caption) override
    {
        if (item_) item_->SetCaption(caption);
    }
    bool GetEnabled() override { return item_ && item_->Enabled(); }
    void SetEnabled(bool value) override
    {
        if (item_) item_->SetEnabled(value);
    }
    bool GetVisible() override { return item_ && item_->Visible(); }
    void SetVisible(bool value) override
    {
        if (item_) item_->SetVisible(value);
    }
    bool GetChecked() override { return item_ && item_->Checked(); }
    void SetChecked(bool value) override
    {
        if (item_) item_->SetChecked(value);
    }
    int GetTag() override { return item_ ? item_->Tag : 0; }
    bool GetRadioItem() override { return false; }
    int GetGroupIndex() override { return 0; }
    // A sub-item owned by the item, appended; its click hands the new
    // entry's wrapper to OnClick.
    IPtr<IMenuItem> AddItem(const QString& caption, int tag, bool checked, bool radioItem, int groupIndex,
                            TClickEvent onClick) override;
    int GetCount() override { return item_ ? item_->Count() : 0; }
    IPtr<IMenuItem> GetItem(int index) override;
    void Click() override
    {
        if (item_) item_->Click();
    }

    // The menu-bridge operations on the sub-items: an index past the last
    // position appends.
    IPtr<IMenuItem> InsertItem(int Index, const QString& Caption, TShortCut ShortCut, bool Checked, bool Enabled,
                               TNotifyEvent OnClick, int HelpContext, const QString& Name);
    IPtr<IMenuItem> InsertLine(int Index, const QString& Name);
    // The menu item of that name among the components of the item's menu's
    // owner; null for none or for a component that is no menu item.
    IPtr<IMenuItem> FindByName(const QString& Name);
    bool HasParent() const { return item_ && item_->Parent(); }
    IPtr<IMenuItem> Parent() const;

private:
    QPointer<TMenuItem> item_;
};

// A new wrapper of the item (null for none).
MDFORMDESIGNER_EXPORT IPtr<IMenuItem> IMenuItemFor(TMenuItem* AItem);

// The host's popup menu over a Loom popup menu, as thin as the item's
// wrapper: it does not own the menu.
class MDFORMDESIGNER_EXPORT TPopupMenuWrapper : public TInterfacedObject, public IPopupMenu {
public:
    KX_INTERFACES(IPopupMenu)
    explicit TPopupMenuWrapper(TPopupMenu* AMenu) : menu_(AMenu) {}
    TPopupMenu* Menu() const { return menu_.data(); }
    IPtr<IMenuItem> GetItems() override;
    void Popup(int X, int Y) override;

private:
    QPointer<TPopupMenu> menu_;
};

// A new wrapper of the menu (null for none).
MDFORMDESIGNER_EXPORT IPtr<IPopupMenu> IPopupMenuFor(TPopupMenu* AMenu);

} // namespace ZuvMenus
