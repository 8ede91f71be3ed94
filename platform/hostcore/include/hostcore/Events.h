// The host's multicast events: handlers added and removed by a cookie,
// called in the order they were added.  A handler may remove itself (or
// others) while the event is being sent; handlers added during a send run
// from the next send on.  Each handler remembers the package that added it,
// so what it registers when called is credited to that package.
#pragma once

#include "hostcore/Registrations.h"

#include <QString>

#include <functional>
#include <mutex>
#include <vector>

template <class... Args>
class TMulticastEvent {
public:
    using Handler = std::function<void(Args...)>;

    // Adds a handler; the answer is the cookie that removes it.
    int Add(Handler h)
    {
        std::lock_guard g(m_);
        const int cookie = ++lastCookie_;
        entries_.push_back({cookie, std::move(h), kx::currentPackage()});
        return cookie;
    }
    // False when no handler has that cookie.
    bool Remove(int cookie)
    {
        std::lock_guard g(m_);
        for (auto& e : entries_) {
            if (e.cookie == cookie && e.handler) {
                e.handler = nullptr;
                ++removedSinceCompact_;
                return true;
            }
        }
        return false;
    }
    void Send(Args... args)
    {
        std::vector<int> cookies;
        {
            std::lock_guard g(m_);
            ++sending_;
            for (const auto& e : entries_)
                if (e.handler) cookies.push_back(e.cookie);
        }
        // Ends the send also when a handler raises (the exception then
        // reaches the caller; TGuardedEvent reports and goes on instead).
        struct EndSend {
            TMulticastEvent* self;
            ~EndSend()
            {
                std::lock_guard g(self->m_);
                if (--self->sending_ == 0 && self->removedSinceCompact_) {
                    std::erase_if(self->entries_, [](const Entry& e) { return !e.handler; });
                    self->removedSinceCompact_ = 0;
                }
            }
        } endSend{this};
        for (int c : cookies) {
            Handler h;
            QString owner;
            {
                std::lock_guard g(m_);
                for (const auto& e : entries_)
                    if (e.cookie == c && e.handler) {
                        h = e.handler;
                        owner = e.package;
                    }
            }
            if (!h) continue; // removed by an earlier handler
            kx::PackageScope scope(owner);
            h(args...);
        }
    }
    int Count() const
    {
        std::lock_guard g(m_);
        int n = 0;
        for (const auto& e : entries_) n += e.handler ? 1 : 0;
        return n;
    }
    void Clear()
    {
        std::lock_guard g(m_);
        for (auto& e : entries_) e.handler = nullptr;
        ++removedSinceCompact_;
    }

private:
    struct Entry {
        int cookie;
        Handler handler;
        QString package;
    };
    mutable std::recursive_mutex m_;
    std::vector<Entry> entries_;
    int lastCookie_ = 0;
    int sending_ = 0;
    int removedSinceCompact_ = 0;
};
