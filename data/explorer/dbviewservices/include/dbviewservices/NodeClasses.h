// The class-registry entries of explorer node objects (QObjects that are
// also persistents), so the Object Inspector shows a selected node's
// published properties: each reads and writes the object's Qt property of
// the same name, or gives a sub-object.
#pragma once

#include "loom/Classes.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace NodeClasses {

inline TPropInfo Published(const char* name, TPropKind kind, bool writable = false)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    p.Get = [name](TPersistent& o) {
        auto* q = dynamic_cast<QObject*>(&o);
        return q ? q->property(name) : QVariant();
    };
    if (writable)
        p.Set = [name](TPersistent& o, const QVariant& v) {
            if (auto* q = dynamic_cast<QObject*>(&o)) q->setProperty(name, v);
        };
    return p;
}

inline TPropInfo SubObject(const char* name, const QByteArray& typeName,
                           std::function<TPersistent*(TPersistent&)> object)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkClass;
    p.TypeName = typeName;
    p.Object = std::move(object);
    return p;
}

inline TPersistentClassInfo Class(const char* name, TPersistentClass parent, std::vector<TPropInfo> props = {})
{
    TPersistentClassInfo c;
    c.ClassName = name;
    c.Parent = parent;
    c.Properties = std::move(props);
    return c;
}

} // namespace NodeClasses
