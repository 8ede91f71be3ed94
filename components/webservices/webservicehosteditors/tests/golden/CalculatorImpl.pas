{ TCalculator, the implementation of ICalculator }

unit CalculatorImpl;

interface

uses SoapRuntime, CalculatorIntf;

type
  { TCalculator: the Per Request implementation of ICalculator (Calculator), Loom }
  TCalculator = class(TServiceObject, ICalculator)
  public
    function EchoText(const Value: string): string;
  end;

implementation

function TCalculator.EchoText(const Value: string): string;
begin
  Result := Value;
end;

initialization
  RegisterServiceClass(TCalculator);
end.
