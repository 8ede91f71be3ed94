// Service interface I[!InterfaceName] of [!IntfFileName].h
#ifndef [!IntfFileName]H
#define [!IntfFileName]H

#include "SoapRuntime.h"

// Template text for a service interface: the placeholders are filled in first, and EchoText
// depends on Samples.
struct I[!InterfaceName] : public IServiceBase
{
    static constexpr const char* Guid = "[!GUIDString]";
[!if=(Samples)]
    virtual String EchoText(const String& value) = 0;
[!endif]
};

#endif
