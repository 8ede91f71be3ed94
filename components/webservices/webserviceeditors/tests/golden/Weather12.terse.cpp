// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Weather12.wsdl
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfAutoInitMembers+, wfMapArraysToClasses+, wfProcessOptionalNillable-]
// Version  : 1.0
// ( - Doc-style, Lit-use)
// ************************************************************************ //

#include <System.hpp>
#pragma hdrstop

#include "Weather12Intf.h"



namespace NS_Weather12Intf {

_di_WeatherSoap GetWeatherSoap(bool useWSDL, System::String addr, Soaphttpclient::THTTPRIO* HTTPRIO)
{
  static const char* defWSDL= "<fixtures>/Weather12.wsdl";
  static const char* defURL = "http://weather.example.invalid/Weather.asmx";
  static const char* defSvc = "Weather";
  static const char* defPrt = "WeatherSoap12";
  if (addr=="")
    addr = useWSDL ? defWSDL : defURL;
  Soaphttpclient::THTTPRIO* rio = HTTPRIO ? HTTPRIO : new Soaphttpclient::THTTPRIO(0);
  if (useWSDL) {
    rio->WSDLLocation = addr;
    rio->Service = defSvc;
    rio->Port = defPrt;
  } else {
    rio->URL = addr;
  }
  _di_WeatherSoap service;
  rio->QueryInterface(service);
  if (!service && !HTTPRIO)
    delete rio;
  return service;
}


__fastcall Forecast::Forecast()
{
}

__fastcall ForecastResponse::ForecastResponse()
{
}

// ************************************************************************ //
// This routine registers the interfaces and types exposed by the WebService.
// ************************************************************************ //
static void RegTypes()
{
  InvRegistry()->RegisterInterface(__ornithrtti(WeatherSoap), L"urn:example:weather", L"UTF-8");
  InvRegistry()->RegisterDefaultSOAPAction(__ornithrtti(WeatherSoap), L"urn:example:weather/Forecast");
  InvRegistry()->RegisterInvokeOptions(__ornithrtti(WeatherSoap), ioDocument);
  InvRegistry()->RegisterInvokeOptions(__ornithrtti(WeatherSoap), ioLiteral);
  InvRegistry()->RegisterInvokeOptions(__ornithrtti(WeatherSoap), ioSOAP12);
  RemClassRegistry()->RegisterXSClass(__classid(Forecast), L"urn:example:weather", L"Forecast");
  RemClassRegistry()->RegisterSerializeOptions(__classid(Forecast), (TSerializationOptions() << soLiteralParam));
  RemClassRegistry()->RegisterXSClass(__classid(ForecastResponse), L"urn:example:weather", L"ForecastResponse");
  RemClassRegistry()->RegisterSerializeOptions(__classid(ForecastResponse), (TSerializationOptions() << soLiteralParam));
}
#pragma startup RegTypes 32

};     // NS_Weather12Intf

