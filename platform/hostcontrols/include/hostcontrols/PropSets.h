// Property sets kept in the host's settings store: a set names a key and
// holds typed fields, one settings value each, with their defaults and
// ranges; a tag lets a module load and save only the sets meant for where it
// runs.
//
// What each kind of field writes (and accepts when read):
//   TBooleanPropField  integer 0 or 1   (integer data, or text that converts
//                                        to an integer; non-zero is true)
//   TStringPropField   string           (string or expandable-string data)
//   TIntegerPropField  integer          (integer data or text that converts;
//                                        outside [MinValue, MaxValue] when a
//                                        range is set: the default)
//   TEnumPropField     integer ordinal  (one of the field's ordinals, else
//                                        the default)
// A value that is missing, of another type or out of range leaves the field
// at its default.  A field without a default (an integer "with none") keeps
// its value when nothing usable is stored and is written only once it holds
// a value.
#pragma once

#include "rtl/Export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class TRegistry;
class TRegistryPropSet;

class HOSTCONTROLS_EXPORT TPropField {
public:
    TPropField(TRegistryPropSet* set, QString name, QString valueName);
    virtual ~TPropField();
    TPropField(const TPropField&) = delete;
    TPropField& operator=(const TPropField&) = delete;

    // The component name and the settings value name.
    const QString& Name() const { return name_; }
    const QString& ValueName() const { return valueName_; }
    TRegistryPropSet* PropSet() const { return set_; }

    // Called after a change made through a setter (not by loading).
    std::function<void(TPropField* field)> OnChange;

    // Back to the default (a field without one keeps its value).
    virtual void Reset() = 0;
    // Reads the value from the open key; a missing or unusable value gives
    // the default.
    virtual void Load(TRegistry& reg) = 0;
    virtual void Save(TRegistry& reg) const = 0;

protected:
    void changed();

private:
    TRegistryPropSet* set_;
    QString name_;
    QString valueName_;
};

class HOSTCONTROLS_EXPORT TBooleanPropField : public TPropField {
public:
    TBooleanPropField(TRegistryPropSet* set, QString name, QString valueName, bool defaultValue);
    bool Value() const { return value_; }
    bool Default() const { return default_; }
    void SetValue(bool value);
    void Reset() override { value_ = default_; }
    void Load(TRegistry& reg) override;
    void Save(TRegistry& reg) const override;

private:
    bool default_;
    bool value_;
};

class HOSTCONTROLS_EXPORT TStringPropField : public TPropField {
public:
    TStringPropField(TRegistryPropSet* set, QString name, QString valueName, QString defaultValue);
    const QString& Value() const { return value_; }
    const QString& Default() const { return default_; }
    void SetDefault(const QString& value) { default_ = value; }
    void SetValue(const QString& value);
    void Reset() override { value_ = default_; }
    void Load(TRegistry& reg) override;
    void Save(TRegistry& reg) const override;

private:
    QString default_;
    QString value_;
};

class HOSTCONTROLS_EXPORT TIntegerPropField : public TPropField {
public:
    // No default: the value is kept when nothing usable is stored.
    TIntegerPropField(TRegistryPropSet* set, QString name, QString valueName);
    // A default and, when minValue <= maxValue, a range.
    TIntegerPropField(TRegistryPropSet* set, QString name, QString valueName, int defaultValue, int minValue = 1,
                      int maxValue = 0);
    int Value() const { return value_; }
    std::optional<int> Default() const { return default_; }
    bool HasRange() const { return min_ <= max_; }
    int MinValue() const { return min_; }
    int MaxValue() const { return max_; }
    bool InRange(int value) const { return !HasRange() || (value >= min_ && value <= max_); }
    // A value outside the range is refused (false, nothing changes).
    bool SetValue(int value);
    // Whether the field holds a value (a default, a loaded or a set one).
    bool Assigned() const { return assigned_; }
    void Reset() override;
    void Load(TRegistry& reg) override;
    void Save(TRegistry& reg) const override;

private:
    std::optional<int> default_;
    int min_ = 1;
    int max_ = 0;
    int value_ = 0;
    bool assigned_ = false;
};

class HOSTCONTROLS_EXPORT TEnumPropField : public TPropField {
public:
    // The names and ordinals of the enumeration, and the default ordinal.
    TEnumPropField(TRegistryPropSet* set, QString name, QString valueName, QList<std::pair<QString, int>> values,
                   int defaultValue);
    int Value() const { return value_; }
    int Default() const { return default_; }
    const QList<std::pair<QString, int>>& Values() const { return values_; }
    bool IsValid(int ordinal) const;
    // An ordinal that is not one of the field's is refused.
    bool SetValue(int ordinal);
    void Reset() override { value_ = default_; }
    void Load(TRegistry& reg) override;
    void Save(TRegistry& reg) const override;

private:
    QList<std::pair<QString, int>> values_;
    int default_;
    int value_;
};

// A set of fields stored under one key of the current user's settings.
class HOSTCONTROLS_EXPORT TRegistryPropSet {
public:
    // `keyPath`: the key below the root ("Software\..."; a leading "\" is
    // allowed).
    TRegistryPropSet(QString name, int tag, QString keyPath = {});
    TRegistryPropSet(const TRegistryPropSet&) = delete;
    TRegistryPropSet& operator=(const TRegistryPropSet&) = delete;

    const QString& Name() const { return name_; }
    int Tag() const { return tag_; }
    const QString& KeyPath() const { return keyPath_; }
    void SetKeyPath(const QString& keyPath) { keyPath_ = keyPath; }
    // Whether the set takes part for a module with this tag mask.
    bool Matches(int tagMask) const { return (tag_ & tagMask) != 0; }

    const std::vector<TPropField*>& Fields() const { return fields_; }
    TPropField* FindField(const QString& name) const;

    // Every field from the key (defaults when the key is absent; nothing is
    // created).
    void Load();
    // Every field into the key, created when missing; raises when the
    // settings file cannot be written.
    void Save() const;

private:
    friend class TPropField;
    QString name_;
    int tag_;
    QString keyPath_;
    std::vector<TPropField*> fields_;
};

// Named lists of recent entries (newest first), one key per list below the
// manager's key: values "Item0", "Item1", ... as strings, in list order.
class HOSTCONTROLS_EXPORT THistoryManager {
public:
    explicit THistoryManager(QString name = {}, QString keyPath = {}, int maxItems = 20);
    const QString& Name() const { return name_; }
    const QString& KeyPath() const { return keyPath_; }
    void SetKeyPath(const QString& keyPath) { keyPath_ = keyPath; }
    int MaxItems() const { return maxItems_; }

    // Adds an empty list (nothing when it exists).
    void AddList(const QString& listName);
    QStringList ListNames() const;
    bool HasList(const QString& listName) const;
    // The entries of a list (empty when the list is unknown).
    QStringList Items(const QString& listName) const;
    // Puts `text` first (moving an equal entry up; texts compare exactly),
    // creating the list when missing, and drops what passes MaxItems.
    // An empty text is ignored.
    void Add(const QString& listName, const QString& text);
    void SetItems(const QString& listName, const QStringList& items);

    void LoadLists();
    void SaveLists() const;

private:
    QString name_;
    QString keyPath_;
    int maxItems_;
    QList<std::pair<QString, QStringList>> lists_;
};
