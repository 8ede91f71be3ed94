// The item-adding component editors and the tab properties.
#include "mdcontroleditors/ZuvEditorItems.h"

#include "mdcontroleditors/ZuvDsnConst.h"

#include "loom/Dialogs.h"
#include "rtl/Format.h"
#include "zuv/DesignHooks.h"
#include "zuv/Registration.h"

#include <QPushButton>

namespace {
TPersistentClass zuvClass(const char* name) { return Zuv::FindZuvClass(QString::fromLatin1(name)); }
TItemClassDesc item(const char* name, bool canContain = false, bool onlyInMenu = false)
{
    return TItemClassDesc::Create(zuvClass(name), canContain, onlyInMenu);
}
// A null class gives an empty name.
QString className(TPersistentClass cls) { return cls ? QString::fromUtf8(cls->ClassName) : QString(); }
} // namespace

TItemsEditor::TItemsEditor(TComponent* component, const IPtr<IDesigner>& designer)
    : TComponentEditor(component, designer)
{}

// The map is shared by the editors and keyed by editor class name, so a choice outlives the editor
// instance that made it. The static local is created on first use.
QHash<QString, int>& TItemsEditor::ListOfLastItems()
{
    static QHash<QString, int> list;
    return list;
}

// An editor class with no entry yet gets 0, the first class in its list.
int TItemsEditor::GetIndexOfItemClass() const { return ListOfLastItems().value(EditorClassName(), 0); }
void TItemsEditor::SetIndexOfItemClass(int index) { ListOfLastItems().insert(EditorClassName(), index); }

// Verb 0 opens the items form, verb 1 is the submenu of item classes, and verb 2 creates the class
// used last. When CanShow refuses, there are no verbs.
int TItemsEditor::GetVerbCount() { return CanShow() ? 3 : 0; }

void TItemsEditor::Edit()
{
    if (CanShow()) ExecuteVerb(0);
}

QString TItemsEditor::GetVerb(int index)
{
    switch (index) {
    case 0: return SItemsEditor;
    case 1: return SNewItem;
    case 2: {
        // The remembered index may not fit the current class list. The caption then shows the bare
        // number instead of reading past the end.
        const int last = GetIndexOfItemClass();
        return Format(SNewLastItem, {last >= 0 && last < FItemsClasses.size() ? className(FItemsClasses[last].ItemClass)
                                                                              : QString::number(last)});
    }
    default: return QStringLiteral("Items") + Format(QStringLiteral(" %d"), {index});
    }
}

void TItemsEditor::PrepareItem(int index, const IPtr<IMenuItem>& item)
{
    TComponentEditor::PrepareItem(index, item);
    if (!item) return;
    if (index == 1) {
        // With a single class the submenu would offer nothing that verb 2 does not, so it is
        // hidden.
        if (FItemsClasses.size() < 2) {
            item->SetVisible(false);
            return;
        }
        item->SetVisible(true);
        for (int i = 0; i < FItemsClasses.size(); ++i)
            item->AddItem(className(FItemsClasses[i].ItemClass), i, false, false, 0,
                          [this](const IPtr<IMenuItem>& sender) { DoCreateItem(sender); });
    } else if (index == 2) {
        const int last = GetIndexOfItemClass();
        item->SetVisible(last >= 0 && last < FItemsClasses.size());
    }
}

void TItemsEditor::ExecuteVerb(int index)
{
    if (index == 0) {
        // The old form is deleted before a new one is made, so opening the editor again does not
        // leave two forms.
        delete DesignItemsForm;
        DesignItemsForm = new TDesignItemsForm(Zuv::Application());
        if (Zuv::ItemsContainerOf(GetComponent())) {
            DesignItemsForm->btnAddChild->setVisible(FAllowChild);
            // Trailing dots suit a menu entry but not a window title; a text ending in "..." loses
            // all three.
            QString caption = GetVerb(0);
            while (caption.endsWith(QLatin1Char('.'))) caption.chop(1);
            DesignItemsForm->Caption = caption;
            DesignItemsForm->SetDesigner(GetDesigner());
            DesignItemsForm->SetItemClasses(dynamic_cast<TZuvObject*>(GetComponent()), FItemsClasses);
            DesignItemsForm->Show();
        }
    } else if (index == 2) {
        DoCreateItem({});
    }
}

// Serves both the submenu and verb 2. The sender's tag is an index into FItemsClasses and is
// stored first, so it becomes the new default. Verb 2 passes no sender and therefore reuses the
// stored index.
void TItemsEditor::DoCreateItem(const IPtr<IMenuItem>& sender)
{
    if (sender && sender->GetTag() >= 0) SetIndexOfItemClass(sender->GetTag());
    auto* parent = dynamic_cast<TZuvObject*>(GetComponent());
    const int last = GetIndexOfItemClass();
    // An early return here leaves lastCreated_ as it was, whereas a created object that is not a
    // TZuvObject sets it to null.
    if (!parent || last < 0 || last >= FItemsClasses.size() || !GetDesigner()) return;
    auto* created = dynamic_cast<TZuvObject*>(GetDesigner()->CreateComponent(FItemsClasses[last].ItemClass));
    if (created) created->SetParent(parent);
    lastCreated_ = created;
}

TMenuEditor::TMenuEditor(TComponent* c, const IPtr<IDesigner>& d) : TItemsEditor(c, d)
{
    FAllowChild = true;
    FItemsClasses = {item("TMenuItem", true)};
}

TListBoxEditor::TListBoxEditor(TComponent* c, const IPtr<IDesigner>& d) : TItemsEditor(c, d)
{
    // The order matters, because the remembered index is a position in this list and 0 is the
    // default. The header and the search box are flagged as menu-only through the last argument.
    FItemsClasses = {item("TListBoxItem"),
                     item("TTilescapeUIListBoxItem"),
                     item("TListBoxHeader", false, true),
                     item("TSearchBox", false, true),
                     item("TListBoxGroupHeader"),
                     item("TListBoxGroupFooter")};
}

TTreeViewEditor::TTreeViewEditor(TComponent* c, const IPtr<IDesigner>& d) : TItemsEditor(c, d)
{
    FAllowChild = true;
    FItemsClasses = {item("TTreeViewItem", true)};
}

THeaderEditor::THeaderEditor(TComponent* c, const IPtr<IDesigner>& d) : TItemsEditor(c, d)
{
    FItemsClasses = {item("THeaderItem")};
}

TEditEditor::TEditEditor(TComponent* c, const IPtr<IDesigner>& d) : TItemsEditor(c, d)
{
    for (const char* n : {"TEditButton", "TClearEditButton", "TPasswordEditButton", "TSearchEditButton",
                          "TEllipsesEditButton", "TDropDownEditButton", "TSpinEditButton"})
        FItemsClasses << item(n);
}

TGridEditor::TGridEditor(TComponent* c, const IPtr<IDesigner>& d) : TItemsEditor(c, d)
{
    // TColumn is put first to be the default, so the loop skips it among the registered columns to
    // avoid a second entry.
    FItemsClasses = {item("TColumn")};
    for (TPersistentClass cls : Zuv::RegisteredColumns())
        if (cls->ClassName != "TColumn") FItemsClasses << TItemClassDesc::Create(cls);
}

TStringGridEditor::TStringGridEditor(TComponent* c, const IPtr<IDesigner>& d) : TGridEditor(c, d)
{
    // The TGridEditor constructor has already filled the list; this assignment replaces all of it.
    FItemsClasses = {item("TStringColumn")};
    // Image columns and their descendants are left out of string grids. If the class is not found,
    // the pointer is null and that test is skipped.
    TPersistentClass image = zuvClass("TImageColumn");
    for (TPersistentClass cls : Zuv::RegisteredColumns())
        if (cls->ClassName != "TStringColumn" && !(image && cls->InheritsFrom(image)))
            FItemsClasses << TItemClassDesc::Create(cls);
}

bool TGridEditor::CanShow()
{
    auto* grid = dynamic_cast<Zuv::TCustomGrid*>(GetComponent());
    if (!grid) return false;
    bool any = false;
    // The column state flag is the column's lock: locked columns are not
    // offered for editing.
    for (int i = 0; i < grid->ChildrenCount(); ++i)
        if (auto* column = dynamic_cast<Zuv::TColumn*>(grid->Children(i))) {
            any = true;
            if (!column->Locked) return true;
        }
    // A grid without columns can still be edited, so that the first one can be added. A grid whose
    // columns are all locked cannot.
    return !any;
}

// ---- tab controls -------------------------------------------------------------------------------------------

TTabControlEditor::TTabControlEditor(TComponent* c, const IPtr<IDesigner>& d) : TItemsEditor(c, d)
{
    FItemsClasses = {item("TTabItem")};
    // The tab verbs follow the inherited ones. With three inherited verbs, next is 3, previous is
    // 4, delete is 5 and the total is 6.
    const int n = TItemsEditor::GetVerbCount();
    FEditorNextTab = n;
    FEditorPrevTab = n + 1;
    FEditorDeleteTab = n + 2;
    FVerbCount = n + 3;
}

int TTabControlEditor::GetVerbCount() { return TItemsEditor::GetVerbCount() == 0 ? 0 : FVerbCount; }

// Gives -1 when the component is no tab control or its TabIndex lies outside the existing tabs, so
// callers need only test the sign.
int TTabControlEditor::GetTabIndex()
{
    auto* tabs = dynamic_cast<Zuv::TTabControl*>(GetComponent());
    if (!tabs) return -1;
    return tabs->TabIndex >= 0 && tabs->TabIndex < tabs->TabCount() ? tabs->TabIndex : -1;
}

QString TTabControlEditor::GetVerb(int index)
{
    QString verb = TItemsEditor::GetVerb(index);
    auto* tabs = dynamic_cast<Zuv::TTabControl*>(GetComponent());
    if (!tabs) return verb;
    if (index == FEditorNextTab) return SNextTab;
    if (index == FEditorPrevTab) return SPrevTab;
    if (index == FEditorDeleteTab) {
        const int t = GetTabIndex();
        if (t < 0) return Format(SDeleteItem, {QString()});
        Zuv::TControl* tab = tabs->Tab(t);
        // A named tab appears in single quotes; an unnamed one is described by its index and class
        // name.
        const QString name =
            tab->Name().isEmpty()
                ? Format(SUnnamedTab, {t, QString::fromUtf8(ClassOf(*tab) ? ClassOf(*tab)->ClassName : "TTabItem")})
                : QLatin1Char('\'') + tab->Name() + QLatin1Char('\'');
        return Format(SDeleteItem, {name});
    }
    return verb;
}

void TTabControlEditor::PrepareItem(int index, const IPtr<IMenuItem>& item)
{
    TItemsEditor::PrepareItem(index, item);
    if (!item || index < FEditorNextTab) return;
    auto* tabs = dynamic_cast<Zuv::TTabControl*>(GetComponent());
    if (!tabs) {
        item->SetVisible(false);
        return;
    }
    const int t = GetTabIndex();
    // On the last of three tabs, 2 < 2 is false and the verb is disabled. With no current tab, -1
    // < 2 enables it and it leads to tab 0.
    if (index == FEditorNextTab) item->SetEnabled(t < tabs->TabCount() - 1);
    else if (index == FEditorPrevTab) item->SetEnabled(t > 0);
    else if (index == FEditorDeleteTab) item->SetEnabled(t >= 0);
}

void TTabControlEditor::goTo(int index)
{
    auto* tabs = dynamic_cast<Zuv::TTabControl*>(GetComponent());
    if (!tabs) return;
    // The index is clamped to the existing tabs: with three tabs, 3 becomes 2. Without tabs the
    // result is -1, and the tab control itself is selected instead of a tab.
    index = std::max(std::min(index, tabs->TabCount() - 1), -1);
    tabs->TabIndex = index;
    if (GetDesigner()) GetDesigner()->SelectComponent(index >= 0 ? static_cast<TPersistent*>(tabs->Tab(index)) : tabs);
}

void TTabControlEditor::ExecuteVerb(int index)
{
    // The inherited method acts only on 0 and 2, so the tab verbs pass through it without effect.
    TItemsEditor::ExecuteVerb(index);
    auto* tabs = dynamic_cast<Zuv::TTabControl*>(GetComponent());
    if (!tabs || index < FEditorNextTab) return;
    const int t = GetTabIndex();
    if (index == FEditorNextTab) goTo(t + 1);
    else if (index == FEditorPrevTab) goTo(t - 1);
    else if (index == FEditorDeleteTab && t >= 0) {
        std::unique_ptr<Zuv::IItemsContainer> items = Zuv::ItemsContainerOf(tabs);
        delete tabs->Tab(t);
        if (GetDesigner()) GetDesigner()->Modified();
        // The tab that followed the deleted one now has index t. If the last of three was deleted,
        // goTo clamps 2 to 1.
        goTo(t);
    }
}

void TTabControlEditor::DoCreateItem(const IPtr<IMenuItem>& sender)
{
    TItemsEditor::DoCreateItem(sender);
    // The new tab is expected at the end and is made the active one.
    if (auto* tabs = dynamic_cast<Zuv::TTabControl*>(GetComponent())) goTo(tabs->TabCount() - 1);
}

// ---- ActiveTab ----------------------------------------------------------------------------------------------

TPropertyAttributes TActiveTabProperty::GetAttributes()
{
    TPropertyAttributes attrs = TComponentProperty::GetAttributes();
    // The list of tabs belongs to one control, so several selected controls cannot share it.
    // Without sorting, the tabs keep the order they have in the control.
    attrs.remove(paMultiSelect);
    attrs.remove(paSortList);
    return attrs;
}

void TActiveTabProperty::EnumerateItems(bool onlyVisible, const std::function<void(const QString&, TComponent*)>& proc)
{
    if (PropCount() != 1) return;
    std::unique_ptr<Zuv::IItemsContainer> items = Zuv::ItemsContainerOf(GetComponent(0));
    if (!items) return;
    for (int i = 0; i < items->GetItemsCount(); ++i) {
        auto* control = dynamic_cast<Zuv::TControl*>(items->GetItem(i));
        // Skipped items still advance i, so the number in an unnamed tab's label is its position
        // in the container, not in the list shown.
        if (!control || (onlyVisible && !control->Visible)) continue;
        const QString name =
            control->Name().isEmpty()
                ? Format(SUnnamedTab, {i, QString::fromUtf8(ClassOf(*control) ? ClassOf(*control)->ClassName : "")})
                : control->Name();
        proc(name, control);
    }
}

void TActiveTabProperty::GetValues(const TGetStrProc& proc)
{
    // Only visible tabs are offered, while GetValue and SetValue search the hidden ones too. A
    // hidden active tab therefore still shows its name.
    EnumerateItems(true, [&](const QString& name, TComponent*) { proc(name); });
}

QString TActiveTabProperty::GetValue()
{
    const TPropInfo* info = GetPropInfo();
    TPersistent* instance = GetComponent(0);
    if (!info || !info->Get || !instance) return {};
    // The current tab is matched by pointer, not by name. Without a match the value stays empty.
    QObject* current = info->Get(*instance).value<QObject*>();
    QString out;
    EnumerateItems(false, [&](const QString& name, TComponent* item) {
        if (item == current) out = name;
    });
    return out;
}

void TActiveTabProperty::SetValue(const QString& value)
{
    const TPropInfo* info = GetPropInfo();
    TPersistent* instance = GetComponent(0);
    if (!info || !info->Set || !instance) return;
    TComponent* found = nullptr;
    EnumerateItems(false, [&](const QString& name, TComponent* item) {
        if (!found && name.compare(value, Qt::CaseInsensitive) == 0) found = item;
    });
    // The first name that matches, ignoring case, wins. Text that matches no tab, including empty
    // text, writes a null pointer to the property.
    info->Set(*instance, QVariant::fromValue<QObject*>(found));
    if (Designer()) Designer()->Modified();
}

// ---- TBrushKind of strokes ----------------------------------------------------------------------------------

void TBrushKindProperty::SetValue(const QString& value)
{
    // The order of the tests decides when the user is asked: only a change to Bitmap from another
    // value shows the warning. Any answer but OK leaves the property alone.
    if (value.compare(GetValue(), Qt::CaseInsensitive) == 0
        || value.compare(QLatin1String("Bitmap"), Qt::CaseInsensitive) != 0
        || MessageDlg(SBitmapBrushWindowsOnly, mtWarning, mbOKCancel) == mrOk)
        TEnumProperty::SetValue(value);
}

void ZuvEditorItems::finalization() { TItemsEditor::ListOfLastItems().clear(); }
