// Published properties over a data member of the class: the value is read
// and written straight through the member pointer.
#pragma once

#include "loom/Classes.h"

#include <utility>

template <class T, class V>
TPropInfo fieldProp(const char* name, TPropKind kind, V T::*field, QVariant def = {})
{
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    p.Default = std::move(def);
    p.Get = [field](TPersistent& o) { return QVariant::fromValue(static_cast<T&>(o).*field); };
    p.Set = [field](TPersistent& o, const QVariant& v) { static_cast<T&>(o).*field = v.value<V>(); };
    return p;
}

// A string member; its default is the empty string unless one is given.
template <class T>
TPropInfo stringFieldProp(const char* name, QString T::*field, QString def = {})
{
    return fieldProp(name, pkString, field, QVariant(std::move(def)));
}
