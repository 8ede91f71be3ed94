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

class MDFORMDESIGNER_EXPORT TMenuItemWrapper : public TInterfacedObject,
                                               public IMenuItem,
                                               public IMenuItems,
                                               public IMenuItem2,
                                               public IInterfaceComponentReference {
public:
    KX_INTERFACES(IMenuItem, IMenuItems, IMenuItem2, IInterfaceComponentReference)
    explicit TMenuItemWrapper(TMenuItem* AItem) : item_(AItem) {}
    TMenuItem* Item() const { return item_.data(); }
    TComponent* GetComponent() override { return item_.data(); }
    // True when Other stands for the same Loom item.
    bool SameAs(const IPtr<IInterface>& Other) override;

    // ---- the entry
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
    void SetTag(int Value) override
    {
        if (item_) item_->Tag = Value;
    }
    bool GetRadioItem() override { return false; }
    int GetGroupIndex() override { return 0; }
    QString GetHint() override { return item_ ? item_->Hint() : QString(); }
    void SetHint(const QString& Value) override
    {
        if (item_) item_->SetHint(Value);
    }
    int GetHelpContext() override { return item_ ? item_->HelpContext() : 0; }
    void SetHelpContext(int Value) override
    {
        if (item_) item_->SetHelpContext(Value);
    }
    TShortCut GetShortCut() override { return item_ ? item_->ShortCut() : 0; }
    void SetShortCut(TShortCut Value) override
    {
        if (item_) item_->SetShortCut(Value);
    }
    bool HasParent() override { return item_ && item_->Parent(); }
    bool IsLine() override { return item_ && item_->IsLine(); }
    int MenuIndex() override { return item_ ? item_->MenuIndex() : -1; }
    QString Name() override { return item_ ? item_->Name() : QString(); }
    IPtr<IMenuItem> GetParent() override;
    void Click() override
    {
        if (item_) item_->Click();
    }

    // ---- the sub-entries
    // A sub-item owned by the item, appended; its click hands the new
    // entry's wrapper to OnClick.
    IPtr<IMenuItem> AddItem(const QString& caption, int tag, bool checked, bool radioItem, int groupIndex,
                            TClickEvent onClick) override;
    int GetCount() override { return item_ ? item_->Count() : 0; }
    IPtr<IMenuItem> GetItem(int index) override;
    int Count() override { return GetCount(); }
    IPtr<IMenuItem> Items(int Index) override { return GetItem(Index); }
    IPtr<IMenuItem> Find(const QString& Caption) override;
    IPtr<IMenuItem> FindByName(const QString& Name) override;
    void Clear() override
    {
        if (item_) item_->Clear();
    }
    IPtr<IMenuItem> InsertItem(int Index, const QString& Caption, TShortCut ShortCut, bool Checked, bool Enabled,
                               TNotifyEvent OnClick, int HelpContext, const QString& Name) override;
    IPtr<IMenuItem> InsertActionItem(int Index, TAction* Action, const QString& Name) override;
    IPtr<IMenuItem> InsertLine(int Index, const QString& Name) override;
    using IMenuItems::InsertItem;
    using IMenuItems::InsertLine;

private:
    QPointer<TMenuItem> item_;
};

// A new wrapper of the item (null for none), as an entry or as its
// sub-entries.
MDFORMDESIGNER_EXPORT IPtr<IMenuItem> IMenuItemFor(TMenuItem* AItem);
MDFORMDESIGNER_EXPORT IPtr<IMenuItems> IMenuItemsFor(TMenuItem* AItem);

// The host's menus over Loom menus, as thin as the item's wrapper.
class MDFORMDESIGNER_EXPORT TMenuWrapper : public TInterfacedObject, public IMenu, public IInterfaceComponentReference {
public:
    KX_INTERFACES(IMenu, IInterfaceComponentReference)
    explicit TMenuWrapper(TMenu* AMenu) : menu_(AMenu) {}
    TComponent* GetComponent() override { return menu_.data(); }
    // The menu's top entries.
    IPtr<IMenuItems> Items() override { return menu_ ? IMenuItemsFor(menu_->Items()) : IPtr<IMenuItems>(); }

protected:
    QPointer<TMenu> menu_;
};

class MDFORMDESIGNER_EXPORT TMainMenuWrapper : public TMenuWrapper, public IMainMenu {
public:
    KX_INTERFACES(IMainMenu, IInterfaceComponentReference)
    using TMenuWrapper::TMenuWrapper;
    IPtr<IMenuItems> Items() override { return TMenuWrapper::Items(); }
};

MDFORMDESIGNER_EXPORT IPtr<IMainMenu> IMainMenuFor(TMainMenu* AMenu);

// The host's popup menu over a Loom popup menu, as thin as the item's
// wrapper: it does not own the menu.
class MDFORMDESIGNER_EXPORT TPopupMenuWrapper : public TMenuWrapper, public IPopupMenu {
public:
    KX_INTERFACES(IPopupMenu, IMenu, IInterfaceComponentReference)
    explicit TPopupMenuWrapper(TPopupMenu* AMenu) : TMenuWrapper(AMenu) {}
    TPopupMenu* Menu() const { return static_cast<TPopupMenu*>(menu_.data()); }
    IPtr<IMenuItem> GetItems() override;
    void Popup(int X, int Y) override;
};

// A new wrapper of the menu (null for none).
MDFORMDESIGNER_EXPORT IPtr<IPopupMenu> IPopupMenuFor(TPopupMenu* AMenu);

} // namespace ZuvMenus
