// The editor bases of the design-time framework: the property interfaces
// the Object Inspector reads (IProperty and its later versions), property
// editors over published properties, component editors with their verbs,
// selection editors and property filters, the designer's selection lists
// and IDesigner with a plain root designer over loom components.
//
//     IPtr<TRootDesigner> designer(new TRootDesigner(form));
//     IPtr<IDesignerSelections> sel(new TDesignerSelections);
//     sel->Add(form->FindComponent("Dial1"));
//     GetComponentProperties(sel, designer, [](const IPtr<IProperty>& p) {
//         if (p->GetName() == "Caption") p->SetValue("Volume");   // the dial's caption, form modified
//     });
//
// The editors registered for a property type, owner class and name
// (DesignRegistry.h) are used where they fit; otherwise the editor of the
// property's kind (TIntegerProperty, TStringProperty, ...).
#pragma once

#include "hostdesign/DesignRegistry.h"

#include "loom/Classes.h"
#include "loom/Component.h"
#include "rtl/Exceptions.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;
class QRect;
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <vector>

// ---- attributes and kinds -----------------------------------------------------------------------------------

// The members of TPropertyAttributes, by their ordinals.
enum TPropertyAttribute {
    paValueList = 0,
    paSubProperties = 1,
    paDialog = 2,
    paMultiSelect = 3,
    paAutoUpdate = 4,
    paSortList = 5,
    paReadOnly = 6,
    paRevertable = 7,
    paFullWidthName = 8,
    paVolatileSubProperties = 9,
    // 10 is not used.
    paNotNestable = 11,
    paDisplayReadOnly = 12,
    paCustomDropDown = 13,
    paValueEditable = 14,
};

// A set of attributes: bit n stands for the member of ordinal n.
class TPropertyAttributes {
public:
    constexpr TPropertyAttributes() = default;
    constexpr TPropertyAttributes(std::initializer_list<TPropertyAttribute> members)
    {
        for (TPropertyAttribute a : members) bits_ |= 1u << a;
    }
    constexpr bool contains(TPropertyAttribute a) const { return bits_ & (1u << a); }
    constexpr TPropertyAttributes& operator<<(TPropertyAttribute a)
    {
        bits_ |= 1u << a;
        return *this;
    }
    constexpr TPropertyAttributes& remove(TPropertyAttribute a)
    {
        bits_ &= ~(1u << a);
        return *this;
    }
    constexpr quint32 bits() const { return bits_; }
    constexpr bool empty() const { return bits_ == 0; }
    friend constexpr bool operator==(TPropertyAttributes a, TPropertyAttributes b) { return a.bits_ == b.bits_; }

private:
    quint32 bits_ = 0;
};

// The kinds of type information, by their ordinals.
enum TTypeKind { tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass };

// The type name a published property is bound by: its own type name, else
// that of its kind ("Integer", "Double", "string", "Boolean", ...).
HOSTDESIGN_EXPORT QString PropertyTypeName(const TPropInfo& info);
// A published property's value as the inspector shows it: identifiers of
// integers, names of enumerations and booleans, sets "[a,b]", sub-objects
// "(TFont)".
HOSTDESIGN_EXPORT QString PropertyValueText(TPersistent& instance, const TPropInfo& info);

// ---- the property interfaces ------------------------------------------------------------------------------

struct IProperty;
using TGetPropProc = std::function<void(const IPtr<IProperty>&)>;
using TGetStrProc = std::function<void(const QString&)>;

struct IProperty : IInterface {
    KX_INTERFACE(IProperty, IInterface, "{7ED7BF29-E349-11D3-AB4A-00C04FB17A72}");
    virtual void Activate() = 0;
    virtual bool AllEqual() = 0;
    virtual bool AutoFill() = 0;
    virtual void Edit() = 0;
    virtual bool HasInstance(TPersistent* instance) = 0;
    virtual TPropertyAttributes GetAttributes() = 0;
    virtual int GetEditLimit() = 0;
    virtual bool GetEditValue(QString& value) = 0;
    virtual QString GetName() = 0;
    virtual void GetProperties(const TGetPropProc& proc) = 0;
    // Null when the row stands for no published property.
    virtual const TPropInfo* GetPropInfo() = 0;
    // The property's type name; empty when it has none.
    virtual QString GetPropType() = 0;
    virtual QString GetValue() = 0;
    virtual void GetValues(const TGetStrProc& proc) = 0;
    virtual void Revert() = 0;
    // Raises (the editor's error) when the text does not fit the property;
    // the value then stays.
    virtual void SetValue(const QString& value) = 0;
    virtual bool ValueAvailable() = 0;
};

struct IProperty70 : IProperty {
    KX_INTERFACE(IProperty70, IProperty, "{57B15C3A-5C81-4F1E-9E6B-3A4F6C0D2B70}");
    // The value is the property's default.
    virtual bool GetIsDefault() = 0;
};

// The inspector while a row's drop-down is open: the control to show below
// the row (the inspector takes it over until the drop-down closes), and
// closing it when a value is picked.
struct IPropertyHost : IInterface {
    KX_INTERFACE(IPropertyHost, IInterface, "{3E81B6C2-7D95-4A0F-B1E4-92C5D8A06F37}");
    virtual void DropDownControl(QWidget* control) = 0;
    virtual void CloseDropDown() = 0;
};

struct IProperty80 : IProperty70 {
    KX_INTERFACE(IProperty80, IProperty70, "{A02577DB-D5E5-4374-A8AB-4B2F83177878}");
    using IProperty::Edit;
    // Edit from the inspector: the host a paCustomDropDown editor hands its
    // control to, and whether a double-click asked.
    virtual void Edit(const IPtr<IPropertyHost>& host, bool dblClick) = 0;
};

struct IProperty160 : IProperty80 {
    KX_INTERFACE(IProperty160, IProperty80, "{265F5E34-8999-4B9B-AC30-A2AED60885DF}");
    // The row's path from the selected object ("Font.Size").
    virtual void SetPropertyPath(const QString& path) = 0;
};

struct IPropertyDescription : IInterface {
    KX_INTERFACE(IPropertyDescription, IInterface, "{2C5F7A91-0B6E-4E7A-9C41-7D3B8E1F2A10}");
    virtual QString GetDescription() = 0;
};

struct IWideProperty : IInterface {
    KX_INTERFACE(IWideProperty, IInterface, "{4A7E2C10-8D3B-4F5A-B1C6-9E0D2F3A4B51}");
    virtual QString GetWideValue() = 0;
    virtual void SetWideValue(const QString& value) = 0;
};

struct IWideProperty10 : IWideProperty {
    KX_INTERFACE(IWideProperty10, IWideProperty, "{6B8F3D21-9E4C-4A6B-C2D7-0F1E3A4B5C62}");
    virtual bool GetWideEditValue(QString& value) = 0;
};

struct IPropertyKind : IInterface {
    KX_INTERFACE(IPropertyKind, IInterface, "{DC38E982-F69D-40BB-B99D-F14EE83CD448}");
    virtual TTypeKind GetKind() = 0;
};

// Editors that paint their row themselves (a colour swatch, a preview):
// the inspector hands them the row's name and value cells.
struct ICustomPropertyDrawing : IInterface {
    KX_INTERFACE(ICustomPropertyDrawing, IInterface, "{6C1F2A84-93D5-4E0B-8A37-C2E19B5D7F40}");
    virtual void PropDrawName(QPainter& canvas, const QRect& rect, bool selected) = 0;
    virtual void PropDrawValue(QPainter& canvas, const QRect& rect, bool selected) = 0;
};

// Editors that measure and paint the entries of their value list's
// drop-down; `width` and `height` come in with the inspector's own measure.
struct ICustomPropertyListDrawing : IInterface {
    KX_INTERFACE(ICustomPropertyListDrawing, IInterface, "{0A7E5C19-2B64-4D83-9F1E-6D8C3B2A5E71}");
    virtual void ListMeasureWidth(const QString& value, QPainter& canvas, int& width) = 0;
    virtual void ListMeasureHeight(const QString& value, QPainter& canvas, int& height) = 0;
    virtual void ListDrawValue(const QString& value, QPainter& canvas, const QRect& rect, bool selected) = 0;
};

// ---- row messages, sized drawings and the drop-down's width ------------------------------------------------

// A hint about to show over a row of the inspector: its text, and the
// cursor's point and the area it stays for, in the list's coordinates.
struct THintInfo {
    QString HintStr;
    QPoint CursorPos;
    QRect CursorRect;
};

// Editors that take the mouse on their row's value area and answer the
// row's hint.  Points are in the list's coordinates; `itemRect` is the row
// up to its value area, which starts 2 pixels right of its right edge.
// An editor sets `handled` when it took the message; otherwise the
// inspector does what it does for any row.
struct ICustomPropertyMessage : IInterface {
    KX_INTERFACE(ICustomPropertyMessage, IInterface, "{9B4E21C7-5A03-4F6D-8E12-7C3D0A5B9F48}");
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& point,
                           const QRect& itemRect, bool& handled) = 0;
    virtual void MouseMove(Qt::KeyboardModifiers shift, const QPoint& point, const QRect& itemRect, bool& handled) = 0;
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& point,
                         const QRect& itemRect, bool& handled) = 0;
    // `inNameRect`: the cursor is over the row's name.
    virtual void HintShow(THintInfo& hint, bool inNameRect, bool& handled) = 0;
};

// A drawing editor that paints only part of its cells: the inspector
// hands each cell's rectangle, paints the editor's drawing inside the part
// answered, and its own text of the value to the right of that part.
struct ICustomPropertyDrawing80 : ICustomPropertyDrawing {
    KX_INTERFACE(ICustomPropertyDrawing80, ICustomPropertyDrawing, "{3F6A8D15-C2B7-4E90-A1D4-58E7B2C90F63}");
    virtual QRect PropDrawNameRect(const QRect& rect) = 0;
    virtual QRect PropDrawValueRect(const QRect& rect) = 0;
};

// The host of drop-downs telling the width its drop-downs take (the value
// column's, with its button).
struct IPropertyHost20 : IPropertyHost {
    KX_INTERFACE(IPropertyHost20, IPropertyHost, "{46000055-6FD3-4C80-8E4C-8B28D0CD0593}");
    virtual int GetDropDownWidth() = 0;
};

// ---- selections and the designer --------------------------------------------------------------------------

struct IDesignerSelections : IInterface {
    KX_INTERFACE(IDesignerSelections, IInterface, "{7ED7BF30-E349-11D3-AB4A-00C04FB17A72}");
    virtual int Add(TPersistent* item) = 0;
    virtual bool Equals(const IPtr<IDesignerSelections>& list) = 0;
    virtual TPersistent* Get(int index) = 0;
    virtual int GetCount() = 0;
};

// A selection list: the objects in the order added (an object once).
class HOSTDESIGN_EXPORT TDesignerSelections : public TInterfacedObject, public IDesignerSelections {
public:
    KX_INTERFACES(IDesignerSelections)
    TDesignerSelections() = default;
    // A copy of another list.
    explicit TDesignerSelections(const IPtr<IDesignerSelections>& other);
    int Add(TPersistent* item) override;
    bool Equals(const IPtr<IDesignerSelections>& list) override;
    TPersistent* Get(int index) override;
    int GetCount() override { return int(items_.size()); }
    // Appends objects the caller knows to be distinct from each other and
    // from those already listed (a copy of another selection list).
    void AppendDistinct(const std::vector<TPersistent*>& items);

private:
    std::vector<TPersistent*> items_;
    // The index of each object, made once the list is long enough that a
    // scan per Add would cost more (empty until then).
    std::unordered_map<TPersistent*, int> indexes_;
};

struct IDesigner : IInterface {
    KX_INTERFACE(IDesigner, IInterface, "{3A3F7C58-1D2E-4B7A-8F60-5C9E1D2B3A41}");
    // Brings the designer to the front.
    virtual void Activate() = 0;
    // The root was changed (the host marks its module modified).
    virtual void Modified() = 0;
    virtual bool IsModified() = 0;
    // A component name unused in the root: the class name without its
    // leading "T" and the first free number ("Dial1").
    virtual QString UniqueName(const QString& baseName) = 0;
    virtual TComponent* GetRoot() = 0;
    // A component of the root by name; null when none.
    virtual TComponent* GetComponent(const QString& name) = 0;
    // Creates a component of the class owned by the root, with a unique
    // name; raises for a class that makes no component.
    virtual TComponent* CreateComponent(TPersistentClass cls) = 0;
    virtual void GetSelections(const IPtr<IDesignerSelections>& list) = 0;
    virtual void SetSelections(const IPtr<IDesignerSelections>& list) = 0;
    virtual void SelectComponent(TPersistent* instance) = 0;
    virtual void ClearSelection() = 0;
    // The settings key below which editors keep their state.
    virtual QString GetBaseRegKey() = 0;
};

// The host's view of a design form (the window the designer shows a root
// in).  Its operations come with the design roots; custom modules hand one
// back for the roots they design.
// Its operations, in the host's order, are those a design root asks of
// the window it is shown in.
struct IHostForm : IInterface {
    KX_INTERFACE(IHostForm, IInterface, "{3B2A7C1E-5F48-4D9A-8C61-0E2F7A9B4D13}");
    virtual void BringToFront() = 0;
    virtual void Close() = 0;
    // The root is closed: the form lets the component go (frees what it
    // made for it).
    virtual void Release(TComponent* Component) = 0;
    virtual int GetBorderStyle() = 0;
    virtual QString GetCaption() = 0;
    // Whether the form hosts its root inside a container of its own.
    virtual bool IsContainerHost() = 0;
    // The window state (0 normal, 1 minimized, 2 maximized).
    virtual int GetWindowState() = 0;
    // The design form itself.
    virtual TComponent* GetForm() = 0;
    virtual QObject* GetWindow() = 0;
    virtual QObject* GetParentWindow() = 0;
    virtual bool GetVisible() = 0;
    virtual int GetScrollPosition() = 0;
    virtual void Hide() = 0;
    virtual int ShowModal() = 0;
    virtual void SetCaption(const QString& Caption) = 0;
    // The root's designer becomes the form's designer hook.
    virtual void SetDesigner(const IPtr<IDesigner>& Designer) = 0;
    // The design state of the form and its children.
    virtual void SetDesigning(bool Designing) = 0;
    virtual void Show() = 0;
    virtual void ShowAs(int WindowState) = 0;
    // Places a new root's form: its default position and the size, scaled
    // to the monitor when asked.
    virtual void SetDefaultBounds(int Width, int Height, bool Scaled) = 0;
    // The design surface is in place.
    virtual void SurfaceReady() = 0;
};

// Whether the text may start a component in form text: after white space
// (blanks, tabs, line breaks) comes "object", "inherited" or "inline" in any
// case, then white space.  The clipboard's text fallback converts objects
// only while this holds.
HOSTDESIGN_EXPORT bool PossibleStream(const QString& text);

// The plain root designer over a loom root component, for packages that
// design no roots of their own.
class HOSTDESIGN_EXPORT TRootDesigner : public TInterfacedObject, public IDesigner {
public:
    KX_INTERFACES(IDesigner)
    explicit TRootDesigner(TComponent* root);
    void Activate() override { ++activations_; }
    void Modified() override;
    bool IsModified() override { return modified_; }
    QString UniqueName(const QString& baseName) override;
    TComponent* GetRoot() override { return root_; }
    TComponent* GetComponent(const QString& name) override;
    TComponent* CreateComponent(TPersistentClass cls) override;
    void GetSelections(const IPtr<IDesignerSelections>& list) override;
    void SetSelections(const IPtr<IDesignerSelections>& list) override;
    void SelectComponent(TPersistent* instance) override;
    void ClearSelection() override;
    QString GetBaseRegKey() override;

    int Activations() const { return activations_; }
    // Saved: the root is no longer modified.
    void ResetModified() { modified_ = false; }
    // Called with the new selection whenever it changes.
    std::function<void(const IPtr<IDesignerSelections>&)> OnSelectionChanged;

protected:
    // A root that comes after the designer (read or made when it opens).
    void SetRoot(TComponent* root) { root_ = root; }

private:
    void selectionChanged();

    // Selected components that are freed drop out of the selection.
    struct Selected {
        TPersistent* raw;
        QPointer<TComponent> component;
        bool isComponent;
    };
    void select(TPersistent* instance);

    QPointer<TComponent> root_;
    std::vector<Selected> selection_;
    bool modified_ = false;
    int activations_ = 0;
};

// ---- property editors --------------------------------------------------------------------------------------

class HOSTDESIGN_EXPORT EPropertyError : public Exception {
public:
    explicit EPropertyError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EPropertyError"); }
};

// The base of every property editor: made with the designer and how many
// instances it edits, then told each instance and its property.  A
// subclass answers IProperty (and the later versions) itself.
class HOSTDESIGN_EXPORT TBasePropertyEditor : public TInterfacedObject {
public:
    TBasePropertyEditor(const IPtr<IDesigner>& designer, int propCount);
    virtual void Initialize() {}
    virtual void SetPropEntry(int index, TPersistent* instance, const TPropInfo* info);
    const IPtr<IDesigner>& Designer() const { return designer_; }
    int PropCount() const { return propCount_; }

    // Served by the subclass's interface table (KX_INTERFACES).
    virtual HResult QueryInterface(const TGUID& iid, void** obj) = 0;
    virtual std::int32_t _AddRef() = 0;
    virtual std::int32_t _Release() = 0;

private:
    IPtr<IDesigner> designer_;
    int propCount_;
};

// A property editor over published properties of one or more instances.
// What it does depends on the property's kind; the kind's subclasses below
// only give the class its name.
class HOSTDESIGN_EXPORT TPropertyEditor : public TBasePropertyEditor,
                                          public IProperty160,
                                          public IPropertyDescription,
                                          public IWideProperty10,
                                          public IPropertyKind {
public:
    KX_INTERFACES(IProperty160, IPropertyDescription, IWideProperty10, IPropertyKind)
    TPropertyEditor(const IPtr<IDesigner>& designer, int propCount);
    static const TPropertyEditorClassInfo Class;

    void SetPropEntry(int index, TPersistent* instance, const TPropInfo* info) override;
    TPersistent* GetComponent(int index) const;

    void Activate() override {}
    bool AllEqual() override;
    bool AutoFill() override { return true; }
    // A value list without a dialog: the next value.
    void Edit() override;
    void Edit(const IPtr<IPropertyHost>& host, bool dblClick) override;
    bool HasInstance(TPersistent* instance) override;
    TPropertyAttributes GetAttributes() override;
    int GetEditLimit() override { return 255; }
    bool GetEditValue(QString& value) override;
    QString GetName() override;
    // A sub-object's rows, filtered by the property filters of the
    // designer's selection with the sub-objects as the filtered selection.
    void GetProperties(const TGetPropProc& proc) override;
    const TPropInfo* GetPropInfo() override;
    QString GetPropType() override;
    // The first instance's value; empty when the instances differ.
    QString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    void Revert() override {}
    // EPropertyError "Invalid property value" when the text does not fit;
    // then no instance changed.  Otherwise the designer is told.
    void SetValue(const QString& value) override;
    bool ValueAvailable() override { return true; }
    bool GetIsDefault() override;
    void SetPropertyPath(const QString& path) override { path_ = path; }
    QString PropertyPath() const { return path_; }
    QString GetDescription() override { return {}; }
    QString GetWideValue() override { return GetValue(); }
    void SetWideValue(const QString& value) override { SetValue(value); }
    bool GetWideEditValue(QString& value) override { return GetEditValue(value); }
    TTypeKind GetKind() override;

    // The editor for a property kind without a registered one.
    static TPropertyEditorClass ClassOfKind(TPropKind kind);

private:
    // A component instance is watched: once it is freed the row answers
    // as if it had no instance.
    struct Entry {
        TPersistent* raw = nullptr;
        const TPropInfo* info = nullptr;
        QPointer<TComponent> component;
        TPersistent* instance() const { return component.isNull() && raw && isComponent ? nullptr : raw; }
        bool isComponent = false;
    };
    std::vector<Entry> entries_;
    QString path_;
};

#define KX_PROPERTY_EDITOR(Name)                                                                                       \
    class HOSTDESIGN_EXPORT Name : public TPropertyEditor {                                                            \
    public:                                                                                                            \
        using TPropertyEditor::TPropertyEditor;                                                                        \
        static const TPropertyEditorClassInfo Class;                                                                   \
    }
KX_PROPERTY_EDITOR(TIntegerProperty);
KX_PROPERTY_EDITOR(TFloatProperty);
KX_PROPERTY_EDITOR(TStringProperty);
KX_PROPERTY_EDITOR(TEnumProperty);
KX_PROPERTY_EDITOR(TBoolProperty);
KX_PROPERTY_EDITOR(TSetProperty);
KX_PROPERTY_EDITOR(TClassProperty);
#undef KX_PROPERTY_EDITOR

// A reference to another component of the root: the value is the
// component's name; the value list names the root's components whose class
// is the property's type or descends from it.  An empty text clears the
// reference; a name that is no such component raises EPropertyError and
// changes nothing.
class HOSTDESIGN_EXPORT TComponentProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    void GetValues(const TGetStrProc& proc) override;
    void SetValue(const QString& value) override;

private:
    bool fits(TComponent* component);
};

// A shortcut (an integer of type TShortCut): shown as its key text, "" for
// none; the value list offers the common combinations.  A text that names
// no key raises EPropertyError and changes nothing.
class HOSTDESIGN_EXPORT TShortCutProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    QString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    void SetValue(const QString& value) override;
};

// The host's editor of string lists (TStrings sub-objects): a class row.
class HOSTDESIGN_EXPORT TStringListProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
};

// The host's editor of file-dialog filters ("Text|*.txt|All|*.*"): a
// string row.
class HOSTDESIGN_EXPORT TFilterProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
};

// Hands proc one row for each published property that every selected
// instance has (of the same kind), in the first instance's order: the
// editor registered for the property (DesignRegistry.h) or that of its
// kind.  With several instances only editors with paMultiSelect take part.
HOSTDESIGN_EXPORT void GetComponentProperties(const IPtr<IDesignerSelections>& components,
                                              const IPtr<IDesigner>& designer, const TGetPropProc& proc);

// ---- component editors ---------------------------------------------------------------------------------

// A design-time menu item as component and selection editors prepare it.
struct IMenuItem : IInterface {
    KX_INTERFACE(IMenuItem, IInterface, "{0F3C9B52-7A1D-4E8B-A6C3-2D4E5F607182}");
    virtual QString GetCaption() = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual bool GetEnabled() = 0;
    virtual void SetEnabled(bool value) = 0;
    virtual bool GetVisible() = 0;
    virtual void SetVisible(bool value) = 0;
    virtual bool GetChecked() = 0;
    virtual void SetChecked(bool value) = 0;
    virtual int GetTag() = 0;
    // A radio entry: checking it unchecks the other radio entries of its
    // group among its siblings.
    virtual bool GetRadioItem() = 0;
    virtual int GetGroupIndex() = 0;
    // Sub-entries, in order; a new one comes at the end.
    using TClickEvent = std::function<void(const IPtr<IMenuItem>& sender)>;
    virtual IPtr<IMenuItem> AddItem(const QString& caption, int tag, bool checked, bool radioItem, int groupIndex,
                                    TClickEvent onClick) = 0;
    virtual int GetCount() = 0;
    virtual IPtr<IMenuItem> GetItem(int index) = 0;
    // Runs the click handler (a person chose the entry).
    virtual void Click() = 0;
};

// The host's menu entry of a designer's context menu, as editors prepare
// it; shown by the menu that holds it.
class HOSTDESIGN_EXPORT TDesignMenuItem : public TInterfacedObject, public IMenuItem {
public:
    KX_INTERFACES(IMenuItem)
    explicit TDesignMenuItem(QString caption = {}) : caption_(std::move(caption)) {}
    ~TDesignMenuItem() override;
    QString GetCaption() override { return caption_; }
    void SetCaption(const QString& caption) override { caption_ = caption; }
    bool GetEnabled() override { return enabled_; }
    void SetEnabled(bool value) override { enabled_ = value; }
    bool GetVisible() override { return visible_; }
    void SetVisible(bool value) override { visible_ = value; }
    bool GetChecked() override { return checked_; }
    void SetChecked(bool value) override;
    int GetTag() override { return tag_; }
    bool GetRadioItem() override { return radio_; }
    int GetGroupIndex() override { return group_; }
    IPtr<IMenuItem> AddItem(const QString& caption, int tag, bool checked, bool radioItem, int groupIndex,
                            TClickEvent onClick) override;
    int GetCount() override { return int(items_.size()); }
    IPtr<IMenuItem> GetItem(int index) override;
    void Click() override;

private:
    QString caption_;
    bool enabled_ = true, visible_ = true, checked_ = false, radio_ = false;
    int tag_ = 0, group_ = 0;
    TClickEvent onClick_;
    TDesignMenuItem* parent_ = nullptr;
    std::vector<IPtr<TDesignMenuItem>> items_;
};

struct IComponentEditor : IInterface {
    KX_INTERFACE(IComponentEditor, IInterface, "{ABBE7252-5495-11D1-9A0D-00C04FB16F14}");
    // The editor's default action (double-click on the component).
    virtual void Edit() = 0;
    virtual void ExecuteVerb(int index) = 0;
    virtual QString GetVerb(int index) = 0;
    virtual int GetVerbCount() = 0;
    virtual void PrepareItem(int index, const IPtr<IMenuItem>& item) = 0;
    // Copies the component to the clipboard in a form of the editor's own.
    virtual void Copy() = 0;
    virtual TComponent* GetComponent() = 0;
    virtual IPtr<IDesigner> GetDesigner() = 0;
};

class HOSTDESIGN_EXPORT TBaseComponentEditor : public TInterfacedObject {
public:
    TBaseComponentEditor(TComponent* component, const IPtr<IDesigner>& designer);
    virtual HResult QueryInterface(const TGUID& iid, void** obj) = 0;
    virtual std::int32_t _AddRef() = 0;
    virtual std::int32_t _Release() = 0;

protected:
    QPointer<TComponent> component_;
    IPtr<IDesigner> designer_;
};

// No verbs; Edit does nothing.
class HOSTDESIGN_EXPORT TComponentEditor : public TBaseComponentEditor, public IComponentEditor {
public:
    KX_INTERFACES(IComponentEditor)
    using TBaseComponentEditor::TBaseComponentEditor;
    static const TComponentEditorClassInfo Class;
    void Edit() override {}
    void ExecuteVerb(int) override {}
    QString GetVerb(int) override { return {}; }
    int GetVerbCount() override { return 0; }
    void PrepareItem(int, const IPtr<IMenuItem>&) override {}
    void Copy() override {}
    TComponent* GetComponent() override { return component_; }
    IPtr<IDesigner> GetDesigner() override { return designer_; }
};

// The host's editor for components without one of their own: Edit goes
// through the component's properties (EditProperty for each) and edits the
// best one: "OnCreate" before "OnChange" before "OnClick", else the first
// whose name starts with "On".
class HOSTDESIGN_EXPORT TDefaultEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    static const TComponentEditorClassInfo Class;
    void Edit() override;

protected:
    // Called for each property; set `stop` to end the walk.
    virtual void EditProperty(const IPtr<IProperty>& prop, bool& stop);

private:
    IPtr<IProperty> best_;
    int bestRank_ = 0;
};

// The editor the host uses for the component: the registered one, else TDefaultEditor.
HOSTDESIGN_EXPORT IPtr<IComponentEditor> GetComponentEditor(TComponent* component, const IPtr<IDesigner>& designer);

// ---- selection editors ---------------------------------------------------------------------------------

struct ISelectionEditor : IInterface {
    KX_INTERFACE(ISelectionEditor, IInterface, "{B91F7A78-BB2C-45D9-957A-8A45A2D30435}");
    virtual void ExecuteVerb(int index, const IPtr<IDesignerSelections>& list) = 0;
    virtual QString GetVerb(int index) = 0;
    virtual int GetVerbCount() = 0;
    virtual void PrepareItem(int index, const IPtr<IMenuItem>& item) = 0;
    // Reports the units the form's source needs for the selection's classes.
    virtual void RequiresUnits(const TGetStrProc& proc) = 0;
};

// What the Object Inspector shows for a selection, edited by a selection
// editor: rows removed or inserted.
using TPropertyList = std::vector<IPtr<IProperty>>;
struct ISelectionPropertyFilter : IInterface {
    KX_INTERFACE(ISelectionPropertyFilter, IInterface, "{0B424EF6-2F2F-41AB-A082-831292FA91A5}");
    virtual void FilterProperties(const IPtr<IDesignerSelections>& selection, TPropertyList& properties) = 0;
};

class HOSTDESIGN_EXPORT TBaseSelectionEditor : public TInterfacedObject {
public:
    explicit TBaseSelectionEditor(const IPtr<IDesigner>& designer) : designer_(designer) {}
    const IPtr<IDesigner>& Designer() const { return designer_; }
    virtual HResult QueryInterface(const TGUID& iid, void** obj) = 0;
    virtual std::int32_t _AddRef() = 0;
    virtual std::int32_t _Release() = 0;

private:
    IPtr<IDesigner> designer_;
};

// No verbs, no units.
class HOSTDESIGN_EXPORT TSelectionEditor : public TBaseSelectionEditor, public ISelectionEditor {
public:
    KX_INTERFACES(ISelectionEditor)
    using TBaseSelectionEditor::TBaseSelectionEditor;
    void ExecuteVerb(int, const IPtr<IDesignerSelections>&) override {}
    QString GetVerb(int) override { return {}; }
    int GetVerbCount() override { return 0; }
    void PrepareItem(int, const IPtr<IMenuItem>&) override {}
    void RequiresUnits(const TGetStrProc&) override {}
};

// The selection editors registered for every class of the selection, made
// for the designer, in registration order (classes without a Create are
// passed over).
HOSTDESIGN_EXPORT std::vector<IPtr<ISelectionEditor>> GetSelectionEditors(const IPtr<IDesignerSelections>& selection,
                                                                          const IPtr<IDesigner>& designer);
