// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Weather12.wsdl
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfAutoInitMembers+, wfMapArraysToClasses+, wfProcessOptionalNillable-]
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
  public
    constructor Create; override;
  published
    property city: string  read Fcity write Fcity;
  end;


  ForecastResponse = class(TRemotable)
  private
    Fcity: string;
    Flow: Double;
    Fhigh: Double;
  public
    constructor Create; override;
  published
    property city: string  read Fcity write Fcity;
    property low:  Double  read Flow write Flow;
    property high: Double  read Fhigh write Fhigh;
  end;


  WeatherSoap = interface(IInvokable)
  ['{6FEC75E5-7E0E-C8F9-8687-160D6B100844}']
    function  Forecast(const parameters: Forecast): ForecastResponse; stdcall;
  end;

function GetWeatherSoap(UseWSDL: Boolean=System.False; Addr: string=''; HTTPRIO: THTTPRIO = nil): WeatherSoap;


implementation
  uses System.SysUtils;

function GetWeatherSoap(UseWSDL: Boolean; Addr: string; HTTPRIO: THTTPRIO): WeatherSoap;
const
  defWSDL = '<fixtures>/Weather12.wsdl';
  defURL  = 'http://weather.example.invalid/Weather.asmx';
  defSvc  = 'Weather';
  defPrt  = 'WeatherSoap12';
var
  RIO: THTTPRIO;
begin
  Result := nil;
  if (Addr = '') then
  begin
    if UseWSDL then
      Addr := defWSDL
    else
      Addr := defURL;
  end;
  if HTTPRIO = nil then
    RIO := THTTPRIO.Create(nil)
  else
    RIO := HTTPRIO;
  try
    Result := (RIO as WeatherSoap);
    if UseWSDL then
    begin
      RIO.WSDLLocation := Addr;
      RIO.Service := defSvc;
      RIO.Port := defPrt;
    end else
      RIO.URL := Addr;
  finally
    if (Result = nil) and (HTTPRIO = nil) then
      RIO.Free;
  end;
end;


constructor Forecast.Create;
begin
  inherited Create;
  FSerializationOptions := [soLiteralParam];
end;

constructor ForecastResponse.Create;
begin
  inherited Create;
  FSerializationOptions := [soLiteralParam];
end;

initialization
  InvRegistry.RegisterInterface(TypeInfo(WeatherSoap), 'urn:example:weather', 'UTF-8');
  InvRegistry.RegisterDefaultSOAPAction(TypeInfo(WeatherSoap), 'urn:example:weather/Forecast');
  InvRegistry.RegisterInvokeOptions(TypeInfo(WeatherSoap), ioDocument);
  InvRegistry.RegisterInvokeOptions(TypeInfo(WeatherSoap), ioLiteral);
  InvRegistry.RegisterInvokeOptions(TypeInfo(WeatherSoap), ioSOAP12);
  RemClassRegistry.RegisterXSClass(Forecast, 'urn:example:weather', 'Forecast');
  RemClassRegistry.RegisterSerializeOptions(Forecast, [soLiteralParam]);
  RemClassRegistry.RegisterXSClass(ForecastResponse, 'urn:example:weather', 'ForecastResponse');
  RemClassRegistry.RegisterSerializeOptions(ForecastResponse, [soLiteralParam]);

end.