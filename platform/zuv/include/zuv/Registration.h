// The ZUV classes in loom's class registry: every class a ZUV form streams
// (components and the persistent sub-objects) with its published
// properties, in the class group of TZuvObject, so that names Loom also
// has (TForm, TFont, ...) mean the ZUV classes while that group is active.
#pragma once

#include "loom/Classes.h"
#include "rtl/Export.h"

namespace Zuv {

// Registers the classes; calls are counted, and the classes and their
// group go when as many UnregisterZuvClasses calls followed.  A package
// that registers them unregisters them before it unloads: the classes live
// in this library, which may go with it.
ZUV_EXPORT void RegisterZuvClasses();
ZUV_EXPORT void UnregisterZuvClasses();
// The class of TZuvObject: the ZUV group's class.
ZUV_EXPORT TPersistentClass ZuvObjectClass();
// A ZUV class by name whichever group is active; null when there is none.
ZUV_EXPORT TPersistentClass FindZuvClass(const QString& className);
// Activates the ZUV class group for as long as the object lives.
class ZUV_EXPORT TZuvClassGroupScope {
public:
    TZuvClassGroupScope();
    ~TZuvClassGroupScope();
    TZuvClassGroupScope(const TZuvClassGroupScope&) = delete;
    TZuvClassGroupScope& operator=(const TZuvClassGroupScope&) = delete;

private:
    TPersistentClass previous_;
};

} // namespace Zuv
