/*
 * Connects list view appearances to the design-time host through property editors, selection
 * editors and structure tree nodes. A TListViewObjectsProperties wraps one appearance so that it
 * can be selected and edited like an object. Both the wrapper and its tree node subscribe to the
 * appearance and drop their pointers when it is freed first. Adding and deleting dynamic objects
 * is bracketed by BeginUpdate and EndUpdate, and the tree is rebuilt from the appearance's change
 * callback. The initialization step sets up the classes that Register then looks up by name, and
 * finalization undoes both.
 */
#include "mdcontroleditors/ZuvEditorListView.h"

#include "mdcontroleditors/ZuvDesignListView.h"
#include "mdcontroleditors/ZuvDsnConst.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/DesignRegistry.h"
#include "rtl/Format.h"
#include "zuv/Registration.h"

#include <QListWidget>
#include <QSet>

using namespace Zuv;

namespace {

// One designer is shared by all object nodes. It is set through
// TObjectAppearanceSprig::SetDesigner and released in finalization.
IPtr<IDesigner>& nodeDesigner()
{
    static IPtr<IDesigner> d;
    return d;
}

QString kindCaption(TItemAppearanceProperties::TKind kind)
{
    // The table is indexed by the enum value, so its order and size must follow TKind. The
    // captions also form part of the nodes' unique names, so changing one changes how existing
    // nodes are found.
    static const char* const kCaptions[4] = {"Item", "ItemEdit", "Header", "Footer"};
    return QString::fromLatin1(kCaptions[int(kind)]);
}

// The dynamic appearance of an appearance; null for any other.
TDynamicAppearance* dynamicOf(TItemAppearanceProperties* appearance)
{
    return appearance ? dynamic_cast<TDynamicAppearance*>(appearance->Objects()) : nullptr;
}

// Clearing first makes this a real selection change even when the same object is chosen again.
// With a null object the selection is left empty.
void selectAgain(const IPtr<IDesigner>& designer, TPersistent* first)
{
    if (!designer) return;
    designer->ClearSelection();
    if (first) designer->SelectComponent(first);
}

// Gives null when there is no designer or nothing is selected, so callers need a null check.
TPersistent* firstSelected(const IPtr<IDesigner>& designer)
{
    if (!designer) return nullptr;
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    designer->GetSelections(list);
    return list->GetCount() > 0 ? list->Get(0) : nullptr;
}

} // namespace

// ---- TListViewObjectsProperties --------------------------------------------------------------------------------

TListViewObjectsProperties::TListViewObjectsProperties(TItemAppearanceProperties* appearance) : appearance_(appearance)
{
    // A wrapper without an appearance is allowed; its getters then return empty or zero values and
    // its setters do nothing.
    if (!appearance_) return;
    appearance_->SetDesignerObject(this);
    // The appearance may go first (its list view freed).
    subscription_ = appearance_->Subscribe({}, [this] {
        // The appearance is going away, so both the subscription number and the pointer are
        // dropped. A later Forget then finds nothing to unsubscribe from and does not touch the
        // freed object.
        subscription_ = 0;
        appearance_ = nullptr;
        Unbind();
    });
}

TListViewObjectsProperties::~TListViewObjectsProperties() { Forget(); }

// Can run more than once, from the node's callback and again from the destructor, because each
// step checks what is still set. The appearance pointer must be cleared last, since the steps
// before it use it.
void TListViewObjectsProperties::Forget()
{
    if (appearance_ && subscription_) appearance_->Unsubscribe(subscription_);
    subscription_ = 0;
    // A newer wrapper may have taken this place in the meantime, so the link is cleared only if it
    // still points here.
    if (appearance_ && appearance_->DesignerObject() == this) appearance_->SetDesignerObject(nullptr);
    appearance_ = nullptr;
    Unbind();
}

HResult TListViewObjectsProperties::QueryInterface(const TGUID& iid, void** obj)
{
    // The casts move the pointer to the requested base part of the object before it becomes a void
    // pointer. Storing plain "this" could give the caller the wrong address.
    if (iid == IDesignablePersistent::IID) {
        *obj = static_cast<IDesignablePersistent*>(this);
        return S_OK;
    }
    if (iid == IDesignerShimBinding::IID) {
        *obj = static_cast<IDesignerShimBinding*>(this);
        return S_OK;
    }
    return TInterfacedPersistent::QueryInterface(iid, obj);
}

QString TListViewObjectsProperties::Appearance() const { return appearance_ ? appearance_->Name() : QString(); }

void TListViewObjectsProperties::SetAppearance(const QString& name)
{
    if (appearance_) appearance_->SetName(name);
}

int TListViewObjectsProperties::Height() const { return appearance_ ? appearance_->Height() : 0; }

void TListViewObjectsProperties::SetHeight(int value)
{
    if (appearance_) appearance_->SetHeight(value);
}

TAppearanceObjectItemCollection* TListViewObjectsProperties::Objects() const
{
    TDynamicAppearance* d = dynamicOf(appearance_);
    // The result points into the dynamic appearance, which keeps ownership. Other kinds of
    // appearance have no such collection and give null.
    return d ? &d->ObjectsCollection : nullptr;
}

void TListViewObjectsProperties::SetObjects(const TAppearanceObjectItemCollection* objects)
{
    // The contents are assigned into the appearance's own collection, so the pointer handed out by
    // Objects stays the same.
    if (TAppearanceObjectItemCollection* mine = Objects(); mine && objects) mine->Assign(*objects);
}

TCustomListView* TListViewObjectsProperties::GetOwner() const { return appearance_ ? appearance_->Owner() : nullptr; }

TPersistent* TListViewObjectsProperties::GetDesignParent() { return GetOwner(); }

// Without a bound shim the rectangle is empty.
QRect TListViewObjectsProperties::GetBoundsRect() { return shim_ ? shim_->GetShimBoundsRect() : QRect(); }

bool TListViewObjectsProperties::BeingDesigned()
{
    TCustomListView* owner = GetOwner();
    return owner && owner->IsDesigning();
}

// ---- appearance names ------------------------------------------------------------------------------------------

MDCE_DEFINE_PROPERTY_EDITOR(TListViewAppearanceNamePropertyEditor)
MDCE_DEFINE_PROPERTY_EDITOR(TListViewHeaderAppearanceNamePropertyEditor)
MDCE_DEFINE_PROPERTY_EDITOR(TListViewFooterAppearanceNamePropertyEditor)
MDCE_DEFINE_PROPERTY_EDITOR(TListViewItemEditAppearanceNamePropertyEditor)

TPropertyAttributes TListViewAppearanceNamePropertyEditor::GetAttributes()
{
    return {paValueList, paMultiSelect, paSortList};
}

// The wrapper's Appearance row serves every kind with this one editor class, so the kind is read
// from the wrapped appearance. Anything else counts as an item, which also fits the ItemAppearance
// row of TPublishedAppearance.
int TListViewAppearanceNamePropertyEditor::GetFilter()
{
    auto* properties = dynamic_cast<TListViewObjectsProperties*>(GetComponent(0));
    if (!properties || !properties->AppearanceProperties()) return rakItem;
    switch (properties->AppearanceProperties()->Kind()) {
    case TItemAppearanceProperties::ItemEdit: return rakItemEdit;
    case TItemAppearanceProperties::Header: return rakHeader;
    case TItemAppearanceProperties::Footer: return rakFooter;
    default: return rakItem;
    }
}

void TListViewAppearanceNamePropertyEditor::GetValues(const TGetStrProc& proc)
{
    for (const TRegisteredAppearance& a : TAppearancesRegistry::GetRegisteredAppearances(GetFilter())) proc(a.Name);
}

// Sets the name and then keeps the item and item edit appearances paired by name. Header and
// footer names have no partner and are only set.
void TListViewAppearanceNamePropertyEditor::SetValue(const QString& value)
{
    TPersistent* edited = GetComponent(0);
    TPublishedAppearance* published = nullptr;
    // An empty value on a TPublishedAppearance leaves "published" null, so the text is set without
    // a registry check and without pairing.
    if (auto* p = dynamic_cast<TPublishedAppearance*>(edited); p && !value.isEmpty()) published = p;
    else if (auto* o = dynamic_cast<TListViewObjectsProperties*>(edited); o && o->GetOwner())
        published = &o->GetOwner()->ItemAppearance;
    if (!published) {
        TStringProperty::SetValue(value);
        return;
    }
    const int filter = GetFilter();
    // A name the registry does not know changes nothing.
    if (!value.isEmpty() && !TAppearancesRegistry::Find(value, filter)) return;
    TStringProperty::SetValue(value);
    if (filter == rakItem) {
        const QString item = published->ItemAppearance();
        if (item.isEmpty()) return;
        // The edit appearance named like it with the fewest further
        // characters, the first registered on ties.
        QString best;
        bool found = false;
        for (const TRegisteredAppearance& a : TAppearancesRegistry::GetRegisteredAppearances(rakItemEdit))
            if (a.Name.startsWith(item, Qt::CaseSensitive) && (!found || a.Name.size() < best.size())) {
                best = a.Name;
                found = true;
            }
        // Without a match the edit appearance stays as it was.
        if (found) published->SetItemEditAppearance(best);
    } else if (filter == rakItemEdit) {
        const QString edit = published->ItemEditAppearance();
        // This is the opposite search: the item name must be a prefix of the edit name, and the
        // longest wins. For the edit name "AbcDefEdit", the item "AbcDef" is preferred to "Abc".
        // On ties the first one registered stays, because the comparison is strict.
        QString best;
        bool found = false;
        for (const TRegisteredAppearance& a : TAppearancesRegistry::GetRegisteredAppearances(rakItem))
            if (edit.startsWith(a.Name, Qt::CaseSensitive) && (!found || a.Name.size() > best.size())) {
                best = a.Name;
                found = true;
            }
        // The registered item appearance of that name (ignoring case).
        if (found)
            if (const TRegisteredAppearance* a = TAppearancesRegistry::Find(best, rakItem))
                published->SetItemAppearance(a->Name);
    }
}

// ---- object rows -----------------------------------------------------------------------------------------------

MDCE_DEFINE_PROPERTY_EDITOR(TListViewObjectsProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TAppearanceObjectsPropertyEditor)
MDCE_DEFINE_PROPERTY_EDITOR(TAppearanceObjectClassPropertyEditor)

TPropertyAttributes TListViewObjectsProperty::GetAttributes()
{
    TPropertyAttributes a = TClassProperty::GetAttributes();
    // The rows below depend on the chosen appearance, so the host has to collect them again after
    // a change.
    a << paVolatileSubProperties;
    return a;
}

TPropertyAttributes TAppearanceObjectsPropertyEditor::GetAttributes() { return {paDialog, paReadOnly}; }

void TAppearanceObjectsPropertyEditor::Edit()
{
    TPersistent* instance = GetComponent(0);
    const TPropInfo* info = GetPropInfo();
    // The collection is reached through the property's object getter. If the instance, the
    // property info or the getter is missing, or the object has another type, Edit does nothing.
    auto* collection = instance && info && info->Object
                           ? dynamic_cast<TAppearanceObjectItemCollection*>(info->Object(*instance))
                           : nullptr;
    if (!collection) return;
    TComponent* owner = nullptr;
    if (TDynamicAppearance* d = collection->Owner(); d && d->Appearance) owner = d->Appearance->Owner();
    // The function passed here creates the editor, which is how the general collection window gets
    // the captions and the add action of TDynAppearanceCollectionEditor.
    ShowCollectionEditorClass(
        Designer(), [] { return new TDynAppearanceCollectionEditor; }, owner, collection, GetName(),
        coAdd | coDelete | coMove);
}

TPropertyAttributes TAppearanceObjectClassPropertyEditor::GetAttributes() { return {paValueList}; }

void TAppearanceObjectClassPropertyEditor::GetValues(const TGetStrProc& proc)
{
    for (const QString& c : ZuvDsnConst::ObjectAppearanceClass) proc(c);
}

void TDynAppearanceCollectionEditor::AddItem()
{
    auto* collection = dynamic_cast<TAppearanceObjectItemCollection*>(Collection());
    // For a collection of another type the inherited behaviour applies.
    if (!collection) return TCollectionEditor::AddItem();
    // The update bracket lets the item receive its name and class before the collection reports
    // the change.
    collection->BeginUpdate();
    TAppearanceObjectItem* item = collection->AddItem();
    // The count already includes the new item, so adding to two existing objects gives "Text3".
    item->SetAppearanceObjectName(Format(QStringLiteral("Text%d"), {collection->Count()}));
    item->SetAppearanceClassName(QStringLiteral("TTextObjectAppearance"));
    collection->EndUpdate();
}

QString TDynAppearanceCollectionEditor::ItemCaption(int index)
{
    auto* collection = dynamic_cast<TAppearanceObjectItemCollection*>(Collection());
    if (!collection) return TCollectionEditor::ItemCaption(index);
    // The number is the zero-based position: the first item, if named "Text1", is shown as "0 -
    // Text1".
    return QStringLiteral("%1 - %2").arg(index).arg(collection->Item(index)->AppearanceObjectName());
}

TAppearanceObjectItemCollectionProperty::TAppearanceObjectItemCollectionProperty(const IPtr<IDesigner>& designer,
                                                                                 int propCount,
                                                                                 TListViewObjectsProperties* properties)
    : TCustomSyntheticProperty(designer, propCount), properties_(properties)
{}

QString TAppearanceObjectItemCollectionProperty::GetValue()
{
    TPersistentClass cls = properties_ ? ClassOf(*properties_) : nullptr;
    return QStringLiteral("(%1)").arg(cls ? QString::fromUtf8(cls->ClassName)
                                          : QStringLiteral("TListViewObjectsProperties"));
}

TPropertyAttributes TAppearanceObjectItemCollectionProperty::GetAttributes()
{
    return {paSubProperties, paDialog, paReadOnly, paVolatileSubProperties, paNotNestable};
}

void TAppearanceObjectItemCollectionProperty::GetProperties(const TGetPropProc& proc)
{
    TAppearanceObjectItemCollection* objects = properties_ ? properties_->Objects() : nullptr;
    if (!objects) return;
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    // The collection is placed in a selection list of its own, so that the host lists its
    // properties in the usual way as the rows below this one.
    list->Add(objects);
    GetComponentProperties(list, Designer(), proc);
}

void TAppearanceObjectItemCollectionProperty::Edit()
{
    TAppearanceObjectItemCollection* objects = properties_ ? properties_->Objects() : nullptr;
    if (!objects) return;
    ShowCollectionEditorClass(
        Designer(), [] { return new TDynAppearanceCollectionEditor; }, properties_->GetOwner(), objects, GetName(),
        coAdd | coDelete | coMove);
}

// One class serves two kinds of row. With an item it shows that object and can delete it; with a
// null item it is the "+" row that adds one.
TAppearanceObjectSynthProperty::TAppearanceObjectSynthProperty(const IPtr<IDesigner>& designer, int propCount,
                                                               TAppearanceObjectItemCollection* collection,
                                                               TAppearanceObjectItem* item)
    : TCustomSyntheticProperty(designer, propCount), collection_(collection), item_(item)
{}

// The list is created without a parent and belongs to this row. It is freed here or when the next
// drop-down replaces it.
TAppearanceObjectSynthProperty::~TAppearanceObjectSynthProperty() { delete list_; }

QString TAppearanceObjectSynthProperty::GetName()
{
    return item_ ? item_->AppearanceObjectName() : QStringLiteral("+");
}

QString TAppearanceObjectSynthProperty::GetValue()
{
    return item_ ? item_->AppearanceClassName() : SAddNewAppearanceObject;
}

TPropertyAttributes TAppearanceObjectSynthProperty::GetAttributes()
{
    if (item_) return {paSubProperties, paReadOnly, paNotNestable, paCustomDropDown};
    return {paCustomDropDown};
}

void TAppearanceObjectSynthProperty::GetProperties(const TGetPropProc& proc)
{
    // An item that has no appearance object yet gets no rows below it.
    if (!item_ || !item_->Appearance()) return;
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    list->Add(item_->Appearance());
    GetComponentProperties(list, Designer(), proc);
}

void TAppearanceObjectSynthProperty::Edit(const IPtr<IPropertyHost>& host, bool dblClick)
{
    // A double click on the "+" row adds a text object at once, without a drop-down.
    if (!item_ && dblClick) {
        CreateObject(int(ZuvDsnConst::TAppearanceObject::Text));
        return;
    }
    host_ = host;
    delete list_;
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("AppearanceObjectDropDown"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The "+" row lists the classes in the order of ObjectAppearanceClass, so the chosen row
    // number can be passed to CreateObject as the kind. An object row has a single entry, which
    // deletes it.
    if (item_) list_->addItem(SDeleteAppearanceObject);
    else
        for (const QString& c : ZuvDsnConst::ObjectAppearanceClass) list_->addItem(c);
    QObject::connect(list_, &QListWidget::itemClicked, list_, [this](QListWidgetItem* entry) {
        if (list_) EntryChosen(list_->row(entry));
    });
    if (host_) host_->DropDownControl(list_);
}

void TAppearanceObjectSynthProperty::EntryChosen(int index)
{
    if (index < 0) return;
    if (item_) {
        const IPtr<IDesigner>& designer = Designer();
        collection_->BeginUpdate();
        try {
            // The selection is cleared before the delete, so that the host does not keep the
            // object selected while it is freed.
            if (designer) designer->ClearSelection();
            collection_->Delete(item_->Index());
            // The item no longer exists, so this row must not use it again, for instance when the
            // host asks for its name.
            item_ = nullptr;
        } catch (...) {
            // The update count has to be balanced on failure too, or the collection would stay in
            // its updating state. The exception is then passed on.
            collection_->EndUpdate();
            throw;
        }
        collection_->EndUpdate();
        if (designer) {
            // The wrapper registered as the appearance's designer object becomes the new
            // selection, so the user lands on the parent of the deleted object.
            if (TDynamicAppearance* d = collection_->Owner(); d && d->Appearance && d->Appearance->DesignerObject())
                designer->SelectComponent(d->Appearance->DesignerObject());
            designer->Modified();
        }
    } else if (index < ZuvDsnConst::AppearanceObjectCount) {
        CreateObject(index);
    }
    // The local copy holds its own reference, so the host stays valid during the call even if
    // closing the list releases this row.
    if (IPtr<IPropertyHost> host = host_) host->CloseDropDown();
}

void TAppearanceObjectSynthProperty::CreateObject(int kind)
{
    // The kind indexes both constant tables below, so it must be checked against their size first.
    if (!collection_ || kind < 0 || kind >= ZuvDsnConst::AppearanceObjectCount) return;
    const IPtr<IDesigner>& designer = Designer();
    // The selection is read before the collection changes and selected anew afterwards, so the
    // host shows the object's rows with the new one included.
    TPersistent* first = firstSelected(designer);
    collection_->BeginUpdate();
    TAppearanceObjectItem* item = collection_->AddItem();
    // Kind 1 in a collection that now holds three items gives "Image3" with the class
    // TImageObjectAppearance.
    item->SetAppearanceObjectName(Format(ZuvDsnConst::ObjectAppearanceFormat[size_t(kind)], {collection_->Count()}));
    item->SetAppearanceClassName(ZuvDsnConst::ObjectAppearanceClass[size_t(kind)]);
    collection_->EndUpdate();
    selectAgain(designer, first);
    if (designer) designer->Modified();
}

// ---- selection editors ---------------------------------------------------------------------------------------------

MDCE_DEFINE_SELECTION_EDITOR(TListViewSelectionEditor)
MDCE_DEFINE_SELECTION_EDITOR(TListViewItemAppearancePropertiesEditor)
MDCE_DEFINE_SELECTION_EDITOR(TListViewObjectsPropertyDynamicEditor)
MDCE_DEFINE_SELECTION_EDITOR(TListViewEditModeSelectionEditor)

void TListViewSelectionEditor::RequiresUnits(const TGetStrProc& proc)
{
    TSelectionEditor::RequiresUnits(proc);
    for (const char* unit : {"ZUV.ListView.Types", "ZUV.ListView.Appearances", "ZUV.ListView.Adapters.Base"})
        proc(QString::fromLatin1(unit));
    TComponent* root = Designer() ? Designer()->GetRoot() : nullptr;
    if (!root) return;
    // The appearance class names of every list view on the root are gathered first. The registry
    // is then searched once for the units that declare them.
    QSet<QString> used;
    for (TComponent* c : root->ComponentList())
        if (auto* lv = dynamic_cast<TCustomListView*>(c))
            for (auto kind : {TItemAppearanceProperties::Item, TItemAppearanceProperties::ItemEdit,
                              TItemAppearanceProperties::Header, TItemAppearanceProperties::Footer})
                used.insert(lv->Appearance(kind)->AppearanceClassName());
    // Several appearances can come from one unit; this set makes sure each registered unit is
    // reported once.
    QSet<QString> told;
    for (const TRegisteredAppearance& a : TAppearancesRegistry::GetRegisteredAppearances(0))
        if (!a.UnitName.isEmpty() && used.contains(a.AppearanceClassName) && !told.contains(a.UnitName)) {
            told.insert(a.UnitName);
            proc(a.UnitName);
        }
}

void TListViewItemAppearancePropertiesEditor::FilterProperties(const IPtr<IDesignerSelections>& selection,
                                                               TPropertyList& properties)
{
    // One list view anywhere in the selection is enough to hide the class name properties.
    bool any = false;
    for (int i = 0; selection && i < selection->GetCount() && !any; ++i)
        any = dynamic_cast<TCustomListView*>(selection->Get(i)) != nullptr;
    if (!any) return;
    static const QStringList kHidden{"ItemAppearanceClassName", "HeaderAppearanceClassName",
                                     "ItemEditAppearanceClassName", "FooterAppearanceClassName"};
    // Walking backwards keeps the remaining indexes valid, because an erase moves only the entries
    // behind it.
    for (int i = int(properties.size()) - 1; i >= 0; --i)
        if (properties[size_t(i)] && kHidden.contains(properties[size_t(i)]->GetName()))
            properties.erase(properties.begin() + i);
}

void TListViewObjectsPropertyDynamicEditor::FilterProperties(const IPtr<IDesignerSelections>& selection,
                                                             TPropertyList& properties)
{
    if (!selection || selection->GetCount() != 1) return;
    // The extra rows apply to a single wrapper only. The name test drops the leading "T", so the
    // appearance must be called "DynamicAppearance", in upper or lower case.
    auto* objects = dynamic_cast<TListViewObjectsProperties*>(selection->Get(0));
    if (!objects
        || objects->Appearance().compare(QStringLiteral("TDynamicAppearance").mid(1), Qt::CaseInsensitive) != 0)
        return;
    TAppearanceObjectItemCollection* collection = objects->Objects();
    if (!collection) return;
    // The rows are appended in a fixed order: the collection, one row for each object, and the "+"
    // row at the end. With two objects that makes four rows.
    properties.push_back(IPtr<IProperty>(new TAppearanceObjectItemCollectionProperty(Designer(), 1, objects)));
    for (int i = 0; i < collection->Count(); ++i)
        properties.push_back(
            IPtr<IProperty>(new TAppearanceObjectSynthProperty(Designer(), 1, collection, collection->Item(i))));
    properties.push_back(IPtr<IProperty>(new TAppearanceObjectSynthProperty(Designer(), 1, collection, nullptr)));
}

// Maps the selectable objects to their list view, so the verbs work from the list view, its
// published appearance or an appearance wrapper. These match the classes this editor is registered
// for.
TCustomListView* TListViewEditModeSelectionEditor::ListViewOf(TPersistent* selected)
{
    if (auto* lv = dynamic_cast<TCustomListView*>(selected)) return lv;
    if (auto* p = dynamic_cast<TPublishedAppearance*>(selected)) return p->Owner();
    if (auto* o = dynamic_cast<TListViewObjectsProperties*>(selected)) return o->GetOwner();
    return nullptr;
}

QString TListViewEditModeSelectionEditor::GetVerb(int index)
{
    switch (index) {
    case 0: return SToggleEditMode;
    case 1: return SToggleDesignMode;
    default: return {};
    }
}

void TListViewEditModeSelectionEditor::ExecuteVerb(int index, const IPtr<IDesignerSelections>& list)
{
    TCustomListView* lv = list && list->GetCount() > 0 ? ListViewOf(list->Get(0)) : nullptr;
    if (!lv) return;
    if (index == 0) {
        // Edit mode is changed on the list view itself, so the designer is told of a modification.
        // The design mode below is handed to the presentation manager without such a call.
        lv->SetEditMode(!lv->EditMode());
        if (Designer()) Designer()->Modified();
    } else if (index == 1) {
        ZuvDesignListView::TListViewDesignPresentationManager::Instance().ToggleVerb(lv);
    }
}

void TListViewEditModeSelectionEditor::PrepareItem(int index, const IPtr<IMenuItem>& item)
{
    if (!item) return;
    TCustomListView* lv = ListViewOf(firstSelected(Designer()));
    if (!lv) return;
    // The check marks read the same state that ExecuteVerb switches.
    if (index == 0) item->SetChecked(lv->EditMode());
    if (index == 1) item->SetChecked(ZuvDesignListView::TListViewDesignPresentationManager::Instance().IsEnabled(lv));
}

// ---- structure nodes ----------------------------------------------------------------------------------------------

const TDesignRecordClassInfo TListViewSprig::Class{QStringLiteral("TListViewSprig"), &TControlSprig::Class,
                                                   [](TPersistent* i) { return new TListViewSprig(i); }};
const TDesignRecordClassInfo TListViewAppearanceSprig::Class{
    QStringLiteral("TListViewAppearanceSprig"), &TPersistentSprig::Class,
    [](TPersistent* i) { return new TListViewAppearanceSprig(i); }};
// There is no factory here, nor for the object nodes below, because their constructors need more
// than a plain instance. The parent node creates them in FigureChildren.
const TDesignRecordClassInfo TListViewObjectsSprig::Class{QStringLiteral("TListViewObjectsSprig"),
                                                          &TPersistentSprig::Class, nullptr};
const TDesignRecordClassInfo TObjectAppearanceSprig::Class{QStringLiteral("TObjectAppearanceSprig"),
                                                           &TPersistentSprig::Class, nullptr};

void TListViewSprig::FigureChildren()
{
    TControlSprig::FigureChildren();
    auto* lv = dynamic_cast<TCustomListView*>(Item());
    if (!lv) return;
    auto node = std::make_unique<TListViewAppearanceSprig>(&lv->ItemAppearance);
    // FigureChildren can run again on the same tree. If a node of this name exists, the new one is
    // simply discarded with its unique_ptr.
    if (FindSprigByUniqueName(this, node->UniqueName())) return;
    node->SetOwner(Owner());
    // The pointer is moved away by Add, so the children are figured through the node that Add
    // returns.
    Add(std::move(node))->FigureChildren();
}

TListViewAppearanceSprig::TListViewAppearanceSprig(TPersistent* item) : TPersistentSprig(item) {}

TCustomListView* TListViewAppearanceSprig::listView() const
{
    auto* p = dynamic_cast<TPublishedAppearance*>(Item());
    return p ? p->Owner() : nullptr;
}

QString TListViewAppearanceSprig::UniqueName() const
{
    TCustomListView* lv = listView();
    if (!lv) return {};
    // The name contains the class of the item appearance, so choosing an item appearance of
    // another class gives the node a new identity in the tree.
    return lv->Name() + u'.' + lv->Appearance(TItemAppearanceProperties::Item)->AppearanceClassName();
}

void TListViewAppearanceSprig::FigureChildren()
{
    TCustomListView* lv = listView();
    if (!lv) return;
    for (auto kind : {TItemAppearanceProperties::Item, TItemAppearanceProperties::ItemEdit,
                      TItemAppearanceProperties::Header, TItemAppearanceProperties::Footer}) {
        TItemAppearanceProperties* a = lv->Appearance(kind);
        if (!a) continue;
        // This must be put together exactly as in TListViewObjectsSprig::UniqueName, or the search
        // would miss existing nodes and add them twice.
        const QString unique = lv->Name() + u'.' + kindCaption(kind);
        if (FindSprigByUniqueName(this, unique)) continue;
        auto node = std::make_unique<TListViewObjectsSprig>(a);
        node->SetOwner(Owner());
        Add(std::move(node))->FigureChildren();
    }
}

TListViewObjectsSprig::TListViewObjectsSprig(TItemAppearanceProperties* appearance)
    : TListViewObjectsSprig(appearance, std::make_unique<TListViewObjectsProperties>(appearance))
{}

// The base class is constructed before the members, yet needs the wrapper as its item. The wrapper
// is therefore made by the delegating constructor and passed in, and it moves into properties_
// only after the base has taken the pointer.
TListViewObjectsSprig::TListViewObjectsSprig(TItemAppearanceProperties* appearance,
                                             std::unique_ptr<TListViewObjectsProperties> properties)
    : TPersistentSprig(properties.get()), appearance_(appearance), properties_(std::move(properties))
{
    ImageIndex = 3;
    // Kept so that UniqueName can still name the list view when the appearance no longer reports
    // an owner.
    ownerName_ = appearance && appearance->Owner() ? appearance->Owner()->Name() : QString();
    // The first callback rebuilds the child nodes when the appearance changes. The second runs
    // when the appearance is freed and drops the pointers to it.
    if (appearance_)
        subscription_ = appearance_->Subscribe([this] { FigureChildren(); },
                                               [this] {
                                                   subscription_ = 0;
                                                   appearance_ = nullptr;
                                                   // The wrapper has a subscription of its own, and
                                                   // either callback may come first; the checks in
                                                   // Forget allow both orders.
                                                   if (properties_) properties_->Forget();
                                               });
}

// The callbacks capture this node, so they must be removed before it is gone.
TListViewObjectsSprig::~TListViewObjectsSprig() { dropSubscription(); }

void TListViewObjectsSprig::dropSubscription()
{
    if (appearance_ && subscription_) appearance_->Unsubscribe(subscription_);
    subscription_ = 0;
}

QString TListViewObjectsSprig::Caption() const { return appearance_ ? kindCaption(appearance_->Kind()) : QString(); }

// A node that has lost its appearance counts as ghosted.
bool TListViewObjectsSprig::Ghosted() const { return !appearance_ || !appearance_->Active(); }

QString TListViewObjectsSprig::UniqueName() const
{
    if (!appearance_) return {};
    // For the header of a list view named "ListView1" this gives "ListView1.Header".
    return (appearance_->Owner() ? appearance_->Owner()->Name() : ownerName_) + u'.' + kindCaption(appearance_->Kind());
}

// Brings the child nodes in line with the appearance's objects in three steps: collect the wanted
// ones, remove outdated nodes, then add those not there yet. Nodes that still fit are left in
// place.
void TListViewObjectsSprig::FigureChildren()
{
    // The nodes wanted: the published objects by property, then the listed
    // ones not named yet (by data member, else name).
    QList<QPair<QString, TObjectAppearance*>> wanted;
    if (TItemAppearanceObjects* holder = appearance_ ? appearance_->Objects() : nullptr) {
        if (TPersistentClass cls = ClassOf(*holder))
            for (const TPropInfo* p : cls->PropList())
                if (p->Kind == pkClass && p->Object)
                    if (auto* o = dynamic_cast<TObjectAppearance*>(p->Object(*holder)))
                        wanted.append({QString::fromUtf8(p->Name), o});
        for (TObjectAppearance* o : holder->Objects()) {
            const QString name = o->DataMember.isEmpty() ? o->Name : o->DataMember;
            bool present = false;
            // An object found as a published property is not listed again, and a name already
            // taken is skipped, because names must tell the nodes apart.
            for (const auto& w : wanted) present = present || w.second == o || w.first == name;
            if (!present) wanted.append({name, o});
        }
    }
    // A node of the same unique name stays when it shows the same object;
    // the others go.
    auto uniqueOf = [this](const QString& name) { return UniqueName() + u'.' + name; };
    for (int i = 0; i < Count(); ++i) {
        auto* s = dynamic_cast<TPersistentSprig*>(Items(i));
        if (!s) continue;
        bool keep = false;
        // The name alone is not enough: if another object has taken over the same name, the node
        // would still point to the old one.
        for (const auto& w : wanted) keep = keep || (uniqueOf(w.first) == s->UniqueName() && s->Item() == w.second);
        if (!keep) s->Invalidate();
    }
    // Outdated nodes are only invalidated in the loop and removed together here, so the loop does
    // not run over a shrinking list.
    ClearUnneededSprigs();
    int index = 0;
    for (const auto& [name, object] : wanted) {
        bool present = false;
        for (int i = 0; i < Count() && !present; ++i)
            if (auto* s = dynamic_cast<TPersistentSprig*>(Items(i))) present = s->UniqueName() == uniqueOf(name);
        if (!present) {
            auto node = std::make_unique<TObjectAppearanceSprig>(object, this, name, index);
            node->SetOwner(Owner());
            Add(std::move(node));
        }
        // The index advances for kept nodes too, so a new node gets its place among all wanted
        // objects. If the first two of three are kept, the third gets 2.
        ++index;
    }
}

TObjectAppearanceSprig::TObjectAppearanceSprig(TObjectAppearance* object, TListViewObjectsSprig* appearanceNode,
                                               QString nodeName, int index)
    : TPersistentSprig(object), appearanceNode_(appearanceNode), nodeName_(std::move(nodeName)), index_(index)
{
    ImageIndex = 7;
}

void TObjectAppearanceSprig::SetDesigner(const IPtr<IDesigner>& designer) { nodeDesigner() = designer; }

QString TObjectAppearanceSprig::UniqueName() const
{
    // Built on the parent's unique name, so objects of the same name under the item and the header
    // stay distinct.
    return (appearanceNode_ ? appearanceNode_->UniqueName() : QString()) + u'.' + nodeName_;
}

bool TObjectAppearanceSprig::Ghosted() const
{
    auto* o = dynamic_cast<TObjectAppearance*>(Item());
    // An object is ghosted along with its appearance, even if it is visible itself.
    return (appearanceNode_ && appearanceNode_->Ghosted()) || !o || !o->Visible;
}

// A negative index means that no position was given, and the inherited order applies.
int TObjectAppearanceSprig::ItemIndex() const { return index_ >= 0 ? index_ : TPersistentSprig::ItemIndex(); }

// Only objects of a dynamic appearance can be deleted. The collection item is found by comparing
// its appearance object with this node's, and false is returned when nothing matches.
bool TObjectAppearanceSprig::DeleteSprig()
{
    TItemAppearanceProperties* appearance = appearanceNode_ ? appearanceNode_->AppearanceProperties() : nullptr;
    TDynamicAppearance* dynamic = dynamicOf(appearance);
    if (!dynamic) return false;
    TAppearanceObjectItemCollection& collection = dynamic->ObjectsCollection;
    int found = -1;
    for (int i = 0; i < collection.Count() && found < 0; ++i)
        if (collection.Item(i)->Appearance() == Item()) found = i;
    if (found < 0) return false;
    // The designer and the parent are copied to locals because this node may not survive the
    // delete: a change of the appearance runs the parent's FigureChildren, which removes outdated
    // nodes. After EndUpdate only these locals are used.
    const IPtr<IDesigner> designer = nodeDesigner();
    TListViewObjectsSprig* parent = appearanceNode_;
    collection.BeginUpdate();
    try {
        if (designer) designer->ClearSelection();
        collection.Delete(found);
        // Invalidated inside the update bracket, so the node is already marked when the parent
        // next clears its children.
        Invalidate();
    } catch (...) {
        collection.EndUpdate();
        throw;
    }
    collection.EndUpdate();
    if (designer) {
        if (parent && parent->ObjectsProperties()) designer->SelectComponent(parent->ObjectsProperties());
        designer->Modified();
    }
    return true;
}

// ---- unit ---------------------------------------------------------------------------------------------------------

namespace ZuvEditorListView {

namespace {
// Built once on first use. Its address identifies the class in registering, grouping and
// unregistering, so every caller has to go through this function.
TPersistentClassInfo& objectsPropertiesClass()
{
    static TPersistentClassInfo info = [] {
        TPersistentClassInfo c;
        c.ClassName = "TListViewObjectsProperties";
        TPropInfo appearance;
        appearance.Name = "Appearance";
        appearance.Kind = pkString;
        appearance.Get = [](TPersistent& o) {
            return QVariant(dynamic_cast<TListViewObjectsProperties&>(o).Appearance());
        };
        appearance.Set = [](TPersistent& o, const QVariant& v) {
            dynamic_cast<TListViewObjectsProperties&>(o).SetAppearance(v.toString());
        };
        TPropInfo height;
        height.Name = "Height";
        height.Kind = pkInteger;
        height.Get = [](TPersistent& o) {
            return QVariant::fromValue(qint64(dynamic_cast<TListViewObjectsProperties&>(o).Height()));
        };
        height.Set = [](TPersistent& o, const QVariant& v) {
            // The value is limited while still 64 bits wide, so a huge number cannot wrap when
            // narrowed to int: 20000 becomes 10000 and -5 becomes 0.
            dynamic_cast<TListViewObjectsProperties&>(o).SetHeight(int(std::clamp<qint64>(v.toLongLong(), 0, 10000)));
        };
        height.Stored = [](TPersistent& o) {
            TItemAppearanceProperties* a = dynamic_cast<TListViewObjectsProperties&>(o).AppearanceProperties();
            // Without an appearance there is no height to store.
            return a && a->HeightStored();
        };
        c.Properties = {appearance, height};
        return c;
    }();
    return info;
}
kx::RegistrationList gRegistrations;
kx::RegistrationHandle gObjectsPropertiesClass, gZuvClasses;
} // namespace

void initialization()
{
    // The Zuv classes come first, because the wrapper class is then grouped with the Zuv object
    // class. If that class is not available, only the grouping is skipped.
    RegisterZuvClasses();
    gZuvClasses = kx::RegistrationHandle([] { UnregisterZuvClasses(); });
    if (TPersistentClass group = ZuvObjectClass()) GroupDescendentsWith(&objectsPropertiesClass(), group);
    RegisterClass<TListViewObjectsProperties>(&objectsPropertiesClass());
    gObjectsPropertiesClass = kx::RegistrationHandle([] { UnRegisterClass(&objectsPropertiesClass()); });
}

// Takes things down in roughly the reverse order: the editors go before the classes they refer to,
// and the Zuv classes go last.
void finalization()
{
    gRegistrations.reset();
    gObjectsPropertiesClass.reset();
    TObjectAppearanceSprig::SetDesigner(nullptr);
    gZuvClasses.reset();
}

void Register()
{
    auto cls = [](const char* name) { return FindZuvClass(QString::fromLatin1(name)); };
    TPersistentClass listViewObjects = &objectsPropertiesClass();
    // With no class and no property name given, the editor applies to every property of this type.
    gRegistrations << kx::addPropertyEditor(QStringLiteral("TAppearanceObjectItemCollection"), nullptr, QString(),
                                            &TAppearanceObjectsPropertyEditor::Class);
    gRegistrations << kx::addPropertyEditor(QStringLiteral("string"), listViewObjects, QStringLiteral("Appearance"),
                                            &TListViewAppearanceNamePropertyEditor::Class);
    gRegistrations << kx::addPropertyEditor(QStringLiteral("string"), cls("TAppearanceObjectItem"),
                                            QStringLiteral("AppearanceClassName"),
                                            &TAppearanceObjectClassPropertyEditor::Class);
    // The same editor class as for the wrapper's Appearance row; here GetFilter falls back to item
    // appearances.
    gRegistrations << kx::addPropertyEditor(QStringLiteral("string"), cls("TPublishedAppearance"),
                                            QStringLiteral("ItemAppearance"),
                                            &TListViewAppearanceNamePropertyEditor::Class);
    gRegistrations << kx::addPropertyEditor(QStringLiteral("string"), cls("TPublishedAppearance"),
                                            QStringLiteral("HeaderAppearance"),
                                            &TListViewHeaderAppearanceNamePropertyEditor::Class);
    gRegistrations << kx::addPropertyEditor(QStringLiteral("string"), cls("TPublishedAppearance"),
                                            QStringLiteral("FooterAppearance"),
                                            &TListViewFooterAppearanceNamePropertyEditor::Class);
    gRegistrations << kx::addPropertyEditor(QStringLiteral("string"), cls("TPublishedAppearance"),
                                            QStringLiteral("ItemEditAppearance"),
                                            &TListViewItemEditAppearanceNamePropertyEditor::Class);
    // The four object properties share one editor, which keeps the usual class rows but marks them
    // as volatile.
    for (const char* property : {"ItemObjects", "HeaderObjects", "FooterObjects", "ItemEditObjects"})
        gRegistrations << kx::addPropertyEditor(QStringLiteral("TItemAppearanceObjects"), cls("TPublishedObjects"),
                                                QString::fromLatin1(property), &TListViewObjectsProperty::Class);
    gRegistrations << kx::addSelectionEditor(cls("TCustomListView"), &TListViewSelectionEditor::Class);
    gRegistrations << kx::addSelectionEditor(cls("TListView"), &TListViewItemAppearancePropertiesEditor::Class);
    gRegistrations << kx::addSprigType(cls("TListView"), &TListViewSprig::Class);
    // The editor is registered for the three kinds of object that ListViewOf can resolve. A
    // further class here needs a branch there, or the verbs would do nothing.
    gRegistrations << kx::addSelectionEditor(cls("TListView"), &TListViewEditModeSelectionEditor::Class);
    gRegistrations << kx::addSelectionEditor(cls("TPublishedAppearance"), &TListViewEditModeSelectionEditor::Class);
    gRegistrations << kx::addSelectionEditor(listViewObjects, &TListViewEditModeSelectionEditor::Class);
    gRegistrations << kx::addSelectionEditor(listViewObjects, &TListViewObjectsPropertyDynamicEditor::Class);
}

} // namespace ZuvEditorListView
