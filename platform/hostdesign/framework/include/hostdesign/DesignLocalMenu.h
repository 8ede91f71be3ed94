// A designer's local (right-click) menu as the host asks for it: built for
// the designer's selection or a given one, with a filter of what it holds,
// or shown at a screen point.  The built menu comes as the host's popup
// menu; its entries are the host's menu entries (IMenuItem).
//
//     IPtr<IDesignLocalMenu140> local = Supports<IDesignLocalMenu140>(surface);
//     IPtr<IPopupMenu> menu = local->BuildLocalMenu(lmVerbs);   // the verbs alone
//     for (int i = 0; i < menu->GetItems()->GetCount(); ++i) ...
#pragma once

#include "hostdesign/PropertyEditors.h"
#include "loom/Actions.h"
#include "loom/Component.h"

// What a local menu holds: bits of a build's filter.
enum TLocalMenuFilter : int {
    lmDesignerItems = 1,  // the designer's own commands (and the style entries)
    lmModuleVerbs = 2,    // the custom module's verbs
    lmSelectionVerbs = 4, // the selection editors' verbs
    lmComponentVerbs = 8, // the component editor's verbs
    lmVerbs = lmModuleVerbs | lmSelectionVerbs | lmComponentVerbs,
    lmAll = lmDesignerItems | lmVerbs,
};

// The object behind an interface: a wrapper's wrapped component.
struct IInterfaceComponentReference : IInterface {
    KX_INTERFACE(IInterfaceComponentReference, IInterface, "{5241915D-3524-43F3-BF2D-1314EB7534E4}");
    virtual TComponent* GetComponent() = 0;
};

// The sub-entries of a menu entry, as component editors and custom modules
// add theirs: an index past the last position appends; the forms without
// an index insert at 0 (InsertItem, InsertLine) or append (AddItem,
// AddLine).  A separator is an entry captioned "-".
struct IMenuItems : IInterface {
    KX_INTERFACE(IMenuItems, IInterface, "{51462F70-DAFF-46B5-BF50-B4C75CE898BE}");
    // True when Other stands for the same entry.
    virtual bool SameAs(const IPtr<IInterface>& Other) = 0;
    // The sub-entry of that caption ("&" ignored, any case); null for none.
    virtual IPtr<IMenuItem> Find(const QString& Caption) = 0;
    // The menu entry of that name among the components of the menu's
    // owner; null for none or for a component that is no menu entry.
    virtual IPtr<IMenuItem> FindByName(const QString& Name) = 0;
    virtual int Count() = 0;
    virtual IPtr<IMenuItem> Items(int Index) = 0;
    virtual void Clear() = 0;
    virtual IPtr<IMenuItem> InsertItem(int Index, const QString& Caption, TShortCut ShortCut, bool Checked,
                                       bool Enabled, TNotifyEvent OnClick, int HelpContext, const QString& Name) = 0;
    // An entry bound to the action.
    virtual IPtr<IMenuItem> InsertActionItem(int Index, TAction* Action, const QString& Name) = 0;
    virtual IPtr<IMenuItem> InsertLine(int Index, const QString& Name) = 0;
    IPtr<IMenuItem> InsertItem(const QString& Caption, TShortCut ShortCut, bool Checked, bool Enabled,
                               TNotifyEvent OnClick, int HelpContext, const QString& Name)
    {
        return InsertItem(0, Caption, ShortCut, Checked, Enabled, std::move(OnClick), HelpContext, Name);
    }
    IPtr<IMenuItem> AddItem(const QString& Caption, TShortCut ShortCut, bool Checked, bool Enabled,
                            TNotifyEvent OnClick, int HelpContext, const QString& Name)
    {
        return InsertItem(kAppend, Caption, ShortCut, Checked, Enabled, std::move(OnClick), HelpContext, Name);
    }
    IPtr<IMenuItem> AddActionItem(TAction* Action, const QString& Name)
    {
        return InsertActionItem(kAppend, Action, Name);
    }
    IPtr<IMenuItem> InsertLine(const QString& Name) { return InsertLine(0, Name); }
    IPtr<IMenuItem> AddLine(const QString& Name) { return InsertLine(kAppend, Name); }
    static constexpr int kAppend = 2147483647;
};

// The rest of a menu entry's own properties.
struct IMenuItem2 : IInterface {
    KX_INTERFACE(IMenuItem2, IInterface, "{C4B22DD4-3B94-4AF9-92DB-5EAB22D0F72D}");
    virtual QString GetHint() = 0;
    virtual void SetHint(const QString& Value) = 0;
    virtual int GetHelpContext() = 0;
    virtual void SetHelpContext(int Value) = 0;
    virtual TShortCut GetShortCut() = 0;
    virtual void SetShortCut(TShortCut Value) = 0;
    virtual void SetTag(int Value) = 0;
    virtual bool HasParent() = 0;
    virtual bool IsLine() = 0;
    virtual int MenuIndex() = 0;
    virtual QString Name() = 0;
    // The parent entry; null for a top entry.
    virtual IPtr<IMenuItem> GetParent() = 0;
};

// A menu: its top entries.
struct IMenu : IInterface {
    KX_INTERFACE(IMenu, IInterface, "{33A51CAB-9BFB-4996-9CCC-38C753D52F6F}");
    virtual IPtr<IMenuItems> Items() = 0;
};

struct IMainMenu : IMenu {
    KX_INTERFACE(IMainMenu, IMenu, "{2448726D-484C-4E0B-B33E-3CA4B3466C0B}");
};

// The host's popup menu: its entries under one root entry, and showing it.
// A menu that went (a later build freed it) answers neutrally.
struct IPopupMenu : IInterface {
    KX_INTERFACE(IPopupMenu, IInterface, "{7D2E4A91-3C6B-4F08-9E15-A8B0C2D4E6F3}");
    // The root entry whose sub-entries are the menu's entries; null once
    // the menu went.
    virtual IPtr<IMenuItem> GetItems() = 0;
    // Shows the menu at the screen point.
    virtual void Popup(int X, int Y) = 0;
};

struct IDesignLocalMenu : IInterface {
    KX_INTERFACE(IDesignLocalMenu, IInterface, "{C5A91E37-0B4D-4F62-8D73-E1F29A6B4C08}");
    // The menu of the designer's current selection (copied first).
    virtual IPtr<IPopupMenu> BuildLocalMenu(int Filter) = 0;
    // Builds the whole menu and shows it at the screen point; (-1, -1), as
    // from the keyboard, lets the designer choose the place.
    virtual void ShowLocalMenu(int X, int Y) = 0;
};

struct IDesignLocalMenu140 : IDesignLocalMenu {
    KX_INTERFACE(IDesignLocalMenu140, IDesignLocalMenu, "{3F6B82D0-A41C-4E97-B5D8-0C7E19F2A364}");
    // The menu of the given selection.
    virtual IPtr<IPopupMenu> BuildLocalMenuFor(const IPtr<IDesignerSelections>& Selection, int Filter) = 0;
};
