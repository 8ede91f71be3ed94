// The stand-in unit-test engine's test face: where it was initialized,
// what Generate was asked to do, and failing statuses on request.  Tests
// query the IDE services object for it once the engine is loaded.
#pragma once

#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

struct ITestkitTest : IInterface {
    KX_INTERFACE(ITestkitTest, IInterface, "{5C1A7E93-2B48-4F06-9D3E-8A0F6B2C4D17}");
    // The folders InitializeEngine was given; empty before.
    virtual QString TemplateFolder() = 0;
    virtual QString AppDataFolder() = 0;
    // One entry per Generate call: the properties' file name, test
    // framework and unit under test, and the unit's enabled classes with
    // their enabled methods ("TShape(Area,Grow)"), separated by "|".
    virtual QStringList Generated() = 0;
    // The next call of the manager operation of that name
    // ("InitializeEngine", "FindFramework", ...) answers E_FAIL.
    virtual void FailNext(const QString& Operation) = 0;
};
