// The library's action hooks: where action classes are registered,
// unregistered, listed and created.  Outside the IDE nothing is set; the
// designer points them at the host's action editor.
#pragma once

#include "loom/Classes.h"
#include "rtl/Export.h"

#include <QList>
#include <QString>

#include <functional>

namespace Zuv {

using TRegisterActionsProc =
    std::function<void(const QString& CategoryName, const QList<TPersistentClass>& Classes, TPersistentClass Resource)>;
using TUnRegisterActionsProc = std::function<void(const QList<TPersistentClass>& Classes)>;
using TEnumActionProc = std::function<void(const QString& Category, TPersistentClass ActionClass)>;
using TEnumRegisteredActionsProc = std::function<void(const TEnumActionProc& Proc)>;
using TCreateActionProc = std::function<TComponent*(TComponent* Owner, TPersistentClass ActionClass)>;

ZUV_EXPORT TRegisterActionsProc& RegisterActionsProc();
ZUV_EXPORT TUnRegisterActionsProc& UnRegisterActionsProc();
ZUV_EXPORT TEnumRegisteredActionsProc& EnumRegisteredActionsProc();
ZUV_EXPORT TCreateActionProc& CreateActionProc();

// Through the hooks; nothing (or null) where a hook is not set.
ZUV_EXPORT void RegisterActions(const QString& CategoryName, const QList<TPersistentClass>& Classes,
                                TPersistentClass Resource);
ZUV_EXPORT void UnRegisterActions(const QList<TPersistentClass>& Classes);
ZUV_EXPORT void EnumRegisteredActions(const TEnumActionProc& Proc);
ZUV_EXPORT TComponent* CreateAction(TComponent* Owner, TPersistentClass ActionClass);

} // namespace Zuv
