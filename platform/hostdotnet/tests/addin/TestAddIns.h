// The service the tests' add-in libraries add.
#pragma once

#include "rtl/Interfaces.h"

struct ITestAddInService : IInterface {
    KX_INTERFACE(ITestAddInService, IInterface, "{3E0B8C51-7A2D-4F66-9B14-2C8D5E7F1A90}");
    virtual QString Greeting() = 0;
};

// The COM class the good add-in registers; each object counts from 1.
inline constexpr TGUID CLSID_TestCounter = TGUID::parse("{6A2F0E31-94C7-4B58-8D1A-3F5E7C9B2D64}");
struct ITestCounter : IInterface {
    KX_INTERFACE(ITestCounter, IInterface, "{0C7D5B92-1E48-4A3F-B6D0-8E2A4F91C573}");
    virtual int Next() = 0;
};
