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

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace kx {

template <class To, class From>
To* KnownCast(From* from)
{
    static_assert(std::is_polymorphic_v<From> && !std::is_const_v<From>);
    if (!from) return nullptr;
    struct Known {
        const std::type_info* type;
        std::ptrdiff_t place; // of the From part in the whole object
        bool is;
        std::ptrdiff_t shift; // from the From part to the To part
        // The class by name as well: a class of a library unloaded since
        // may leave its type record's address to another one.
        std::string name;
    };
    thread_local std::vector<Known> known;
    const std::type_info& type = typeid(*from);
    char* at = reinterpret_cast<char*>(from);
    const std::ptrdiff_t place = at - static_cast<char*>(dynamic_cast<void*>(from));
    for (const Known& k : known)
        if (k.type == &type && k.place == place && std::strcmp(k.name.c_str(), type.name()) == 0)
            return k.is ? reinterpret_cast<To*>(at + k.shift) : nullptr;
    To* to = dynamic_cast<To*>(from);
    // A form holds few classes; past that many the cast is not kept.
    if (known.size() < 64)
        known.push_back({&type, place, to != nullptr, to ? reinterpret_cast<char*>(to) - at : 0, type.name()});
    return to;
}

} // namespace kx
