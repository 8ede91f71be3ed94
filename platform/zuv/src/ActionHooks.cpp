// The action hooks.
#include "zuv/ActionHooks.h"

namespace Zuv {

// The static inside the function is made on first use and starts empty, so a host can install its
// procedure through the returned reference at any time, even during static initialisation.
TRegisterActionsProc& RegisterActionsProc()
{
    static TRegisterActionsProc proc;
    return proc;
}

TUnRegisterActionsProc& UnRegisterActionsProc()
{
    static TUnRegisterActionsProc proc;
    return proc;
}

TEnumRegisteredActionsProc& EnumRegisteredActionsProc()
{
    static TEnumRegisteredActionsProc proc;
    return proc;
}

TCreateActionProc& CreateActionProc()
{
    static TCreateActionProc proc;
    return proc;
}

void RegisterActions(const QString& CategoryName, const QList<TPersistentClass>& Classes, TPersistentClass Resource)
{
    if (RegisterActionsProc()) RegisterActionsProc()(CategoryName, Classes, Resource);
}

void UnRegisterActions(const QList<TPersistentClass>& Classes)
{
    if (UnRegisterActionsProc()) UnRegisterActionsProc()(Classes);
}

void EnumRegisteredActions(const TEnumActionProc& Proc)
{
    // An empty callback is dropped here, so an installed hook can call Proc without testing it.
    if (EnumRegisteredActionsProc() && Proc) EnumRegisteredActionsProc()(Proc);
}

TComponent* CreateAction(TComponent* Owner, TPersistentClass ActionClass)
{
    // Null tells the caller that no hook is installed.
    return CreateActionProc() ? CreateActionProc()(Owner, ActionClass) : nullptr;
}

} // namespace Zuv
