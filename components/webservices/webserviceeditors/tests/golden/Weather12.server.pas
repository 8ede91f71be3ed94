// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Weather12.wsdl
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfServer+, wfTypesInNamespace-, wfUseSettersAndGetters+, wfUseScopedEnumeration-]
// Version  : 1.0
// ( - Doc-style, Lit-use)
// ************************************************************************ //

unit Weather12Intf;

interface

uses Soap.InvokeRegistry, Soap.SOAPHTTPClient, System.Types, Soap.XSBuiltIns;

type

  Forecast             = class;               
  ForecastResponse     = class;               


  Forecast = class(TRemotable)
  private
    Fcity: string;
    function  Getcity: string;
    procedure Setcity(const Astring: string);
  public
    constructor Create; override;
  published
    property city: string  read Getcity write Setcity;
  end;


  ForecastResponse = class(TRemotable)
  private
    Fcity: string;
    Flow: Double;
    Fhigh: Double;
    function  Getcity: string;
    procedure Setcity(const Astring: string);
    function  Getlow: Double;
    procedure Setlow(const ADouble: Double);
    function  Gethigh: Double;
    procedure Sethigh(const ADouble: Double);
  public
    constructor Create; override;
  published
    property city: string  read Getcity write Setcity;
    property low:  Double  read Getlow write Setlow;
    property high: Double  read Gethigh write Sethigh;
  end;


  WeatherSoap = interface(IInvokable)
  ['{6FEC75E5-7E0E-C8F9-8687-160D6B100844}']
    function  Forecast(const parameters: Forecast): ForecastResponse; stdcall;
  end;



implementation

type

  WeatherSoapImpl = class(TInvokableClass, WeatherSoap)
  public
    { WeatherSoap }
    function  Forecast(const parameters: Forecast): ForecastResponse; stdcall;
  end;

function WeatherSoapImpl.Forecast(const parameters: Forecast): ForecastResponse;
begin
  { TODO - Implement method Forecast }
end;

constructor Forecast.Create;
begin
  inherited Create;
  FSerializationOptions := [soLiteralParam];
end;

function Forecast.Getcity: string;
begin
  Result := Fcity;
end;

procedure Forecast.Setcity(const Astring: string);
begin
  Fcity := Astring;
end;

constructor ForecastResponse.Create;
begin
  inherited Create;
  FSerializationOptions := [soLiteralParam];
end;

function ForecastResponse.Getcity: string;
begin
  Result := Fcity;
end;

procedure ForecastResponse.Setcity(const Astring: string);
begin
  Fcity := Astring;
end;

function ForecastResponse.Getlow: Double;
begin
  Result := Flow;
end;

procedure ForecastResponse.Setlow(const ADouble: Double);
begin
  Flow := ADouble;
end;

function ForecastResponse.Gethigh: Double;
begin
  Result := Fhigh;
end;

procedure ForecastResponse.Sethigh(const ADouble: Double);
begin
  Fhigh := ADouble;
end;

initialization
  InvRegistry.RegisterInterface(TypeInfo(WeatherSoap), 'urn:example:weather', 'UTF-8');
  InvRegistry.RegisterInvokableClass(WeatherSoapImpl);
  InvRegistry.RegisterDefaultSOAPAction(TypeInfo(WeatherSoap), 'urn:example:weather/Forecast');
  RemClassRegistry.RegisterXSClass(Forecast, 'urn:example:weather', 'Forecast');
  RemClassRegistry.RegisterSerializeOptions(Forecast, [soLiteralParam]);
  RemClassRegistry.RegisterXSClass(ForecastResponse, 'urn:example:weather', 'ForecastResponse');
  RemClassRegistry.RegisterSerializeOptions(ForecastResponse, [soLiteralParam]);

end.