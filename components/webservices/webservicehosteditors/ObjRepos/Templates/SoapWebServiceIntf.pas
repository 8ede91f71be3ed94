{ Invokable interface I[!InterfaceName] of service unit %s }

unit [!IntfUnitName];

interface

uses Soap.InvokeRegistry, System.Types, Soap.XSBuiltIns;

type

[!if=(Comments)]
  { Invokable interfaces must derive from IInvokable }
[!endif]
  I[!InterfaceName] = interface(IInvokable)
  ['[!GUIDString]']
[!if=(Samples)]
    function echoEnum(const Value: TEnumTest): TEnumTest; stdcall;
    function echoDoubleArray(const Value: TDoubleArray): TDoubleArray; stdcall;
    function echoMyEmployee(const Value: TMyEmployee): TMyEmployee; stdcall;
    function echoDouble(const Value: Double): Double; stdcall;
[!endif]
[!if=(Comments)]
    { Methods of Invokable interface must not use the default }
    { calling convention; stdcall is recommended }
[!endif]
  end;

[!if=(Samples)]
  TEnumTest = (etNone, etAFew, etSome, etAlot);

  TDoubleArray = array of Double;

  TMyEmployee = class(TRemotable)
  private
    FLastName: string;
    FFirstName: string;
    FSalary: Double;
  published
    property LastName: string read FLastName write FLastName;
    property FirstName: string read FFirstName write FFirstName;
    property Salary: Double read FSalary write FSalary;
  end;

[!endif]
implementation

initialization
[!if=(Comments)]
  { Invokable interfaces must be registered }
[!endif]
  InvRegistry.RegisterInterface(TypeInfo(I[!InterfaceName]));

end.
