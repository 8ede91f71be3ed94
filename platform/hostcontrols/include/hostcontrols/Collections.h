// The host's string-keyed object table (unit Collections):
// TWideStringObjHashTable maps strings to objects.  Its leading flag makes
// keys case-sensitive (True) or compares them without regard to letter case
// (False).  With ownership kind 1 the table owns its objects and frees them
// when they are replaced, removed or the table goes; with 0 the caller does.
#pragma once

#include "rtl/Export.h"

#include <QHash>
#include <QList>
#include <QString>

namespace kx::detail {
// The form a key is stored under: the key itself, or its case-folded form.
HOSTCONTROLS_EXPORT QString hashTableKey(const QString& key, bool caseSensitive);
} // namespace kx::detail

template <class T>
class TWideStringObjHashTable {
public:
    enum Ownership { NotOwned = 0, Owned = 1 };

    // `capacity` reserves room for that many keys; `factor` is the growth
    // factor the host's table takes (Qt's table grows on its own).
    TWideStringObjHashTable(bool caseSensitive, int ownership = NotOwned, int capacity = 0, double factor = 2.0)
        : caseSensitive_(caseSensitive), owned_(ownership == Owned)
    {
        (void)factor;
        if (capacity > 0) items_.reserve(capacity);
    }
    ~TWideStringObjHashTable() { Clear(); }
    TWideStringObjHashTable(const TWideStringObjHashTable&) = delete;
    TWideStringObjHashTable& operator=(const TWideStringObjHashTable&) = delete;

    bool CaseSensitive() const { return caseSensitive_; }
    bool OwnsObjects() const { return owned_; }
    int Count() const { return static_cast<int>(items_.size()); }

    // The object of the key; null when the key is absent.
    T* Get(const QString& key) const
    {
        const auto it = items_.constFind(kx::detail::hashTableKey(key, caseSensitive_));
        return it == items_.constEnd() ? nullptr : it->value;
    }
    bool ContainsKey(const QString& key) const
    {
        return items_.contains(kx::detail::hashTableKey(key, caseSensitive_));
    }
    // Sets the object of the key; an owned object it replaces is freed.
    void Put(const QString& key, T* value)
    {
        Entry& e = items_[kx::detail::hashTableKey(key, caseSensitive_)];
        if (e.value != value && owned_) delete e.value;
        e.key = key;
        e.value = value;
    }
    // Removes the key (freeing an owned object); false when it was absent.
    bool Remove(const QString& key)
    {
        const auto it = items_.find(kx::detail::hashTableKey(key, caseSensitive_));
        if (it == items_.end()) return false;
        T* value = it->value;
        items_.erase(it);
        if (owned_) delete value;
        return true;
    }
    // Empties the table, freeing owned objects.
    void Clear()
    {
        QHash<QString, Entry> gone;
        gone.swap(items_);
        if (owned_)
            for (const Entry& e : std::as_const(gone)) delete e.value;
    }
    // The keys as they were put (in no particular order) and their objects.
    QList<QString> Keys() const
    {
        QList<QString> r;
        for (const Entry& e : items_) r.append(e.key);
        return r;
    }
    QList<T*> Values() const
    {
        QList<T*> r;
        for (const Entry& e : items_) r.append(e.value);
        return r;
    }

private:
    struct Entry {
        QString key;
        T* value = nullptr;
    };
    bool caseSensitive_;
    bool owned_;
    QHash<QString, Entry> items_;
};
