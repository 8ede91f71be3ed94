// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Weather12.wsdl
// Encoding : UTF-8
// Version  : 1.0
// ( - Doc-style, Lit-use)
// ************************************************************************ //

#ifndef   Weather12IntfH
#define   Weather12IntfH

#include <System.hpp>
#include <Soap.InvokeRegistry.hpp>
#include <Soap.XSBuiltIns.hpp>
#include <Soap.SOAPHTTPClient.hpp>

#if !defined(SOAP_REMOTABLE_CLASS)
#define SOAP_REMOTABLE_CLASS __declspec(ornithclass)
#endif
#if !defined(SOAP_PROPERTY)
#define SOAP_PROPERTY(...) __VA_ARGS__
#endif

namespace NS_Weather12Intf {

// ************************************************************************ //
// The following types, referred to in the WSDL document are not being represented
// in this file. They are either aliases[@] of other types represented or were referred
// to but never[!] declared in the document. The types from the latter category
// typically map to predefined/known XML or Vantrel types; however, they could also 
// indicate incorrect WSDL documents that failed to declare or import a schema type.
// ************************************************************************ //
// !:string          - "http://www.w3.org/2001/XMLSchema"[Gbl]
// !:double          - "http://www.w3.org/2001/XMLSchema"[Gbl]

class SOAP_REMOTABLE_CLASS Forecast;
class SOAP_REMOTABLE_CLASS ForecastResponse;



// ************************************************************************ //
// XML       : Forecast, global, <element>
// Namespace : urn:example:weather
// Serializtn: [soLiteralParam]
// Info      : Wrapper
// ************************************************************************ //
class Forecast : public TRemotable {
private:
  UnicodeString   Fcity;

public:
  __fastcall  Forecast();
__published:
  SOAP_PROPERTY(__property UnicodeString       city = { read=Fcity, write=Fcity });
};




// ************************************************************************ //
// XML       : ForecastResponse, global, <element>
// Namespace : urn:example:weather
// Serializtn: [soLiteralParam]
// Info      : Wrapper
// ************************************************************************ //
class ForecastResponse : public TRemotable {
private:
  UnicodeString   Fcity;
  double          Flow;
  double          Fhigh;

public:
  __fastcall  ForecastResponse();
__published:
  SOAP_PROPERTY(__property UnicodeString       city = { read=Fcity, write=Fcity });
  SOAP_PROPERTY(__property double            low = { read=Flow, write=Flow });
  SOAP_PROPERTY(__property double           high = { read=Fhigh, write=Fhigh });
};



// ************************************************************************ //
// Namespace : urn:example:weather
// soapAction: urn:example:weather/Forecast
// transport : http://schemas.xmlsoap.org/soap/http
// style     : document
// use       : literal
// binding   : WeatherSoap12
// service   : Weather
// port      : WeatherSoap12
// URL       : http://weather.example.invalid/Weather.asmx
// ************************************************************************ //
__interface INTERFACE_UUID("{6FEC75E5-7E0E-C8F9-8687-160D6B100844}") WeatherSoap : public IInvokable
{
public:

    // Cannot unwrap: 
    //     - More than one strictly out element was found
  virtual ForecastResponse* Forecast(const NS_Weather12Intf::Forecast* parameters) = 0; 
};
typedef OrnithInterface<WeatherSoap> _di_WeatherSoap;

_di_WeatherSoap GetWeatherSoap(bool useWSDL=false, System::String addr= System::String(), Soaphttpclient::THTTPRIO* HTTPRIO=0);


};     // NS_Weather12Intf

#if !defined(NO_IMPLICIT_NAMESPACE_USE)
using  namespace NS_Weather12Intf;
#endif



#endif // Weather12IntfH
