// Reference-counted interfaces identified by GUIDs.
//
// An interface is an abstract struct that derives (singly) from IInterface or
// from the older version of itself, and names its id and parent with
// KX_INTERFACE.  Because every version derives from the one before, the
// method table of an older version is a leading part of the newest one, and
// methods keep the slot order in which they are declared.
//
// An implementing class derives from TInterfacedObject and from the newest
// version of each interface it answers, and lists those in KX_INTERFACES;
// QueryInterface then answers every id along each listed chain.
#pragma once

#include "rtl/Export.h"

#include <QMetaType>
#include <QString>

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

using HResult = std::int32_t;
inline constexpr HResult S_OK = 0;
inline constexpr HResult E_NOINTERFACE = static_cast<HResult>(0x80004002u);

struct RTL_EXPORT TGUID {
    std::uint32_t D1 = 0;
    std::uint16_t D2 = 0;
    std::uint16_t D3 = 0;
    std::uint8_t D4[8] = {};

    // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional) at
    // compile time; a malformed text is a compile error in constant
    // evaluation and an all-zero GUID otherwise.
    static constexpr TGUID parse(const char* s)
    {
        TGUID g;
        int i = 0;
        if (s[i] == '{') ++i;
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        bool ok = true;
        auto take = [&](int digits) -> std::uint64_t {
            std::uint64_t v = 0;
            for (int k = 0; k < digits; ++k) {
                int h = hex(s[i]);
                if (h < 0) {
                    ok = false;
                    return 0;
                }
                v = (v << 4) | static_cast<std::uint64_t>(h);
                ++i;
            }
            return v;
        };
        auto dash = [&] {
            if (s[i] == '-') ++i;
            else ok = false;
        };
        g.D1 = static_cast<std::uint32_t>(take(8));
        dash();
        g.D2 = static_cast<std::uint16_t>(take(4));
        dash();
        g.D3 = static_cast<std::uint16_t>(take(4));
        dash();
        g.D4[0] = static_cast<std::uint8_t>(take(2));
        g.D4[1] = static_cast<std::uint8_t>(take(2));
        dash();
        for (int k = 2; k < 8; ++k) g.D4[k] = static_cast<std::uint8_t>(take(2));
        if (!ok) return TGUID{};
        return g;
    }

    constexpr bool isNull() const
    {
        if (D1 || D2 || D3) return false;
        for (auto b : D4)
            if (b) return false;
        return true;
    }

    friend constexpr bool operator==(const TGUID& a, const TGUID& b)
    {
        if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
        for (int k = 0; k < 8; ++k)
            if (a.D4[k] != b.D4[k]) return false;
        return true;
    }

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
    QString toString() const;
    // Parses at run time; false (and *out untouched) for a malformed text.
    static bool fromString(const QString& text, TGUID* out);
    // A new random (version 4) GUID.
    static TGUID create();
};

// The root of every interface.
struct IInterface {
    static constexpr TGUID IID = TGUID::parse("{00000000-0000-0000-C000-000000000046}");
    using Parent = void;

    virtual HResult QueryInterface(const TGUID& iid, void** obj) = 0;
    virtual std::int32_t _AddRef() = 0;
    virtual std::int32_t _Release() = 0;

protected:
    ~IInterface() = default;
};

// Declares an interface's id and the interface it extends.
#define KX_INTERFACE(Name, ParentName, GuidText)                                                                       \
    static constexpr TGUID IID = TGUID::parse(GuidText);                                                               \
    static_assert(!IID.isNull(), "malformed interface id of " #Name);                                                  \
    using Parent = ParentName

// Smart pointer that holds one reference.
template <class T>
class IPtr {
public:
    IPtr() = default;
    IPtr(std::nullptr_t) {}
    IPtr(T* p) : p_(p)
    {
        if (p_) p_->_AddRef();
    }
    IPtr(const IPtr& o) : p_(o.p_)
    {
        if (p_) p_->_AddRef();
    }
    IPtr(IPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    IPtr(const IPtr<U>& o) : p_(o.get())
    {
        if (p_) p_->_AddRef();
    }
    ~IPtr() { reset(); }

    // Both assignments take the new pointer before the old reference goes:
    // `o` may be this very pointer, or live inside the object released.
    IPtr& operator=(const IPtr& o)
    {
        T* const next = o.p_;
        if (next) next->_AddRef();
        if (T* old = std::exchange(p_, next)) old->_Release();
        return *this;
    }
    IPtr& operator=(IPtr&& o) noexcept
    {
        T* const next = std::exchange(o.p_, nullptr);
        if (T* old = std::exchange(p_, next)) old->_Release();
        return *this;
    }
    IPtr& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }

    void reset()
    {
        if (T* p = std::exchange(p_, nullptr)) p->_Release();
    }
    // Takes over a reference the caller already owns.
    static IPtr adopt(T* p)
    {
        IPtr r;
        r.p_ = p;
        return r;
    }
    T* detach() { return std::exchange(p_, nullptr); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    friend bool operator==(const IPtr& a, const IPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const IPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

// Queries `from` for interface T; empty when it is not answered.
template <class T, class F>
IPtr<T> Supports(F* from)
{
    if (!from) return {};
    void* out = nullptr;
    if (from->QueryInterface(T::IID, &out) != S_OK || !out) return {};
    return IPtr<T>::adopt(static_cast<T*>(out));
}
template <class T, class F>
IPtr<T> Supports(const IPtr<F>& from)
{
    return Supports<T>(from.get());
}

namespace kx::detail {
template <class Self, class I, class J>
bool matchChain(Self* self, const TGUID& iid, void** obj)
{
    if (J::IID == iid) {
        *obj = static_cast<J*>(static_cast<I*>(self));
        return true;
    }
    if constexpr (!std::is_void_v<typename J::Parent>) return matchChain<Self, I, typename J::Parent>(self, iid, obj);
    else return false;
}
template <class Self, class First, class... Rest>
HResult queryChains(Self* self, const TGUID& iid, void** obj)
{
    if (matchChain<Self, First, First>(self, iid, obj)) {
        static_cast<First*>(self)->_AddRef();
        return S_OK;
    }
    if constexpr (sizeof...(Rest) > 0) return queryChains<Self, Rest...>(self, iid, obj);
    *obj = nullptr;
    return E_NOINTERFACE;
}
} // namespace kx::detail

// Reference counting for implementing classes.  The object starts with a
// count of zero and deletes itself when the last reference goes.
class RTL_EXPORT TInterfacedObject {
public:
    TInterfacedObject() = default;
    TInterfacedObject(const TInterfacedObject&) = delete;
    TInterfacedObject& operator=(const TInterfacedObject&) = delete;
    virtual ~TInterfacedObject();

    std::int32_t refCount() const { return refCount_.load(); }

protected:
    std::int32_t addRefImpl() { return ++refCount_; }
    std::int32_t releaseImpl()
    {
        const std::int32_t n = --refCount_;
        if (n == 0) delete this;
        return n;
    }

private:
    std::atomic<std::int32_t> refCount_{0};
};

// Implements IInterface's three methods for the listed interface chains.
#define KX_INTERFACES(...)                                                                                             \
    HResult QueryInterface(const TGUID& iid, void** obj) override                                                      \
    {                                                                                                                  \
        return ::kx::detail::queryChains<std::remove_pointer_t<decltype(this)>, __VA_ARGS__>(this, iid, obj);          \
    }                                                                                                                  \
    std::int32_t _AddRef() override { return addRefImpl(); }                                                           \
    std::int32_t _Release() override { return releaseImpl(); }

Q_DECLARE_METATYPE(TGUID)
