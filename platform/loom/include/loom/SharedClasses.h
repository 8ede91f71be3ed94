// Classes a library registers for as long as anyone uses them (several
// packages may each register a library's classes while they are loaded):
// the first Acquire registers them in order, the last Release unregisters
// them in reverse order; a Release without an Acquire does nothing.
#pragma once

#include "loom/Classes.h"

#include <functional>
#include <mutex>
#include <typeinfo>
#include <vector>

class LOOM_EXPORT TSharedClassRegistration {
public:
    struct Entry {
        TPersistentClass Class = nullptr;
        const std::type_info* Type = nullptr;
    };
    template <class T>
    static Entry Of(TPersistentClass cls)
    {
        return {cls, &typeid(T)};
    }

    // The classes are asked for at the first Acquire.
    explicit TSharedClassRegistration(std::function<std::vector<Entry>()> classes) : classes_(std::move(classes)) {}
    TSharedClassRegistration(const TSharedClassRegistration&) = delete;
    TSharedClassRegistration& operator=(const TSharedClassRegistration&) = delete;

    void Acquire();
    void Release();
    int Users() const;

private:
    std::function<std::vector<Entry>()> classes_;
    std::vector<Entry> registered_;
    mutable std::mutex lock_;
    int count_ = 0;
};
