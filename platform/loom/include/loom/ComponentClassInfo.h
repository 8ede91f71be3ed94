// The class-registry entry of a component class that is created with its
// owner (new T(owner)).
#pragma once

#include "loom/Classes.h"

template <class T>
TPersistentClassInfo component(const char* name, TPersistentClass parent = nullptr)
{
    TPersistentClassInfo info;
    info.ClassName = name;
    info.Parent = parent;
    info.Create = [](TComponent* owner) -> TComponent* { return new T(owner); };
    return info;
}
