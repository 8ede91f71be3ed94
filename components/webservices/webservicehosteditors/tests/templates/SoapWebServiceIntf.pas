{ Service interface I[!InterfaceName] }

unit [!IntfUnitName];

interface

uses SoapRuntime;

type
[!if=(Comments)]
  { The service interfaces of unit %s, registered below. }
[!endif]
  I[!InterfaceName] = interface(IServiceBase)
  ['[!GUIDString]']
[!if=(Samples)]
    function EchoText(const Value: string): string;
    function EchoNumber(const Value: Double): Double;
[!endif]
  end;

implementation

initialization
  { every service interface is registered (100%% of them) }
  RegisterServiceInterface(TypeInfo(I[!InterfaceName]));

end.
