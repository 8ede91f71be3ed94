// The popup menus of the graph's drawing control, built as XML text:
//
//   <menu version="1.0">
//     <item caption="Category">
//       <item actionId="1" caption="Command" shortcut=""/>
//       <item actionId="2" caption="Other" shortcut="Ctrl+" disabled="true"/>
//     </item>
//     <item actionId="3" caption="Without a category" shortcut=""/>
//   </menu>
//
// Action ids count up from 1 after each reset; a command is keyed by its
// category, a point and its caption, and a second command with the same key
// in one menu fails the whole menu (EListError).  A command with a category
// goes into the first category item of the root with that caption, made
// when there is none.  Characters that XML 1.0 cannot carry (control
// characters other than tab, line feed and carriage return, unpaired
// surrogates, U+FFFE and U+FFFF) are left out of the text.  Attributes are
// written in a fixed order: actionId, caption, shortcut, disabled.
#pragma once

#include "graphviewservice/Export.h"

#include "hostdesign/VisualizationServicesAPI.h"

#include <QHash>
#include <QList>
#include <QMap>

class GRAPHVIEWSERVICE_EXPORT TIDEVGXMLMenu {
public:
    TIDEVGXMLMenu();

    void Reset();
    // The action id of the new command.
    int AddItem(const QString& Category, const QString& Caption, bool Disabled, const QString& Shortcut);
    // A model's menu item: its category, caption, shortcut, and disabled
    // unless enabled; the item is kept under its action id.
    int AddMenuItem(const IPtr<IVGMenuItem>& Item);
    // Null for an id no model item has.
    IPtr<IVGMenuItem> MenuItem(int ActionId) const;
    QString XML() const;

private:
    // An item of the menu: a command (an action id) or a category.
    struct TMenuNode {
        int ActionId = 0; // 0 for a category
        QString Caption;
        QString Shortcut;
        bool Disabled = false;
        QList<TMenuNode> Items;
    };
    int FActionIdCounter = 1;
    QList<TMenuNode> FRoot;
    QHash<QString, int> FIdDict;
    QMap<int, IPtr<IVGMenuItem>> FCustomMenuItems;
};
