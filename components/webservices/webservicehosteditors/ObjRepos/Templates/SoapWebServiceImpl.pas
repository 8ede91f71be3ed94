{ Invokable implementation of service unit %s: [!ImplClassName] implements I[!InterfaceName] }

unit [!ImplUnitName];

interface

uses Soap.InvokeRegistry, System.Types, Soap.XSBuiltIns, [!IntfUnitName];

type

[!if=(Comments)]
  { [!ImplClassName]: the [!Activation] implementation of I[!InterfaceName] }
[!endif]
  [!ImplClassName] = class(TInvokableClass, I[!InterfaceName])
  public
[!if=(Samples)]
    function echoEnum(const Value: TEnumTest): TEnumTest; stdcall;
    function echoDoubleArray(const Value: TDoubleArray): TDoubleArray; stdcall;
    function echoMyEmployee(const Value: TMyEmployee): TMyEmployee; stdcall;
    function echoDouble(const Value: Double): Double; stdcall;
[!endif]
  end;

implementation

[!if=(Samples)]
function [!ImplClassName].echoEnum(const Value: TEnumTest): TEnumTest; stdcall;
begin
  { TODO : Implement method echoEnum }
  Result := Value;
end;

function [!ImplClassName].echoDoubleArray(const Value: TDoubleArray): TDoubleArray; stdcall;
begin
  { TODO : Implement method echoDoubleArray }
  Result := Value;
end;

function [!ImplClassName].echoMyEmployee(const Value: TMyEmployee): TMyEmployee; stdcall;
begin
  { TODO : Implement method echoMyEmployee }
  Result := TMyEmployee.Create;
end;

function [!ImplClassName].echoDouble(const Value: Double): Double; stdcall;
begin
  { TODO : Implement method echoDouble }
  Result := Value;
end;

[!endif]
initialization
[!if=(Comments)]
  { Invokable classes must be registered }
[!endif]
  InvRegistry.RegisterInvokableClass([!ImplClassName]);

end.
