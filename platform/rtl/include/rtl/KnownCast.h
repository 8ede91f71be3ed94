// A checked downcast that remembers its answers.  Where a class's object
// holds the base a pointer is to, and where the class asked for sits in it,
// depend only on the object's class: the cast found once for a class and
// that place is an addition for every later object of the class.  Reading a
// form casts every control a few times, each cast otherwise walking the
// control's whole class tree.  The class library and the designer cast
// through it where they do so for every object of a form.
//
// Valid for whole objects (not for one still being made or freed in a
// class tree with virtual bases, whose places shift while that runs).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <typeinfo>

namespace kx {

template <class To, class From>
To* KnownCast(From* from)
{
    static_assert(std::is_polymorphic_v<From> && !std::is_const_v<From>);
    if (!from) return nullptr;
    // An object of the class itself needs no search.
    if constexpr (requires { static_cast<To*>(from); })
        if (&typeid(*from) == &typeid(To)) return static_cast<To*>(from);
    // One table per cast for the process, plain data only (a thread-local
    // or a static with a destructor would keep a package that casts from
    // being unloaded).  Entries are only ever added: a reader sees an
    // entry once it is ready, and two threads adding the same one at once
    // add it twice, which does no harm.
    struct Known {
        std::atomic<bool> ready;
        const std::type_info* type;
        std::ptrdiff_t place; // of the From part in the whole object
        std::ptrdiff_t shift; // from the From part to the To part
        bool is;
        // The class by name as well: a class of a library unloaded since
        // may leave its type record's address to another one.
        char name[48];
    };
    static Known known[16];
    static std::atomic<unsigned> used;
    const std::type_info& type = typeid(*from);
    char* at = reinterpret_cast<char*>(from);
    const std::ptrdiff_t place = at - static_cast<char*>(dynamic_cast<void*>(from));
    const char* name = type.name();
    const unsigned count = std::min<unsigned>(used.load(std::memory_order_acquire), std::size(known));
    for (unsigned i = 0; i < count; ++i) {
        const Known& k = known[i];
        if (k.ready.load(std::memory_order_acquire) && k.type == &type && k.place == place
            && std::strcmp(k.name, name) == 0)
            return k.is ? reinterpret_cast<To*>(at + k.shift) : nullptr;
    }
    To* to = dynamic_cast<To*>(from);
    // A form holds few classes; past that many, or for a long class name,
    // the cast is not kept.
    if (const std::size_t length = std::strlen(name); length < sizeof Known::name && count < std::size(known))
        if (const unsigned i = used.fetch_add(1, std::memory_order_acq_rel); i < std::size(known)) {
            Known& k = known[i];
            k.type = &type;
            k.place = place;
            k.shift = to ? reinterpret_cast<char*>(to) - at : 0;
            k.is = to != nullptr;
            std::memcpy(k.name, name, length + 1);
            k.ready.store(true, std::memory_order_release);
        }
    return to;
}

} // namespace kx
