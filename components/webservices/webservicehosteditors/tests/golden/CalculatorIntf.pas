{ Service interface ICalculator }

unit CalculatorIntf;

interface

uses SoapRuntime;

type
  { The service interfaces of unit Calculator, registered below. }
  ICalculator = interface(IServiceBase)
  ['{00000000-0000-0000-0000-000000000000}']
    function EchoText(const Value: string): string;
    function EchoNumber(const Value: Double): Double;
  end;

implementation

initialization
  { every service interface is registered (100% of them) }
  RegisterServiceInterface(TypeInfo(ICalculator));

end.
