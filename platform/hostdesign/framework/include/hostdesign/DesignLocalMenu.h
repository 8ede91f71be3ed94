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

// What a local menu holds: bits of a build's filter.
enum TLocalMenuFilter : int {
    lmDesignerItems = 1,   // the designer's own commands (and the style entries)
    lmModuleVerbs = 2,     // the custom module's verbs
    lmSelectionVerbs = 4,  // the selection editors' verbs
    lmComponentVerbs = 8,  // the component editor's verbs
    lmVerbs = lmModuleVerbs | lmSelectionVerbs | lmComponentVerbs,
    lmAll = lmDesignerItems | lmVerbs,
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
