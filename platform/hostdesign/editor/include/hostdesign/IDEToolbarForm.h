// The host's toolbar forms (its TIDEToolbarForm): a hidden form that owns
// actions and tool bars and hands the bars to the host.  The host lists the
// form's actions for toolbar customisation (those CanAddAction allows),
// stores each handed bar's layout in the desktop and rebuilds it from
// there; the form's overrides make the controls that stand on a bar in
// place of buttons (combo boxes) and take part in saving and loading.
//
//   form->Setup();                         // hands its bars to the host
//   kx::saveDesktop(desktop, false);        // the bars' layouts with the rest
//   kx::loadDesktop(desktop);               // bars rebuilt: CreateButton or
//                                           // CreateToolbarControl, then ToolbarLoaded
#pragma once

#include "hostdesign/ToolBars.h"
#include "hostdesign/ToolsAPI.h"

#include "loom/Actions.h"
#include "loom/Controls.h"
#include "rtl/Export.h"

#include <QComboBox>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class TMemIniFile;

// The class library's extended combo box: items with images, an action,
// and the select, enter, change, drop-down and key-down events.
class HOSTDESIGN_EXPORT TComboBoxEx : public TWinControl {
public:
    explicit TComboBoxEx(TComponent* Owner = nullptr);
    QComboBox* Box() const;
    TAction* Action() const { return FAction.data(); }
    void SetAction(TAction* Action);
    int ItemCount() const;
    QString Item(int Index) const;
    void AddItem(const QString& Text, int ImageIndex = -1);
    void ClearItems();
    int ItemIndex() const;
    void SetItemIndex(int Index);
    // The image of an item (-1: none).
    int ItemImage(int Index) const;
    void SetItemImage(int Index, int Image);
    QString Text() const;
    void SetText(const QString& Text);
    // Auto-complete: suggest, append and search.
    bool AutoComplete = true;
    // What a person does: choose an item, type and press a key.
    void Select(int Index);
    void KeyDown(int Key);
    void DropDown();
    void Enter();

    TNotifyEvent OnSelect;
    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnEnter;
    std::function<void(TComponent* Sender, int& Key)> OnKeyDown;
    void* Images = nullptr; // the image list shown (the owner's)

private:
    QPointer<TAction> FAction;
    QList<int> FImages;
    int FActionCookie = 0;
};

// A combo box's state kept while the host stores a toolbar layout.
class HOSTDESIGN_EXPORT TComboData {
public:
    explicit TComboData(TComboBoxEx* Combo);
    TComboBoxEx* Combo() const { return FCombo.data(); }
    QString Text;
    int ItemIndex = -1;
    QStringList Items;
    // Puts the state back into the combo (when it still exists).
    void Restore() const;

private:
    QPointer<TComboBoxEx> FCombo;
};

class HOSTDESIGN_EXPORT TIDEToolbarForm : public TComponent {
public:
    explicit TIDEToolbarForm(TComponent* Owner = nullptr);
    ~TIDEToolbarForm() override;

    // The actions the form offers and their categories (the customisation
    // list; a category may be taken off it).
    TActionList* ActionList() const { return FActionList; }
    QStringList& Categories() { return FCategories; }
    // The form's bars as handed to the host.
    const QList<QPointer<TToolBar>>& ToolBars() const { return FToolBars; }

    // Actions a person may put on a bar.
    virtual bool CanAddAction(TAction* Action);
    // Makes the control that stands on a bar for the action in place of a
    // button (Control stays null: an ordinary button).
    virtual void CreateButton(TComponent* Owner, TComponent*& Control, TAction* Action);
    // Rebuilding a stored bar: the replacement for a control the form
    // made (null: the control is left off the bar).
    virtual TComponent* CreateToolbarControl(TToolBar* ToolBar, TComponent* Control);
    virtual void ToolbarLoaded(TToolBar* ToolBar);
    virtual void BeforeSave(TToolBar* ToolBar);
    virtual void AfterSave(TToolBar* ToolBar);
    // Hands the form's bars to the host (the overrides call AddToolbarToIDE).
    virtual void Setup();
    // The bar the host uses from now on for this one.
    TToolBar* AddToolbarToIDE(TToolBar* ToolBar);

    // The desktop: a section "Toolbar.<Name>" per bar, its items by
    // action name ("-" a separator, "@<control name>" a control).
    void SaveToolbars(TMemIniFile& Desktop);
    void LoadToolbars(TMemIniFile& Desktop);
    // Builds the items onto the bar (stored names of actions, "-" and
    // "@<control>"); items naming an action or control the form no longer
    // has are passed over.
    void RebuildToolbar(TToolBar* ToolBar, const QStringList& Items);

private:
    TActionList* FActionList;
    QStringList FCategories;
    QList<QPointer<TToolBar>> FToolBars;
};

namespace kx {
// The toolbar forms alive, in creation order.
HOSTDESIGN_EXPORT QList<TIDEToolbarForm*> toolbarForms();
} // namespace kx

// Told of the host's streaming of the toolbar forms' bars, in this order of
// operations: before a bar is saved, after it was saved, after it was loaded
// (rebuilt from the desktop).
struct INTAToolbarStreamNotifier : IOTANotifier {
    KX_INTERFACE(INTAToolbarStreamNotifier, IOTANotifier, "{5C1E7B32-9A4D-4F08-B6E3-2D7A91C04F58}");
    virtual void ToolbarBeforeSave(TToolBar* ToolBar) = 0;
    virtual void ToolbarAfterSave(TToolBar* ToolBar) = 0;
    virtual void ToolbarAfterLoad(TToolBar* ToolBar) = 0;
};

namespace kx {
// The host's toolbar stream notifiers: the index to remove it by.
HOSTDESIGN_EXPORT int AddToolbarStreamNotifier(const IPtr<INTAToolbarStreamNotifier>& Notifier);
// Tells the notifier it is destroyed and forgets it (an unknown index does
// nothing).
HOSTDESIGN_EXPORT void RemoveToolbarStreamNotifier(int Index);
} // namespace kx
