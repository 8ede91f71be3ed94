// Invokable interface I[!InterfaceName]

#ifndef   [!IntfFileName]H
#define   [!IntfFileName]H

#include <System.hpp>
#include <Soap.InvokeRegistry.hpp>
#include <Soap.XSBuiltIns.hpp>

[!if=(Comments)]
// Invokable interfaces must derive from IInvokable; their methods use
// the __stdcall calling convention.
[!endif]
__interface INTERFACE_UUID("[!GUIDString]") I[!InterfaceName] : public IInvokable
{
public:
[!if=(Samples)]
  virtual double __stdcall echoDouble(const double Value) = 0;
  virtual UnicodeString __stdcall echoString(const UnicodeString Value) = 0;
[!endif]
};
typedef DelphiInterface<I[!InterfaceName]> _di_I[!InterfaceName];

#endif
