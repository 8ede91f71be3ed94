// The host's submenu action (see SubMenuActions.h).
#include "hostdesign/SubMenuActions.h"

TSubMenuAction::~TSubMenuAction() = default;

void TSubMenuAction::PopulateSubMenu(TMenuItem* ParentItem)
{
    if (!ParentItem) return;
    Update();
    if (OnPopulateSubMenu) OnPopulateSubMenu(this, ParentItem);
}
