// The host's submenu action (TSubMenuAction): an action shown as a submenu
// whose entries its owner makes each time the submenu opens.
//
//     auto* a = new TSubMenuAction(this);
//     a->OnPopulateSubMenu = [](TComponent*, TMenuItem* parent) { fill(parent); };
//     a->PopulateSubMenu(item);                  // the host, as the submenu opens
#pragma once

#include "loom/Actions.h"
#include "loom/Menus.h"
#include "rtl/Export.h"

#include <functional>

class HOSTDESIGN_EXPORT TSubMenuAction : public TAction {
public:
    using TAction::TAction;
    ~TSubMenuAction() override;
    // Makes ParentItem's entries (Sender is the action).
    std::function<void(TComponent* Sender, TMenuItem* ParentItem)> OnPopulateSubMenu;
    // What the host does as the submenu of ParentItem opens: the action's
    // update, then OnPopulateSubMenu; nothing for a null item.
    void PopulateSubMenu(TMenuItem* ParentItem);
};
