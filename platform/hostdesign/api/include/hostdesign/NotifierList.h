// A list of notifiers (or other interface references) with stable indices.
//
// Add answers an index that stays valid until that entry is removed,
// whatever else is removed; indices are never reused.  ForEach visits the
// entries present when it started, in the order added, skipping those
// removed meanwhile; a callback may add or remove entries (added ones are
// visited from the next ForEach on).  Each entry is held by one reference;
// a visited entry is kept alive for the time of its callback.
#pragma once

#include "rtl/Interfaces.h"

#include <mutex>
#include <vector>

template <class T>
class TNotifierList {
public:
    int Add(const IPtr<T>& item)
    {
        if (!item) return -1;
        std::lock_guard g(m_);
        slots_.push_back(item);
        return static_cast<int>(slots_.size()) - 1;
    }
    // False when the index names no entry (never added, or removed).
    bool Remove(int index)
    {
        IPtr<T> dropped; // released outside the lock
        std::lock_guard g(m_);
        if (index < 0 || index >= static_cast<int>(slots_.size()) || !slots_[index]) return false;
        dropped = std::move(slots_[index]);
        slots_[index] = nullptr;
        return true;
    }
    IPtr<T> Get(int index) const
    {
        std::lock_guard g(m_);
        if (index < 0 || index >= static_cast<int>(slots_.size())) return {};
        return slots_[index];
    }
    int Count() const
    {
        std::lock_guard g(m_);
        int n = 0;
        for (const auto& s : slots_) n += s ? 1 : 0;
        return n;
    }
    template <class F>
    void ForEach(F&& f) const
    {
        int end = 0;
        {
            std::lock_guard g(m_);
            end = static_cast<int>(slots_.size());
        }
        for (int i = 0; i < end; ++i) {
            IPtr<T> item = Get(i);
            if (item) f(item);
        }
    }
    // Newest first; otherwise as ForEach.  Stops when f answers true and
    // answers that entry.
    template <class F>
    IPtr<T> FindNewestFirst(F&& f) const
    {
        int end = 0;
        {
            std::lock_guard g(m_);
            end = static_cast<int>(slots_.size());
        }
        for (int i = end - 1; i >= 0; --i) {
            IPtr<T> item = Get(i);
            if (item && f(item)) return item;
        }
        return {};
    }
    void Clear()
    {
        std::vector<IPtr<T>> dropped;
        std::lock_guard g(m_);
        for (auto& s : slots_) dropped.push_back(std::move(s));
        for (auto& s : slots_) s = nullptr;
    }

private:
    mutable std::recursive_mutex m_;
    std::vector<IPtr<T>> slots_;
};
