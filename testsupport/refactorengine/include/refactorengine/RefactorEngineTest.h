// The stand-in refactoring engine's test face: how often each kind ran,
// the name a rename gives, failing statuses on request, and the statuses
// the windows answered.  Tests query the IDE services object for it.
#pragma once

#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

struct IRefactorEngineTest : IInterface {
    KX_INTERFACE(IRefactorEngineTest, IInterface, "{9B3F6C21-4E7A-4D05-8C19-2A6E0F5D7B84}");
    // Runs of the items of a kind, in every module.
    virtual int Runs(const QString& Kind) = 0;
    // The new name of the next renames (default: the old name and "1").
    virtual void SetRenameTo(const QString& Name) = 0;
    // The next call of an item operation of that name ("Run",
    // "UpdateState", ...) answers a failing status.
    virtual void FailNext(const QString& Operation) = 0;
    // The window operations that answered a failing status ("AddChild", ...).
    virtual QStringList FailedWindowCalls() = 0;
};
