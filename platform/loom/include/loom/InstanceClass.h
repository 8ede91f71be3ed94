// The class an instance answers to when it is not its type's.  A designer
// makes the root of a form whose class only the form's unit declares
// (TForm1 = class(TForm)) as an instance of the nearest registered ancestor
// and gives it a class record of the unit's name below that ancestor:
// ClassOf answers that record for the instance, so the root is written,
// shown and grouped by its own class, until the component is freed or
// given its type's class again.
#pragma once

#include "loom/Classes.h"

// Makes ClassOf(Instance) answer Cls; null gives the instance its type's
// class again.  The record must outlive the instance's use of it.
LOOM_EXPORT void SetInstanceClass(TComponent& Instance, TPersistentClass Cls);
