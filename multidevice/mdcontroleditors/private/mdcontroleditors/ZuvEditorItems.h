// The item-adding component editors and the tab properties (unit
// ZUV.Editor.Items), as the registration binds them.  Each component editor
// knows the item classes of its container and offers the items designer,
// "Add Item" with one entry per class, and "Add %s" with the class chosen
// last through any editor of the same class in this process.
#pragma once

#include "mdcontroleditors/EditorClasses.h"
#include "mdcontroleditors/ZuvDesignItems.h"

#include <QHash>

class MDCONTROLEDITORS_EXPORT TItemsEditor : public TComponentEditor {
public:
    TItemsEditor(TComponent* component, const IPtr<IDesigner>& designer);
    virtual bool CanShow() { return true; }
    // A click on a class entry (its tag), or "Add %s" (no entry).
    virtual void DoCreateItem(const IPtr<IMenuItem>& sender);
    void Edit() override;
    void ExecuteVerb(int index) override;
    QString GetVerb(int index) override;
    int GetVerbCount() override;
    void PrepareItem(int index, const IPtr<IMenuItem>& item) override;

    const QList<TItemClassDesc>& ItemsClasses() const { return FItemsClasses; }
    // The index of the class last added through an editor of this class
    // (0 when none); shared by the process.
    int GetIndexOfItemClass() const;
    void SetIndexOfItemClass(int index);
    static QHash<QString, int>& ListOfLastItems();
    // The item created last (null when none).
    TZuvObject* LastCreated() const { return lastCreated_; }

protected:
    // The editor's qualified class name, the key of its last-used class.
    virtual QString EditorClassName() const = 0;
    bool FAllowChild = false;
    QList<TItemClassDesc> FItemsClasses;
    QPointer<TZuvObject> lastCreated_;
};

#define MDCE_ITEMS_EDITOR(Name, Base)                                                                                  \
    class MDCONTROLEDITORS_EXPORT Name : public Base {                                                                 \
    public:                                                                                                            \
        Name(TComponent* component, const IPtr<IDesigner>& designer);                                                  \
        static const TComponentEditorClassInfo Class;                                                                  \
                                                                                                                       \
    protected:                                                                                                         \
        QString EditorClassName() const override { return QStringLiteral("ZUV.Editor.Items." #Name); }                 \
    };
MDCE_ITEMS_EDITOR(TMenuEditor, TItemsEditor)
MDCE_ITEMS_EDITOR(TEditEditor, TItemsEditor)
MDCE_ITEMS_EDITOR(TListBoxEditor, TItemsEditor)
MDCE_ITEMS_EDITOR(TTreeViewEditor, TItemsEditor)
MDCE_ITEMS_EDITOR(THeaderEditor, TItemsEditor)

// Grids: no verbs while every column is locked.
class MDCONTROLEDITORS_EXPORT TGridEditor : public TItemsEditor {
public:
    TGridEditor(TComponent* component, const IPtr<IDesigner>& designer);
    static const TComponentEditorClassInfo Class;
    bool CanShow() override;

protected:
    QString EditorClassName() const override { return QStringLiteral("ZUV.Editor.Items.TGridEditor"); }
};
class MDCONTROLEDITORS_EXPORT TStringGridEditor : public TGridEditor {
public:
    TStringGridEditor(TComponent* component, const IPtr<IDesigner>& designer);
    static const TComponentEditorClassInfo Class;

protected:
    QString EditorClassName() const override { return QStringLiteral("ZUV.Editor.Items.TStringGridEditor"); }
};

// Tabs: next, previous and delete of the current tab.
class MDCONTROLEDITORS_EXPORT TTabControlEditor : public TItemsEditor {
public:
    TTabControlEditor(TComponent* component, const IPtr<IDesigner>& designer);
    static const TComponentEditorClassInfo Class;
    void DoCreateItem(const IPtr<IMenuItem>& sender) override;
    void ExecuteVerb(int index) override;
    QString GetVerb(int index) override;
    int GetVerbCount() override;
    void PrepareItem(int index, const IPtr<IMenuItem>& item) override;
    int GetTabIndex();

protected:
    QString EditorClassName() const override { return QStringLiteral("ZUV.Editor.Items.TTabControlEditor"); }

private:
    void goTo(int index);
    int FEditorNextTab, FEditorPrevTab, FEditorDeleteTab, FVerbCount;
};

// The shown tab of a tab control, chosen among its visible tabs.
class MDCONTROLEDITORS_EXPORT TActiveTabProperty : public TComponentProperty {
public:
    using TComponentProperty::TComponentProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    QString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    void SetValue(const QString& value) override;

private:
    void EnumerateItems(bool onlyVisible, const std::function<void(const QString& name, TComponent* item)>& proc);
};

// A stroke's kind: choosing Bitmap asks first.
class MDCONTROLEDITORS_EXPORT TBrushKindProperty : public TEnumProperty {
public:
    using TEnumProperty::TEnumProperty;
    static const TPropertyEditorClassInfo Class;
    void SetValue(const QString& value) override;
};

namespace ZuvEditorItems {
MDCONTROLEDITORS_EXPORT void finalization();
}
