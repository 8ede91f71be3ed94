// Property sets over the settings store, their typed fields and the history
// lists.
#include "hostcontrols/PropSets.h"

#include "hostcore/Settings.h"

#include <algorithm>

namespace {

// An integer from integer data or from text that converts to one.
std::optional<int> readIntegerValue(TRegistry& reg, const QString& name)
{
    // The type is checked before reading, so a value of the wrong kind gives nullopt and the
    // caller falls back to its default. Text is trimmed first: " 12 " gives 12 and "abc" gives
    // nullopt.
    switch (reg.GetDataType(name)) {
    case rdInteger: return reg.ReadInteger(name);
    case rdString:
    case rdExpandString: {
        bool ok = false;
        const int v = reg.ReadString(name).trimmed().toInt(&ok);
        if (ok) return v;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Puts a single backslash in front unless there is one: both "A\B" and "\A\B" give "\A\B".
QString propKey(const QString& keyPath)
{
    return keyPath.startsWith(QLatin1Char('\\')) ? keyPath : QLatin1Char('\\') + keyPath;
}

} // namespace

// ---- fields ----------------------------------------------------------------------------

TPropField::TPropField(TRegistryPropSet* set, QString name, QString valueName)
    : set_(set), name_(std::move(name)), valueName_(std::move(valueName))
{
    // The set keeps a plain pointer and does not own the field. Load and Save go through the
    // fields in the order they were constructed.
    if (set_) set_->fields_.push_back(this);
}

TPropField::~TPropField()
{
    // Leaves no dangling pointer for Load or Save to follow. It also means that the set must still
    // exist when its field is destroyed.
    if (set_) std::erase(set_->fields_, this);
}

// Called after the new value is stored, so the handler reads the new one. Load does not come
// through here; a bound control needs its UpdateControl after loading.
void TPropField::changed()
{
    if (OnChange) OnChange(this);
}

TBooleanPropField::TBooleanPropField(TRegistryPropSet* set, QString name, QString valueName, bool defaultValue)
    : TPropField(set, std::move(name), std::move(valueName)), default_(defaultValue), value_(defaultValue)
{}

void TBooleanPropField::SetValue(bool value)
{
    if (value == value_) return;
    value_ = value;
    changed();
}

// Any number other than 0 counts as true, so 5 or the text "1" loads as true. A missing or
// unreadable value gives the default.
void TBooleanPropField::Load(TRegistry& reg)
{
    const auto v = readIntegerValue(reg, ValueName());
    value_ = v ? *v != 0 : default_;
}

void TBooleanPropField::Save(TRegistry& reg) const { reg.WriteInteger(ValueName(), value_ ? 1 : 0); }

TStringPropField::TStringPropField(TRegistryPropSet* set, QString name, QString valueName, QString defaultValue)
    : TPropField(set, std::move(name), std::move(valueName)), default_(defaultValue), value_(std::move(defaultValue))
{}

void TStringPropField::SetValue(const QString& value)
{
    if (value == value_) return;
    value_ = value;
    changed();
}

// Integer data is not turned into text; like a missing value, it gives the default.
void TStringPropField::Load(TRegistry& reg)
{
    const TRegDataType t = reg.GetDataType(ValueName());
    value_ = (t == rdString || t == rdExpandString) ? reg.ReadString(ValueName()) : default_;
}

void TStringPropField::Save(TRegistry& reg) const { reg.WriteString(ValueName(), value_); }

// Starts without a default, so Reset has nothing to go back to.
TIntegerPropField::TIntegerPropField(TRegistryPropSet* set, QString name, QString valueName)
    : TPropField(set, std::move(name), std::move(valueName))
{}

TIntegerPropField::TIntegerPropField(TRegistryPropSet* set, QString name, QString valueName, int defaultValue,
                                     int minValue, int maxValue)
    : TPropField(set, std::move(name), std::move(valueName)), default_(defaultValue), min_(minValue), max_(maxValue),
      value_(defaultValue), assigned_(true)
{}

// Returns false and keeps the old value if the number is out of range. True means accepted,
// whether or not it differed.
bool TIntegerPropField::SetValue(int value)
{
    if (!InRange(value)) return false;
    // On an unassigned field even a number equal to value_ counts as a change, because the field
    // goes from empty to filled.
    const bool differs = !assigned_ || value != value_;
    value_ = value;
    assigned_ = true;
    if (differs) changed();
    return true;
}

// Without a default nothing changes: value_ and assigned_ stay as they were, also after a Load
// that found no usable number.
void TIntegerPropField::Reset()
{
    if (default_) {
        value_ = *default_;
        assigned_ = true;
    }
}

void TIntegerPropField::Load(TRegistry& reg)
{
    const auto v = readIntegerValue(reg, ValueName());
    if (v && InRange(*v)) {
        value_ = *v;
        assigned_ = true;
    } else {
        Reset();
    }
}

void TIntegerPropField::Save(TRegistry& reg) const
{
    // An unassigned field writes nothing, so whatever the store holds under that name stays.
    if (assigned_) reg.WriteInteger(ValueName(), value_);
}

TEnumPropField::TEnumPropField(TRegistryPropSet* set, QString name, QString valueName,
                               QList<std::pair<QString, int>> values, int defaultValue)
    : TPropField(set, std::move(name), std::move(valueName)), values_(std::move(values)), default_(defaultValue),
      value_(defaultValue)
{}

bool TEnumPropField::IsValid(int ordinal) const
{
    return std::any_of(values_.begin(), values_.end(), [&](const auto& v) { return v.second == ordinal; });
}

// True also when the ordinal is already set, so that a control can tell a refusal from no change.
bool TEnumPropField::SetValue(int ordinal)
{
    if (!IsValid(ordinal)) return false;
    if (ordinal != value_) {
        value_ = ordinal;
        changed();
    }
    return true;
}

// A stored number that is not one of the listed ordinals is treated like a missing one: with
// ordinals 0, 1 and 2, a stored 7 gives the default.
void TEnumPropField::Load(TRegistry& reg)
{
    const auto v = readIntegerValue(reg, ValueName());
    value_ = (v && IsValid(*v)) ? *v : default_;
}

void TEnumPropField::Save(TRegistry& reg) const { reg.WriteInteger(ValueName(), value_); }

// ---- sets ------------------------------------------------------------------------------

TRegistryPropSet::TRegistryPropSet(QString name, int tag, QString keyPath)
    : name_(std::move(name)), tag_(tag), keyPath_(std::move(keyPath))
{}

// Compares the field's name, not the name of its stored value, and returns the first match
// regardless of case.
TPropField* TRegistryPropSet::FindField(const QString& name) const
{
    for (TPropField* f : fields_)
        if (f->Name().compare(name, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

void TRegistryPropSet::Load()
{
    TRegistry reg;
    // With no key to read, each field is reset, so values from an earlier Load or edit do not pass
    // for stored ones.
    if (!reg.OpenKeyReadOnly(propKey(keyPath_))) {
        for (TPropField* f : fields_) f->Reset();
        return;
    }
    for (TPropField* f : fields_) f->Load(reg);
}

void TRegistryPropSet::Save() const
{
    // Declared before reg, so it is destroyed after it and spans all the writes.
    kx::SettingsUpdate bracket;
    TRegistry reg;
    if (!reg.OpenKey(propKey(keyPath_), true)) return;
    for (const TPropField* f : fields_) f->Save(reg);
}

// ---- history lists ---------------------------------------------------------------------

THistoryManager::THistoryManager(QString name, QString keyPath, int maxItems)
    : name_(std::move(name)), keyPath_(std::move(keyPath)), maxItems_(std::max(1, maxItems))
{}

// Names that differ only in case are one list. The first spelling stays and becomes part of the
// key in LoadLists and SaveLists.
void THistoryManager::AddList(const QString& listName)
{
    // The name is kept as a text of the manager's own: a name written as a
    // literal lives in its package's library, which may be unloaded while
    // the environment's lists live on.
    if (!HasList(listName)) lists_.append({QString(listName.constData(), listName.size()), {}});
}

QStringList THistoryManager::ListNames() const
{
    QStringList names;
    for (const auto& l : lists_) names << l.first;
    return names;
}

bool THistoryManager::HasList(const QString& listName) const
{
    return std::any_of(lists_.begin(), lists_.end(),
                       [&](const auto& l) { return l.first.compare(listName, Qt::CaseInsensitive) == 0; });
}

// Returns a copy, so changing it leaves the stored list alone; an unknown name gives an empty
// list.
QStringList THistoryManager::Items(const QString& listName) const
{
    for (const auto& l : lists_)
        if (l.first.compare(listName, Qt::CaseInsensitive) == 0) return l.second;
    return {};
}

// Replaces the list's content, adding the list if needed. Empty texts, repeats and anything beyond
// maxItems_ are dropped: with a limit of 3, the texts a, b, a, c, d become a, b, c.
void THistoryManager::SetItems(const QString& listName, const QStringList& items)
{
    AddList(listName);
    for (auto& l : lists_)
        if (l.first.compare(listName, Qt::CaseInsensitive) == 0) {
            // The items passed in must not be this very list, or they would be gone before they
            // are copied; Add works on the copy from Items.
            l.second.clear();
            for (const QString& s : items)
                if (!s.isEmpty() && !l.second.contains(s) && l.second.size() < maxItems_) l.second << s;
        }
}

// Moves the text to the front, newest first. With a limit of 3, adding c to a, b, c gives c, a, b,
// and adding d instead gives d, a, b. Upper and lower case count as different texts.
void THistoryManager::Add(const QString& listName, const QString& text)
{
    if (text.isEmpty()) return;
    QStringList items = Items(listName);
    items.removeAll(text);
    items.prepend(text);
    SetItems(listName, items);
}

// Fills just the lists already added by AddList; it does not look for others in the store.
void THistoryManager::LoadLists()
{
    for (auto& l : lists_) {
        // Emptied before the key is opened, so a list without a key ends up empty.
        l.second.clear();
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(propKey(keyPath_ + QLatin1Char('\\') + l.first))) continue;
        QStringList items;
        for (int i = 0; i < maxItems_; ++i) {
            const QString name = QStringLiteral("Item%1").arg(i);
            const TRegDataType t = reg.GetDataType(name);
            // The numbering has no gaps, so the first missing item ends the list. An item of
            // another type is passed over and reading goes on.
            if (t == rdUnknown) break;
            if (t == rdString || t == rdExpandString) items << reg.ReadString(name);
        }
        // The list exists, so SetItems does not append to lists_, which would invalidate this
        // loop.
        SetItems(l.first, items);
    }
}

void THistoryManager::SaveLists() const
{
    kx::SettingsUpdate bracket;
    for (const auto& l : lists_) {
        const QString key = propKey(keyPath_ + QLatin1Char('\\') + l.first);
        TRegistry reg;
        // Writing Item0 to Item2 over a stored Item0 to Item4 would leave Item3 and Item4, and
        // LoadLists would read them back as part of the list.
        reg.DeleteKey(key); // drops entries of a longer earlier list
        if (!reg.OpenKey(key, true)) continue;
        for (int i = 0; i < l.second.size(); ++i) reg.WriteString(QStringLiteral("Item%1").arg(i), l.second[i]);
    }
}
