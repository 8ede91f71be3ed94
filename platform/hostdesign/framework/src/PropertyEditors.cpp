// Property editors over published properties, the default component
// editor, selection lists and the plain root designer.
#include "hostdesign/PropertyEditors.h"
#include "hostdesign/PropertyFrameworks.h"

#include "hostcore/Settings.h"
#include "rtl/KnownCast.h"

#include <algorithm>

namespace {

// Turns the published properties of selected objects into editor rows and writes edited text back.
// GetComponentProperties keeps the properties that the objects have in common, picks an editor
// class for each, fills the editor with one entry per object and hands it to the caller.
// TPropertyEditor reads through PropertyValueText, writes through SetPropertyText and then tells
// the designer. TRootDesigner holds the selection and creates components under its root, and the
// default component editor searches the same rows for an event to edit. An editor needs its
// entries before it is initialized or asked for its attributes.
template <class T>
TPropertyEditorClassInfo editorClass(const char* name)
{
    return {QString::fromLatin1(name),
            [](const IPtr<IDesigner>& designer, int count) -> TBasePropertyEditor* { return new T(designer, count); }};
}

// A property without a getter yields an invalid variant, which PropertyValueText then converts as
// zero, false or empty text, depending on the kind.
QVariant valueOf(TPersistent& instance, const TPropInfo& info) { return info.Get ? info.Get(instance) : QVariant(); }

// An editor registered for a class type serves the classes derived from it:
// the sub-object's own class, then its ancestors, the nearest first.
TPropertyEditorClass ancestorEditor(TPersistent& instance, const TPropInfo& info, TPersistentClass componentClass)
{
    // The object actually held decides, not the declared type, so a null sub-object finds no
    // editor here and the caller falls back to the kind's editor.
    TPersistent* sub = info.Object ? info.Object(instance) : nullptr;
    for (TPersistentClass c = sub ? ClassOf(*sub) : nullptr; c; c = c->Parent)
        if (TPropertyEditorClass e =
                GetEditorClass(QString::fromUtf8(c->ClassName), componentClass, QString::fromUtf8(info.Name)))
            return e;
    return nullptr;
}

} // namespace

// The declared type name wins; the kind supplies a general name only when none was declared.
// Editor lookup uses this text as its key, so changing a fallback name changes which registered
// editors are found.
QString PropertyTypeName(const TPropInfo& info)
{
    if (!info.TypeName.isEmpty()) return QString::fromUtf8(info.TypeName);
    switch (info.Kind) {
    case pkInteger: return QStringLiteral("Integer");
    case pkFloat: return QStringLiteral("Double");
    case pkString: return QStringLiteral("string");
    case pkBoolean: return QStringLiteral("Boolean");
    case pkEnumeration: return QStringLiteral("Enumeration");
    case pkSet: return QStringLiteral("Set");
    case pkClass: return QStringLiteral("TPersistent");
    case pkComponent: return QStringLiteral("TComponent");
    }
    return {};
}

// Gives the text shown for a value, which is also the text AllEqual compares. Two values with the
// same text therefore count as equal.
QString PropertyValueText(TPersistent& instance, const TPropInfo& info)
{
    const QVariant v = valueOf(instance, info);
    switch (info.Kind) {
    case pkInteger: {
        QByteArray ident;
        // A named constant is shown by its identifier; a number without one is shown in decimal.
        if (info.IntToIdent && info.IntToIdent(v.toLongLong(), ident)) return QString::fromUtf8(ident);
        return QString::number(v.toLongLong());
    }
    // Fifteen significant digits keep binary rounding noise out of the text: 0.1 is shown as 0.1,
    // one third as 0.333333333333333.
    case pkFloat: return QString::number(v.toDouble(), 'g', 15);
    case pkString: return v.toString();
    case pkBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case pkEnumeration: {
        const int i = v.toInt();
        // An ordinal outside the name list is shown as its number: with three names, 2 gives the
        // third name and 7 gives "7".
        return i >= 0 && i < info.Names.size() ? info.Names[i] : QString::number(i);
    }
    case pkSet: {
        QStringList members;
        const qint64 bits = v.toLongLong();
        // Bit i stands for name i: the value 5 is binary 101, so names A, B, C give "[A,C]".
        // Stopping below 63 keeps the shift clear of the sign bit.
        for (int i = 0; i < info.Names.size() && i < 63; ++i)
            if (bits & (qint64(1) << i)) members << info.Names[i];
        return QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case pkClass: {
        TPersistent* sub = info.Object ? info.Object(instance) : nullptr;
        // A sub-object shows its type in parentheses, such as "(TFont)"; a missing one shows
        // nothing.
        return sub ? QLatin1Char('(') + PropertyTypeName(info) + QLatin1Char(')') : QString();
    }
    case pkComponent: {
        // The variant carries a QObject pointer, so it is cast back to reach the component's name.
        // A null reference, or an object that is no component, gives empty text.
        const auto* ref = dynamic_cast<const TComponent*>(v.value<QObject*>());
        return ref ? ref->Name() : QString();
    }
    }
    return {};
}

// ---- TDesignerSelections ------------------------------------------------------------------------------------

TDesignerSelections::TDesignerSelections(const IPtr<IDesignerSelections>& other)
{
    if (!other) return;
    // Going through Add drops nulls and repeats, so the copy can be shorter than the source.
    for (int i = 0; i < other->GetCount(); ++i) Add(other->Get(i));
}

namespace {
// Up to this many objects a list is scanned; beyond, it is indexed.
constexpr size_t kScannedSelection = 16;
} // namespace

// Returns the item's position, whether it was just added or already there, and -1 for null. An
// empty indexes_ means the list is still scanned; once filled, it must cover all later additions.
int TDesignerSelections::Add(TPersistent* item)
{
    if (!item) return -1;
    if (indexes_.empty()) {
        // Sixteen items are still collected by scanning. The next call with a non-null item finds
        // the size at 16 and builds the index, even if that item is already in the list.
        if (items_.size() < kScannedSelection) {
            const auto found = std::find(items_.begin(), items_.end(), item);
            if (found != items_.end()) return int(found - items_.begin());
            items_.push_back(item);
            return int(items_.size()) - 1;
        }
        // Indexed from here on, so that a long list stays linear to fill.
        indexes_.reserve(items_.size() * 2);
        for (size_t i = 0; i < items_.size(); ++i) indexes_.emplace(items_[i], int(i));
    }
    auto [it, added] = indexes_.try_emplace(item, int(items_.size()));
    if (added) items_.push_back(item);
    return it->second;
}

// Skips the duplicate check, so the caller must pass items that differ from one another and from
// those already held. Nulls are dropped.
void TDesignerSelections::AppendDistinct(const std::vector<TPersistent*>& items)
{
    items_.reserve(items_.size() + items.size());
    for (TPersistent* item : items) {
        if (!item) continue;
        // The index is kept in step only if it exists. Otherwise it stays empty, and the next Add
        // scans or builds it according to the list's new length.
        if (!indexes_.empty()) indexes_.emplace(item, int(items_.size()));
        items_.push_back(item);
    }
}

// Order matters: the same objects in another sequence do not compare equal.
bool TDesignerSelections::Equals(const IPtr<IDesignerSelections>& list)
{
    if (!list || list->GetCount() != GetCount()) return false;
    for (int i = 0; i < GetCount(); ++i)
        if (list->Get(i) != items_[i]) return false;
    return true;
}

TPersistent* TDesignerSelections::Get(int index) { return index >= 0 && index < GetCount() ? items_[index] : nullptr; }

// ---- TRootDesigner -----------------------------------------------------------------------------------------

TRootDesigner::TRootDesigner(TComponent* root) : root_(root) {}

void TRootDesigner::Modified() { modified_ = true; }

QString TRootDesigner::UniqueName(const QString& baseName)
{
    QString base = baseName;
    // The leading T of a class name is dropped, so "TButton" becomes "Button1", or "Button2" if
    // the first name is taken. A single-letter name is left whole so that the base does not become
    // empty.
    if (base.size() > 1 && (base[0] == QLatin1Char('T') || base[0] == QLatin1Char('t'))) base.remove(0, 1);
    for (int i = 1;; ++i) {
        const QString name = base + QString::number(i);
        if (!GetComponent(name)) return name;
    }
}

TComponent* TRootDesigner::GetComponent(const QString& name)
{
    if (!root_ || name.isEmpty()) return nullptr;
    // The root is compared first, so UniqueName also steers clear of the root's own name.
    if (root_->Name().compare(name, Qt::CaseInsensitive) == 0) return root_;
    return root_->FindComponent(name);
}

TComponent* TRootDesigner::CreateComponent(TPersistentClass cls)
{
    if (!root_) throw Exception(QStringLiteral("The designer has no root"));
    if (!cls || !cls->Create)
        throw Exception(QStringLiteral("Cannot create a component of class %1")
                            .arg(cls ? QString::fromUtf8(cls->ClassName) : QString()));
    // The root is passed to the class's creator. The name is chosen afterwards against the root's
    // components, and the designer is marked modified only when both steps have succeeded.
    TComponent* c = cls->Create(root_);
    c->SetName(UniqueName(QString::fromUtf8(cls->ClassName)));
    Modified();
    return c;
}

void TRootDesigner::select(TPersistent* instance)
{
    TComponent* component = kx::KnownCast<TComponent>(instance);
    // The flag remembers that the object was a component. Should the component pointer later
    // become null, GetSelections can tell a vanished component from an object that never was one,
    // and does not hand out the stale raw pointer.
    selection_.push_back({instance, component, component != nullptr});
}

void TRootDesigner::GetSelections(const IPtr<IDesignerSelections>& list)
{
    if (!list) return;
    // The selection holds each object once: into an empty list of ours it
    // is copied as it is.
    if (auto* plain = dynamic_cast<TDesignerSelections*>(list.get()); plain && plain->GetCount() == 0) {
        // Vanished components are left out before copying, by the same test as in the slower loop
        // below.
        std::vector<TPersistent*> live;
        live.reserve(selection_.size());
        for (const Selected& s : selection_)
            if (!s.isComponent || s.component) live.push_back(s.raw);
        plain->AppendDistinct(live);
        return;
    }
    for (const Selected& s : selection_)
        if (!s.isComponent || s.component) list->Add(s.raw);
}

void TRootDesigner::SetSelections(const IPtr<IDesignerSelections>& list)
{
    // A null list clears the selection, and null items are passed over. The change is announced
    // once, after the whole list has been taken in.
    selection_.clear();
    if (list) selection_.reserve(size_t(list->GetCount()));
    if (list)
        for (int i = 0; i < list->GetCount(); ++i)
            if (TPersistent* p = list->Get(i)) select(p);
    selectionChanged();
}

void TRootDesigner::SelectComponent(TPersistent* instance)
{
    selection_.clear();
    if (instance) select(instance);
    selectionChanged();
}

void TRootDesigner::ClearSelection() { SelectComponent(nullptr); }

QString TRootDesigner::GetBaseRegKey() { return rkBaseRegKey; }

void TRootDesigner::selectionChanged()
{
    if (!OnSelectionChanged) return;
    // The handler gets a fresh list rather than selection_ itself, so it may change the selection
    // without disturbing the list it was given.
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    GetSelections(list);
    OnSelectionChanged(list);
}

// ---- property editors -------------------------------------------------------------------------------------

TBasePropertyEditor::TBasePropertyEditor(const IPtr<IDesigner>& designer, int propCount)
    : designer_(designer), propCount_(propCount)
{}

void TBasePropertyEditor::SetPropEntry(int, TPersistent*, const TPropInfo*) {}

const TPropertyEditorClassInfo TPropertyEditor::Class = editorClass<TPropertyEditor>("TPropertyEditor");
const TPropertyEditorClassInfo TIntegerProperty::Class = editorClass<TIntegerProperty>("TIntegerProperty");
const TPropertyEditorClassInfo TFloatProperty::Class = editorClass<TFloatProperty>("TFloatProperty");
const TPropertyEditorClassInfo TStringProperty::Class = editorClass<TStringProperty>("TStringProperty");
const TPropertyEditorClassInfo TEnumProperty::Class = editorClass<TEnumProperty>("TEnumProperty");
const TPropertyEditorClassInfo TBoolProperty::Class = editorClass<TBoolProperty>("TBoolProperty");
const TPropertyEditorClassInfo TSetProperty::Class = editorClass<TSetProperty>("TSetProperty");
const TPropertyEditorClassInfo TClassProperty::Class = editorClass<TClassProperty>("TClassProperty");

// The fallback used when no registered editor fits. Taking the address of a static description
// means the result stays valid and nobody has to free it.
TPropertyEditorClass TPropertyEditor::ClassOfKind(TPropKind kind)
{
    switch (kind) {
    case pkInteger: return &TIntegerProperty::Class;
    case pkFloat: return &TFloatProperty::Class;
    case pkString: return &TStringProperty::Class;
    case pkBoolean: return &TBoolProperty::Class;
    case pkEnumeration: return &TEnumProperty::Class;
    case pkSet: return &TSetProperty::Class;
    case pkClass: return &TClassProperty::Class;
    case pkComponent: return &TComponentProperty::Class;
    }
    return &TPropertyEditor::Class;
}

// A negative count becomes zero; as a vector size it would turn into a huge unsigned number.
TPropertyEditor::TPropertyEditor(const IPtr<IDesigner>& designer, int propCount)
    : TBasePropertyEditor(designer, propCount), entries_(std::max(propCount, 0))
{}

void TPropertyEditor::SetPropEntry(int index, TPersistent* instance, const TPropInfo* info)
{
    // An index beyond the count given at construction is ignored; the entries do not grow.
    if (index < 0 || index >= int(entries_.size())) return;
    TComponent* component = dynamic_cast<TComponent*>(instance);
    // As in the designer's selection, the flag keeps "was a component" apart from "the component
    // is still there".
    entries_[index] = {instance, info, component, component != nullptr};
}

TPersistent* TPropertyEditor::GetComponent(int index) const
{
    return index >= 0 && index < int(entries_.size()) ? entries_[index].instance() : nullptr;
}

// Compares the shown texts against the first entry. Later entries without an object or property
// information are skipped, and an editor without a usable first entry counts as equal.
bool TPropertyEditor::AllEqual()
{
    if (entries_.empty() || !entries_[0].instance() || !entries_[0].info) return true;
    const QString first = PropertyValueText(*entries_[0].instance(), *entries_[0].info);
    for (const Entry& e : entries_)
        if (e.instance() && e.info && PropertyValueText(*e.instance(), *e.info) != first) return false;
    return true;
}

// Steps to the next value in the list and wraps at the end: for False and True, with True at index
// 1, (1 + 1) % 2 is 0 and False is set. Mixed or unlisted values give index -1, so the first value
// is taken.
void TPropertyEditor::Edit()
{
    const TPropertyAttributes attrs = GetAttributes();
    if (!attrs.contains(paValueList) || attrs.contains(paDialog) || attrs.contains(paReadOnly)) return;
    QStringList values;
    GetValues([&](const QString& v) { values << v; });
    if (values.isEmpty()) return;
    const int at = values.indexOf(GetValue());
    SetValue(values[(at + 1) % values.size()]);
}

void TPropertyEditor::Edit(const IPtr<IPropertyHost>&, bool) { Edit(); }

bool TPropertyEditor::HasInstance(TPersistent* instance)
{
    return instance
           && std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.instance() == instance; });
}

// The first entry's property information decides for the whole selection. A class-valued property
// is read-only as text and opens into its sub-properties instead; a property without a setter is
// read-only as well.
TPropertyAttributes TPropertyEditor::GetAttributes()
{
    TPropertyAttributes attrs{paMultiSelect, paRevertable};
    const TPropInfo* info = GetPropInfo();
    if (!info) return attrs;
    switch (info->Kind) {
    case pkBoolean:
    case pkEnumeration: attrs << paValueList << paSortList; break;
    case pkClass:
        attrs << paSubProperties << paReadOnly;
        attrs.remove(paRevertable);
        break;
    default: break;
    }
    if (!info->Set) attrs << paReadOnly;
    return attrs;
}

// Always fills in the text; the result tells whether that text may be edited.
bool TPropertyEditor::GetEditValue(QString& value)
{
    value = GetValue();
    return !GetAttributes().contains(paReadOnly);
}

QString TPropertyEditor::GetName()
{
    const TPropInfo* info = GetPropInfo();
    return info ? QString::fromUtf8(info->Name) : QString();
}

void TPropertyEditor::GetProperties(const TGetPropProc& proc)
{
    const TPropInfo* info = GetPropInfo();
    if (!info || info->Kind != pkClass || !info->Object) return;
    IPtr<IDesignerSelections> subs(new TDesignerSelections);
    for (const Entry& e : entries_) {
        TPersistent* sub = e.instance() ? info->Object(*e.instance()) : nullptr;
        // One object without its sub-object suppresses all sub-rows, since a row has to stand for
        // the whole selection.
        if (!sub) return;
        subs->Add(sub);
    }
    // The rows are collected before any is passed on, because a filter works on the complete list
    // and may change it.
    TPropertyList rows;
    GetComponentProperties(subs, Designer(), [&](const IPtr<IProperty>& p) { rows.push_back(p); });
    // The property filters of the designer's selection see the sub-objects'
    // rows too, with the sub-objects as their selection.
    if (Designer()) {
        IPtr<IDesignerSelections> selected(new TDesignerSelections);
        Designer()->GetSelections(selected);
        for (const IPtr<ISelectionEditor>& editor : GetSelectionEditors(selected, Designer()))
            if (auto filter = Supports<ISelectionPropertyFilter>(editor)) filter->FilterProperties(subs, rows);
    }
    for (const IPtr<IProperty>& p : rows) {
        if (!p) continue;
        // The path tells nested rows apart: Name under Font becomes "Font.Name". It is set after
        // filtering, so just the rows that remain receive it.
        if (auto p160 = Supports<IProperty160>(p)) p160->SetPropertyPath(GetName() + QLatin1Char('.') + p->GetName());
        proc(p);
    }
}

const TPropInfo* TPropertyEditor::GetPropInfo() { return entries_.empty() ? nullptr : entries_[0].info; }

QString TPropertyEditor::GetPropType()
{
    const TPropInfo* info = GetPropInfo();
    return info ? PropertyTypeName(*info) : QString();
}

QString TPropertyEditor::GetValue()
{
    // Objects whose values differ give empty text, not the first object's value.
    if (entries_.empty() || !entries_[0].instance() || !entries_[0].info || !AllEqual()) return {};
    return PropertyValueText(*entries_[0].instance(), *entries_[0].info);
}

void TPropertyEditor::GetValues(const TGetStrProc& proc)
{
    const TPropInfo* info = GetPropInfo();
    if (!info) return;
    if (info->Kind == pkBoolean) {
        proc(QStringLiteral("False"));
        proc(QStringLiteral("True"));
    } else if (info->Kind == pkEnumeration) {
        for (const QString& n : info->Names) proc(n);
    }
}

void TPropertyEditor::SetValue(const QString& value)
{
    // The checks come before any write. Each object is then written through its own property
    // information, and a refusal by a later object is passed over, since the first has already
    // taken the text.
    if (GetAttributes().contains(paReadOnly)) throw EPropertyError(QStringLiteral("Property is read-only"));
    if (!entries_.empty() && !entries_[0].instance())
        throw EPropertyError(QStringLiteral("The object of property %1 no longer exists").arg(GetName()));
    // The first instance tells whether the text fits; SetPropertyText
    // changes nothing when it does not.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (!e.instance() || !e.info) continue;
        if (!SetPropertyText(*e.instance(), QString::fromUtf8(e.info->Name), value)) {
            if (i == 0) throw EPropertyError(QStringLiteral("Invalid property value"));
        }
    }
    // Reported once, after the loop; an exception above skips it.
    if (Designer()) Designer()->Modified();
}

// Just the first object is compared with the declared default. A property without a default is
// never reported as having its default value.
bool TPropertyEditor::GetIsDefault()
{
    const TPropInfo* info = GetPropInfo();
    if (!info || !info->Default.isValid() || entries_.empty() || !entries_[0].instance()) return false;
    return valueOf(*entries_[0].instance(), *info) == info->Default;
}

TTypeKind TPropertyEditor::GetKind()
{
    const TPropInfo* info = GetPropInfo();
    if (!info) return tkUnknown;
    switch (info->Kind) {
    case pkInteger: return tkInteger;
    case pkFloat: return tkFloat;
    case pkString: return tkString;
    // Booleans are reported as enumerations and component references as classes, because the type
    // kinds used here do not separate them.
    case pkBoolean:
    case pkEnumeration: return tkEnumeration;
    case pkSet: return tkSet;
    case pkClass:
    case pkComponent: return tkClass;
    }
    return tkUnknown;
}

// A designer without a root, or no designer at all, counts as a Loom designer; so does a root that
// has no class group.
bool IsLoomDesigner(const IPtr<IDesigner>& designer)
{
    TComponent* root = designer ? designer->GetRoot() : nullptr;
    return !root || !ClassGroupOf(*root);
}

bool PropertyServesDesigner(TPropertyAttributes attributes, const IPtr<IDesigner>& designer)
{
    return !attributes.contains(paLoomOnly) || IsLoomDesigner(designer);
}

// Builds one row per shared property, in the order of the first object's property list. That
// object's class also chooses the editor. A null object anywhere in the selection means no rows at
// all.
void GetComponentProperties(const IPtr<IDesignerSelections>& components, const IPtr<IDesigner>& designer,
                            const TGetPropProc& proc)
{
    if (!components || components->GetCount() == 0 || !proc) return;
    const int n = components->GetCount();
    std::vector<TPersistentClass> classes;
    for (int i = 0; i < n; ++i) {
        TPersistent* c = components->Get(i);
        TPersistentClass cls = c ? ClassOf(*c) : nullptr;
        if (!cls) return;
        classes.push_back(cls);
    }
    for (const TPropInfo* info : classes[0]->PropList()) {
        std::vector<const TPropInfo*> infos;
        for (int i = 0; i < n; ++i) {
            const TPropInfo* pi = classes[i]->FindProperty(info->Name);
            // The name must exist with the same kind in each class. Leaving the loop early makes
            // infos shorter than n, and the count test below then drops the property.
            if (!pi || pi->Kind != info->Kind) break;
            infos.push_back(pi);
        }
        if (int(infos.size()) != n) continue;
        // Three steps: an editor registered for the type, then for class properties one registered
        // for an ancestor of the held object, and at last the kind's built-in editor.
        TPropertyEditorClass editor =
            GetEditorClass(PropertyTypeName(*info), classes[0], QString::fromUtf8(info->Name));
        if (!editor && info->Kind == pkClass) editor = ancestorEditor(*components->Get(0), *info, classes[0]);
        if (!editor || !editor->Create) editor = TPropertyEditor::ClassOfKind(info->Kind);
        TBasePropertyEditor* made = editor->Create(designer, n);
        if (!made) continue;
        // The interface reference holds the editor from here on, so the rows skipped further down
        // need no delete. Only an editor without the interface has to be deleted by hand.
        IPtr<IProperty> prop = Supports<IProperty>(made);
        if (!prop) {
            delete made;
            continue;
        }
        // The entries come first because Initialize and GetAttributes may look at them;
        // TPropertyEditor derives its attributes from entry 0.
        for (int i = 0; i < n; ++i) made->SetPropEntry(i, components->Get(i), infos[i]);
        made->Initialize();
        const TPropertyAttributes attributes = prop->GetAttributes();
        // With several objects selected, a row needs an editor that declares it can serve them
        // together.
        if (n > 1 && !attributes.contains(paMultiSelect)) continue;
        // A Loom-only editor's row is left out in another framework's designer.
        if (!PropertyServesDesigner(attributes, designer)) continue;
        if (auto p160 = Supports<IProperty160>(prop)) p160->SetPropertyPath(QString::fromUtf8(info->Name));
        proc(prop);
    }
}

// ---- component editors ---------------------------------------------------------------------------------

TBaseComponentEditor::TBaseComponentEditor(TComponent* component, const IPtr<IDesigner>& designer)
    : component_(component), designer_(designer)
{}

namespace {
template <class T>
TComponentEditorClassInfo componentEditorClass(const char* name)
{
    return {QString::fromLatin1(name),
            [](TComponent* c, const IPtr<IDesigner>& d) -> TBaseComponentEditor* { return new T(c, d); }};
}
} // namespace

const TComponentEditorClassInfo TComponentEditor::Class = componentEditorClass<TComponentEditor>("TComponentEditor");
const TComponentEditorClassInfo TDefaultEditor::Class = componentEditorClass<TDefaultEditor>("TDefaultEditor");

void TDefaultEditor::Edit()
{
    if (!component_) return;
    IPtr<IDesignerSelections> one(new TDesignerSelections);
    one->Add(component_.data());
    // The search state is kept in members so that EditProperty can be called row by row; it must
    // be reset, or an earlier search would win over this one.
    best_ = nullptr;
    bestRank_ = 0;
    bool stop = false;
    GetComponentProperties(one, designer_, [&](const IPtr<IProperty>& p) {
        // GetComponentProperties cannot be stopped midway, so once stop is set the remaining rows
        // are just ignored.
        if (!stop) EditProperty(p, stop);
    });
    // A local reference keeps the chosen property alive while its Edit runs, even if best_ changes
    // meanwhile.
    IPtr<IProperty> best = std::move(best_);
    if (best) best->Edit();
}

// Rates a row by its name and keeps the best. Names that do not begin with "On" get rank 0 and are
// never kept, as a row must beat the starting rank of 0.
void TDefaultEditor::EditProperty(const IPtr<IProperty>& prop, bool& stop)
{
    const QString name = prop->GetName();
    int rank = 0;
    if (name.compare(QLatin1String("OnCreate"), Qt::CaseInsensitive) == 0) rank = 4;
    else if (name.compare(QLatin1String("OnChange"), Qt::CaseInsensitive) == 0) rank = 3;
    else if (name.compare(QLatin1String("OnClick"), Qt::CaseInsensitive) == 0) rank = 2;
    else if (name.startsWith(QLatin1String("On"), Qt::CaseInsensitive)) rank = 1;
    // The strict comparison lets the first of equal rank win: OnEnter, OnClick, OnExit rate 1, 2,
    // 1, so OnClick stays.
    if (rank > bestRank_) {
        best_ = prop;
        bestRank_ = rank;
    }
    if (rank == 4) stop = true;
}

IPtr<IComponentEditor> GetComponentEditor(TComponent* component, const IPtr<IDesigner>& designer)
{
    if (!component) return {};
    TComponentEditorClass cls = GetComponentEditorClass(ClassOf(*component));
    // A component whose class has no usable registered editor gets the default one.
    if (!cls || !cls->Create) cls = &TDefaultEditor::Class;
    TBaseComponentEditor* made = cls->Create(component, designer);
    if (!made) return {};
    IPtr<IComponentEditor> editor = Supports<IComponentEditor>(made);
    // Without the interface there is no reference to hold the object, so it is deleted here and
    // the caller gets an empty pointer.
    if (!editor) delete made;
    return editor;
}

std::vector<IPtr<ISelectionEditor>> GetSelectionEditors(const IPtr<IDesignerSelections>& selection,
                                                        const IPtr<IDesigner>& designer)
{
    std::vector<IPtr<ISelectionEditor>> editors;
    if (!selection) return editors;
    std::vector<TPersistentClass> classes;
    for (int i = 0; i < selection->GetCount(); ++i) {
        TPersistent* p = selection->Get(i);
        TPersistentClass cls = p ? ClassOf(*p) : nullptr;
        // A null object leaves the list of classes incomplete, so no editors are offered for such
        // a selection.
        if (!cls) return editors;
        classes.push_back(cls);
    }
    for (TSelectionEditorClass cls : GetSelectionEditorClasses(classes)) {
        if (!cls->Create) continue;
        TBaseSelectionEditor* made = cls->Create(designer);
        if (!made) continue;
        if (IPtr<ISelectionEditor> e = Supports<ISelectionEditor>(made)) editors.push_back(e);
        else delete made;
    }
    return editors;
}

// A quick look at the first word only; the rest of the text is not examined, so true means no more
// than that reading it is worth a try.
bool PossibleStream(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
    for (QLatin1StringView word :
         {QLatin1StringView("object"), QLatin1StringView("inherited"), QLatin1StringView("inline")}) {
        const qsizetype end = i + word.size();
        // White space must follow the word, which rules out "objects" and a bare "object" at the
        // end. In "  object A" i is 2 and end is 8, where the blank stands.
        if (end < text.size() && QStringView(text).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0
            && (text[end] == u' ' || text[end] == u'\t' || text[end] == u'\r' || text[end] == u'\n'))
            return true;
    }
    return false;
}
