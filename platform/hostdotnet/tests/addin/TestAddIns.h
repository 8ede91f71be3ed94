// The service the tests' add-in libraries add.
#pragma once

#include "rtl/Interfaces.h"

struct ITestAddInService : IInterface {
    KX_INTERFACE(ITestAddInService, IInterface, "{3E0B8C51-7A2D-4F66-9B14-2C8D5E7F1A90}");
    virtual QString Greeting() = 0;
};
