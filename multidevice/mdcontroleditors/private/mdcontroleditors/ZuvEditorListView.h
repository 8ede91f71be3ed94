// Design-time editing of a list view's item appearances (unit
// ZUV.Editor.ListView): the structure view shows an "ItemAppearance" node
// under each list view, one node per appearance below it and one per
// appearance object below those; property editors choose appearances by
// name from the appearance registry and keep the item and edit-mode
// appearances matched; a dynamic appearance gets inspector rows to add and
// delete its objects; a selection editor switches the list view's edit
// mode and its on-form design mode.
#pragma once

#include "mdcontroleditors/EditorClasses.h"
#include "mdcontroleditors/ZuvReg.h"

#include "hostdesign/CollectionEditor.h"
#include "hostdesign/ListEditors.h"
#include "hostdesign/Sprigs.h"
#include "mdformdesigner/ZuvSprigs.h"
#include "zuv/ListView.h"

#include <QPointer>

class QListWidget;

// The designer object of one item appearance: what the inspector edits for
// an appearance node ("Appearance", "Height"), bound to the item shim that
// shows the appearance on the form.
class MDCONTROLEDITORS_EXPORT TListViewObjectsProperties : public Zuv::TInterfacedPersistent,
                                                           public Zuv::IDesignablePersistent,
                                                           public Zuv::IDesignerShimBinding {
public:
    explicit TListViewObjectsProperties(Zuv::TItemAppearanceProperties* appearance);
    ~TListViewObjectsProperties() override;
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }

    Zuv::TItemAppearanceProperties* AppearanceProperties() const { return appearance_; }
    // The appearance went: nothing is edited any more.
    void Forget();
    QString Appearance() const;
    void SetAppearance(const QString& name);
    int Height() const;
    void SetHeight(int value);
    // The dynamic appearance's objects; null for any other appearance.
    Zuv::TAppearanceObjectItemCollection* Objects() const;
    void SetObjects(const Zuv::TAppearanceObjectItemCollection* objects);
    // The list view.
    Zuv::TCustomListView* GetOwner() const;

    TPersistent* GetDesignParent() override;
    QRect GetBoundsRect() override;
    bool BeingDesigned() override;
    void Bind(Zuv::IPersistentShim* shim) override { shim_ = shim; }
    void Unbind() override { shim_ = nullptr; }
    Zuv::IPersistentShim* BoundShim() const { return shim_; }

private:
    Zuv::TItemAppearanceProperties* appearance_;
    Zuv::IPersistentShim* shim_ = nullptr;
    int subscription_ = 0;
};

// Chooses an item appearance by name (the registry's names for the filter).
class MDCONTROLEDITORS_EXPORT TListViewAppearanceNamePropertyEditor : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    // The registry filter: by the appearance's kind for an appearance node,
    // item appearances (4) otherwise.
    virtual int GetFilter();
    void GetValues(const TGetStrProc& proc) override;
    // Sets the name; choosing an item appearance also chooses the matching
    // edit appearance and the other way round.
    void SetValue(const QString& value) override;
};
#define MDCE_APPEARANCE_NAME_EDITOR(Name, Filter)                                                                      \
    class MDCONTROLEDITORS_EXPORT Name : public TListViewAppearanceNamePropertyEditor {                                \
    public:                                                                                                            \
        using TListViewAppearanceNamePropertyEditor::TListViewAppearanceNamePropertyEditor;                            \
        static const TPropertyEditorClassInfo Class;                                                                   \
        int GetFilter() override { return Filter; }                                                                    \
    };
MDCE_APPEARANCE_NAME_EDITOR(TListViewHeaderAppearanceNamePropertyEditor, 2)
MDCE_APPEARANCE_NAME_EDITOR(TListViewFooterAppearanceNamePropertyEditor, 1)
MDCE_APPEARANCE_NAME_EDITOR(TListViewItemEditAppearanceNamePropertyEditor, 8)
#undef MDCE_APPEARANCE_NAME_EDITOR

// The appearance objects of a published appearance, as sub-rows.
class MDCONTROLEDITORS_EXPORT TListViewObjectsProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
};

// Opens the collection editor of a dynamic appearance's objects.
class MDCONTROLEDITORS_EXPORT TAppearanceObjectsPropertyEditor : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    void Edit() override;
};

// The class of one dynamic appearance object: one of the five kinds.
class MDCONTROLEDITORS_EXPORT TAppearanceObjectClassPropertyEditor : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    void GetValues(const TGetStrProc& proc) override;
};

// The collection editor of dynamic appearance objects: adding always, a
// text object named "Text<count>".
class MDCONTROLEDITORS_EXPORT TDynAppearanceCollectionEditor : public TCollectionEditor {
public:
    bool CanAdd(int) const override { return true; }
    void AddItem() override;
    QString ItemCaption(int index) override;
};

// The row "Objects" of a dynamic appearance.
class MDCONTROLEDITORS_EXPORT TAppearanceObjectItemCollectionProperty : public TCustomSyntheticProperty {
public:
    TAppearanceObjectItemCollectionProperty(const IPtr<IDesigner>& designer, int propCount,
                                            TListViewObjectsProperties* properties);
    QString GetName() override { return QStringLiteral("Objects"); }
    // "(TListViewObjectsProperties)": the host object's class.
    QString GetValue() override;
    TPropertyAttributes GetAttributes() override;
    void GetProperties(const TGetPropProc& proc) override;
    void Edit() override;
    using TCustomSyntheticProperty::Edit;

private:
    TListViewObjectsProperties* properties_;
};

// A row of one dynamic appearance object, or the row that adds one ("+").
class MDCONTROLEDITORS_EXPORT TAppearanceObjectSynthProperty : public TCustomSyntheticProperty {
public:
    TAppearanceObjectSynthProperty(const IPtr<IDesigner>& designer, int propCount,
                                   Zuv::TAppearanceObjectItemCollection* collection, Zuv::TAppearanceObjectItem* item);
    ~TAppearanceObjectSynthProperty() override;
    QString GetName() override;
    QString GetValue() override;
    TPropertyAttributes GetAttributes() override;
    void GetProperties(const TGetPropProc& proc) override;
    // Object row: a drop-down with "Delete object"; adding row: a text
    // object at once on a double click, else a drop-down of the five kinds.
    void Edit(const IPtr<IPropertyHost>& host, bool dblClick) override;
    using TCustomSyntheticProperty::Edit;
    // The drop-down shown (null when none).
    QListWidget* DropDown() const { return list_; }
    // An entry of the drop-down was chosen.
    void EntryChosen(int index);
    // Adds an object of kind k (ZuvDsnConst::TAppearanceObject).
    void CreateObject(int kind);

private:
    Zuv::TAppearanceObjectItemCollection* collection_;
    Zuv::TAppearanceObjectItem* item_;
    QListWidget* list_ = nullptr;
    IPtr<IPropertyHost> host_;
};

// The units a form with list views needs.
class MDCONTROLEDITORS_EXPORT TListViewSelectionEditor : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void RequiresUnits(const TGetStrProc& proc) override;
};

// Hides the list views' appearance class-name properties.
class MDCONTROLEDITORS_EXPORT TListViewItemAppearancePropertiesEditor : public TSelectionEditor,
                                                                        public ISelectionPropertyFilter {
public:
    KX_INTERFACES(ISelectionEditor, ISelectionPropertyFilter)
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void FilterProperties(const IPtr<IDesignerSelections>& selection, TPropertyList& properties) override;
};

// Adds the rows of a dynamic appearance's objects.
class MDCONTROLEDITORS_EXPORT TListViewObjectsPropertyDynamicEditor : public TSelectionEditor,
                                                                      public ISelectionPropertyFilter {
public:
    KX_INTERFACES(ISelectionEditor, ISelectionPropertyFilter)
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void FilterProperties(const IPtr<IDesignerSelections>& selection, TPropertyList& properties) override;
};

// "Toggle EditMode" and "Toggle DesignMode" of the selected list view (or
// of the list view of a selected appearance).
class MDCONTROLEDITORS_EXPORT TListViewEditModeSelectionEditor : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    int GetVerbCount() override { return 2; }
    QString GetVerb(int index) override;
    void ExecuteVerb(int index, const IPtr<IDesignerSelections>& list) override;
    void PrepareItem(int index, const IPtr<IMenuItem>& item) override;
    // The list view of the first selected object; null when none.
    static Zuv::TCustomListView* ListViewOf(TPersistent* selected);
};

// The structure node of a list view: adds its "ItemAppearance" node.
class MDCONTROLEDITORS_EXPORT TListViewSprig : public TControlSprig {
public:
    using TControlSprig::TControlSprig;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    void FigureChildren() override;
};

// "ItemAppearance": one node per appearance of the list view.
class MDCONTROLEDITORS_EXPORT TListViewAppearanceSprig : public TPersistentSprig {
public:
    explicit TListViewAppearanceSprig(TPersistent* item);
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    QString Caption() const override { return QStringLiteral("ItemAppearance"); }
    bool Ghosted() const override { return false; }
    TSprigDeleteStyle DeleteStyle() const override { return dsAbort; }
    QString UniqueName() const override;
    void FigureChildren() override;

private:
    Zuv::TCustomListView* listView() const;
};

// The node of one appearance; it owns its appearance's designer object.
class MDCONTROLEDITORS_EXPORT TListViewObjectsSprig : public TPersistentSprig {
public:
    explicit TListViewObjectsSprig(Zuv::TItemAppearanceProperties* appearance);
    ~TListViewObjectsSprig() override;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    QString Caption() const override;
    bool Ghosted() const override;
    bool SortByIndex() const override { return true; }
    TSprigDeleteStyle DeleteStyle() const override { return dsAbort; }
    QString UniqueName() const override;
    void FigureChildren() override;
    Zuv::TItemAppearanceProperties* AppearanceProperties() const { return appearance_; }
    TListViewObjectsProperties* ObjectsProperties() const { return properties_.get(); }

private:
    TListViewObjectsSprig(Zuv::TItemAppearanceProperties* appearance,
                          std::unique_ptr<TListViewObjectsProperties> properties);
    void dropSubscription();
    Zuv::TItemAppearanceProperties* appearance_;
    std::unique_ptr<TListViewObjectsProperties> properties_;
    int subscription_ = 0;
    QString ownerName_;
};

// The node of one appearance object.
class MDCONTROLEDITORS_EXPORT TObjectAppearanceSprig : public TPersistentSprig {
public:
    TObjectAppearanceSprig(Zuv::TObjectAppearance* object, TListViewObjectsSprig* appearanceNode, QString nodeName,
                           int index);
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    QString Caption() const override { return nodeName_; }
    QString UniqueName() const override;
    bool Ghosted() const override;
    int ItemIndex() const override;
    TSprigDeleteStyle DeleteStyle() const override { return dsCustom; }
    // Deletes the object from a dynamic appearance; false otherwise.
    bool DeleteSprig() override;
    // The designer the node selects and reports through.
    static void SetDesigner(const IPtr<IDesigner>& designer);

private:
    TListViewObjectsSprig* appearanceNode_;
    QString nodeName_;
    int index_;
};

namespace ZuvEditorListView {
// The registrations of the unit, in their fixed order.
MDCONTROLEDITORS_EXPORT void Register();
// The designer object's class in the class registry.
MDCONTROLEDITORS_EXPORT void initialization();
MDCONTROLEDITORS_EXPORT void finalization();
} // namespace ZuvEditorListView
