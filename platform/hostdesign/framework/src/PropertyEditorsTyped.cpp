// The typed property editors whose values are not the property's own text:
// component references and shortcuts.
#include "hostdesign/PropertyEditors.h"

#include "loom/Actions.h"

namespace {

// Supplies editors whose shown text must be translated to and from the stored value, and the menu
// items that design code fills. The component editor turns a name into a reference by asking the
// designer's root; the shortcut editor converts between key text and a number. Both check the text
// first, then write through the property's setter to each object still present and report one
// modification. Menu items form a tree in which a parent holds references to its children and a
// child points back without owning.
template <class T>
TPropertyEditorClassInfo typedEditorClass(const char* name)
{
    return {QString::fromLatin1(name),
            [](const IPtr<IDesigner>& designer, int count) -> TBasePropertyEditor* { return new T(designer, count); }};
}

[[noreturn]] void invalidValue() { throw EPropertyError(QStringLiteral("Invalid property value")); }

} // namespace

const TPropertyEditorClassInfo TComponentProperty::Class = typedEditorClass<TComponentProperty>("TComponentProperty");
const TPropertyEditorClassInfo TShortCutProperty::Class = typedEditorClass<TShortCutProperty>("TShortCutProperty");
const TPropertyEditorClassInfo TStringListProperty::Class =
    typedEditorClass<TStringListProperty>("TStringListProperty");
const TPropertyEditorClassInfo TFilterProperty::Class = typedEditorClass<TFilterProperty>("TFilterProperty");

// ---- TComponentProperty -----------------------------------------------------------------------------------

TPropertyAttributes TComponentProperty::GetAttributes()
{
    TPropertyAttributes attrs{paMultiSelect, paValueList, paSortList, paRevertable};
    const TPropInfo* info = GetPropInfo();
    if (info && !info->Set) attrs << paReadOnly;
    return attrs;
}

// Null never fits, which is how SetValue rejects a name that no component bears. A property
// without a declared type takes any component.
bool TComponentProperty::fits(TComponent* component)
{
    const TPropInfo* info = GetPropInfo();
    if (!component || !info) return false;
    if (info->TypeName.isEmpty()) return true;
    TPersistentClass wanted = GetClass(QString::fromUtf8(info->TypeName));
    TPersistentClass cls = ClassOf(*component);
    // A type the class registry does not know takes any component.
    return !wanted || (cls && cls->InheritsFrom(wanted));
}

void TComponentProperty::GetValues(const TGetStrProc& proc)
{
    TComponent* root = Designer() ? Designer()->GetRoot() : nullptr;
    if (!root || !proc) return;
    // The root is offered too, ahead of its components. Nameless components are left out, since a
    // reference is chosen by name and empty text means no reference.
    if (fits(root) && !root->Name().isEmpty()) proc(root->Name());
    for (TComponent* c : root->ComponentList()) {
        if (fits(c) && !c->Name().isEmpty()) proc(c->Name());
    }
}

void TComponentProperty::SetValue(const QString& value)
{
    const TPropInfo* info = GetPropInfo();
    if (!info || !info->Set || GetAttributes().contains(paReadOnly))
        throw EPropertyError(QStringLiteral("Property is read-only"));
    TComponent* target = nullptr;
    // Blank text leaves target null, which clears the reference. Any other text must name a
    // component of a fitting type; surrounding blanks are ignored.
    if (!value.trimmed().isEmpty()) {
        TComponent* root = Designer() ? Designer()->GetRoot() : nullptr;
        if (root && root->Name().compare(value.trimmed(), Qt::CaseInsensitive) == 0) target = root;
        else if (Designer()) target = Designer()->GetComponent(value.trimmed());
        if (!fits(target)) invalidValue();
    }
    // All checks are done before the first write, so a rejected value changes no object.
    if (PropCount() > 0 && !GetComponent(0))
        throw EPropertyError(QStringLiteral("The object of property %1 no longer exists").arg(GetName()));
    // The reference travels as a QObject pointer, the form PropertyValueText expects when it reads
    // the name back. Objects that are gone are skipped.
    for (int i = 0; i < PropCount(); ++i)
        if (TPersistent* instance = GetComponent(i)) info->Set(*instance, QVariant::fromValue<QObject*>(target));
    if (Designer()) Designer()->Modified();
}

// ---- TShortCutProperty ------------------------------------------------------------------------------------

TPropertyAttributes TShortCutProperty::GetAttributes()
{
    // No sorting is asked for, so the groups can stay in the order in which GetValues offers them.
    TPropertyAttributes attrs{paMultiSelect, paValueList, paRevertable};
    const TPropInfo* info = GetPropInfo();
    if (info && !info->Set) attrs << paReadOnly;
    return attrs;
}

QString TShortCutProperty::GetValue()
{
    const TPropInfo* info = GetPropInfo();
    TPersistent* instance = GetComponent(0);
    // The objects are compared by the base class's text for the stored number; the key text is
    // made only for the single value they share.
    if (!info || !info->Get || !instance || !AllEqual()) return {};
    return ShortCutToText(TShortCut(info->Get(*instance).toLongLong()));
}

void TShortCutProperty::GetValues(const TGetStrProc& proc)
{
    if (!proc) return;
    // The empty entry stands for no shortcut. With it the list has 83 entries: 26 letters with
    // Ctrl, 48 function-key combinations, 6 for Insert and Delete and 2 for Backspace.
    proc(QString());
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) proc(ShortCutToText(ShortCut(k, Qt::ControlModifier)));
    for (Qt::KeyboardModifiers m :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)})
        for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k) proc(ShortCutToText(ShortCut(k, m)));
    for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                    Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        proc(ShortCutToText(ShortCut(Qt::Key_Insert, m)));
        proc(ShortCutToText(ShortCut(Qt::Key_Delete, m)));
    }
    proc(ShortCutToText(ShortCut(Qt::Key_Backspace, Qt::AltModifier)));
    proc(ShortCutToText(ShortCut(Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier)));
}

void TShortCutProperty::SetValue(const QString& value)
{
    const TPropInfo* info = GetPropInfo();
    if (!info || !info->Set || GetAttributes().contains(paReadOnly))
        throw EPropertyError(QStringLiteral("Property is read-only"));
    TShortCut shortCut = 0;
    if (!value.trimmed().isEmpty()) {
        shortCut = TextToShortCut(value.trimmed());
        // Zero is the value for no shortcut, so getting it from text that is not blank means the
        // text was not understood. Blank text skips the conversion and stores zero on purpose.
        if (shortCut == 0) invalidValue();
    }
    for (int i = 0; i < PropCount(); ++i)
        if (TPersistent* instance = GetComponent(i)) info->Set(*instance, QVariant(qint64(shortCut)));
    if (Designer()) Designer()->Modified();
}

// ---- design menu items ----------------------------------------------------------------------------------

TDesignMenuItem::~TDesignMenuItem()
{
    // A child may outlive its parent if someone else holds a reference to it. Clearing the back
    // pointer keeps a later SetChecked from reaching into a destroyed parent.
    for (const IPtr<TDesignMenuItem>& item : items_) item->parent_ = nullptr;
}

void TDesignMenuItem::SetChecked(bool value)
{
    checked_ = value;
    // Only checking a radio item affects others; unchecking one leaves its group with nothing
    // checked.
    if (!value || !radio_ || !parent_) return;
    // Siblings are cleared through the field itself and must share both the radio flag and the
    // group number. Plain check items and other groups keep their state.
    for (const IPtr<TDesignMenuItem>& sibling : parent_->items_)
        if (sibling.get() != this && sibling->radio_ && sibling->group_ == group_) sibling->checked_ = false;
}

IPtr<IMenuItem> TDesignMenuItem::AddItem(const QString& caption, int tag, bool checked, bool radioItem, int groupIndex,
                                         TClickEvent onClick)
{
    IPtr<TDesignMenuItem> item(new TDesignMenuItem(caption));
    item->tag_ = tag;
    item->radio_ = radioItem;
    item->group_ = groupIndex;
    item->onClick_ = std::move(onClick);
    item->parent_ = this;
    items_.push_back(item);
    // Comes last because SetChecked reads the radio flag, the group and the parent. Adding a
    // second checked radio item to group 1 thereby unchecks the first.
    item->SetChecked(checked);
    return IPtr<IMenuItem>(item.get());
}

IPtr<IMenuItem> TDesignMenuItem::GetItem(int index)
{
    // An index out of range gives an empty pointer.
    if (index < 0 || index >= GetCount()) return {};
    return IPtr<IMenuItem>(items_[size_t(index)].get());
}

void TDesignMenuItem::Click()
{
    if (!enabled_ || !onClick_) return;
    // The handler may drop the menu: keep this entry alive while it runs.
    IPtr<IMenuItem> self(this);
    // The handler runs from a copy, so replacing onClick_ during the call does not destroy the
    // function being executed.
    TClickEvent handler = onClick_;
    handler(self);
}
