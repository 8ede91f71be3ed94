// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Weather12.wsdl
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfServer+, wfTypesInNamespace-, wfUseSettersAndGetters+, wfUseScopedEnumeration-]
// Version  : 1.0
// ( - Doc-style, Lit-use)
// ************************************************************************ //

#include <System.hpp>
#pragma hdrstop

#include "Weather12Intf.h"


class TWeatherSoapImpl : public InvokeRegistry::TInvokableClass, public WeatherSoap
{
public:

  /* WeatherSoap */
  ForecastResponse* Forecast(const ::Forecast* parameters); 

  /* IUnknown */
  HRESULT STDMETHODCALLTYPE QueryInterface(const GUID& IID, void **Obj)
                        { return GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() { return System::TInterfacedObject::_AddRef();  }
  ULONG STDMETHODCALLTYPE Release(){ return System::TInterfacedObject::_Release(); }
};

ForecastResponse* TWeatherSoapImpl::Forecast(const ::Forecast* parameters)
{
  /* TODO : Implement WebService method Forecast */
  return new ForecastResponse();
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
  InvRegistry()->RegisterInvokableClass(__classid(TWeatherSoapImpl));
  InvRegistry()->RegisterDefaultSOAPAction(__ornithrtti(WeatherSoap), L"urn:example:weather/Forecast");
  RemClassRegistry()->RegisterXSClass(__classid(Forecast), L"urn:example:weather", L"Forecast");
  RemClassRegistry()->RegisterSerializeOptions(__classid(Forecast), (TSerializationOptions() << soLiteralParam));
  RemClassRegistry()->RegisterXSClass(__classid(ForecastResponse), L"urn:example:weather", L"ForecastResponse");
  RemClassRegistry()->RegisterSerializeOptions(__classid(ForecastResponse), (TSerializationOptions() << soLiteralParam));
  InvRegistry()->RegisterInvokableClass(__classid(TWeatherSoapImpl));
}
#pragma startup RegTypes 32
