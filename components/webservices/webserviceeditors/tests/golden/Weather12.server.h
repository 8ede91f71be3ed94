// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Weather12.wsdl
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfServer+, wfTypesInNamespace-, wfUseSettersAndGetters+, wfUseScopedEnumeration-]
// Version  : 1.0
// ( - Doc-style, Lit-use)
// ************************************************************************ //

#ifndef   Weather12IntfH
#define   Weather12IntfH

#include <System.hpp>
#include <Soap.InvokeRegistry.hpp>
#include <Soap.XSBuiltIns.hpp>

#if !defined(SOAP_REMOTABLE_CLASS)
#define SOAP_REMOTABLE_CLASS __declspec(ornithclass)
#endif
#if !defined(SOAP_PROPERTY)
#define SOAP_PROPERTY(...) __VA_ARGS__
#endif
class SOAP_REMOTABLE_CLASS Forecast;
class SOAP_REMOTABLE_CLASS ForecastResponse;


class Forecast : public TRemotable {
private:
  UnicodeString   Fcity;
  UnicodeString __fastcall Getcity()
  {  return Fcity;  }
  void __fastcall Setcity(UnicodeString _prop_val)
  {  Fcity = _prop_val;  }

public:
  __fastcall  Forecast();
__published:
  SOAP_PROPERTY(__property UnicodeString       city = { read=Fcity, write=Setcity });
};



class ForecastResponse : public TRemotable {
private:
  UnicodeString   Fcity;
  double          Flow;
  double          Fhigh;
  UnicodeString __fastcall Getcity()
  {  return Fcity;  }
  void __fastcall Setcity(UnicodeString _prop_val)
  {  Fcity = _prop_val;  }
  double __fastcall Getlow()
  {  return Flow;  }
  void __fastcall Setlow(double _prop_val)
  {  Flow = _prop_val;  }
  double __fastcall Gethigh()
  {  return Fhigh;  }
  void __fastcall Sethigh(double _prop_val)
  {  Fhigh = _prop_val;  }

public:
  __fastcall  ForecastResponse();
__published:
  SOAP_PROPERTY(__property UnicodeString       city = { read=Fcity, write=Setcity });
  SOAP_PROPERTY(__property double            low = { read=Flow, write=Setlow });
  SOAP_PROPERTY(__property double           high = { read=Fhigh, write=Sethigh });
};



__interface INTERFACE_UUID("{6FEC75E5-7E0E-C8F9-8687-160D6B100844}") WeatherSoap : public IInvokable
{
public:
  virtual ForecastResponse* Forecast(const ::Forecast* parameters) = 0; 
};
typedef OrnithInterface<WeatherSoap> _di_WeatherSoap;



#endif // Weather12IntfH
