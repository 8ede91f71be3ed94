{ [!ImplClassName], the implementation of I[!InterfaceName] }

unit [!ImplUnitName];

interface

uses SoapRuntime, [!IntfUnitName];

type
[!if=(Comments)]
  { [!ImplClassName]: the [!Activation] implementation of I[!InterfaceName] (%s), [!FrameWorkType] }
[!endif]
  [!ImplClassName] = class(TServiceObject, I[!InterfaceName])
  public
[!if=(Samples)]
    function EchoText(const Value: string): string;
[!endif]
  end;

implementation

[!if=(Samples)]
function [!ImplClassName].EchoText(const Value: string): string;
begin
  Result := Value;
end;

[!endif]
initialization
  RegisterServiceClass([!ImplClassName]);
end.
