// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/StockQuote.wsdl
//  >Import : <fixtures>/xsd/quotes.xsd
//  >Import : <fixtures>/xsd/common.xsd
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfServer+, wfTypesInNamespace-, wfUseSettersAndGetters+, wfUseScopedEnumeration-]
// Version  : 1.0
// ( - Doc-style, Lit-use, Opt, Unbnd, Attr)
// ************************************************************************ //

#include <System.hpp>
#pragma hdrstop

#include "StockQuoteIntf.h"


class TStockQuotePortTypeImpl : public InvokeRegistry::TInvokableClass, public StockQuotePortType
{
public:

  /* StockQuotePortType */
  Quote*          GetQuote(const UnicodeString symbol, const Currency currency); 
  Array_Of_Quote  GetHistory(UnicodeString& symbol, const int days); 

  /* IUnknown */
  HRESULT STDMETHODCALLTYPE QueryInterface(const GUID& IID, void **Obj)
                        { return GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() { return System::TInterfacedObject::_AddRef();  }
  ULONG STDMETHODCALLTYPE Release(){ return System::TInterfacedObject::_Release(); }
};

Quote* TStockQuotePortTypeImpl::GetQuote(const UnicodeString symbol, const Currency currency)
{
  /* TODO : Implement WebService method GetQuote */
  return new Quote();
}

Array_Of_Quote TStockQuotePortTypeImpl::GetHistory(UnicodeString& symbol, const int days)
{
  /* TODO : Implement WebService method GetHistory */
  Array_Of_Quote _out;
  return _out;
}

// ************************************************************************ //
// This routine registers the interfaces and types exposed by the WebService.
// ************************************************************************ //
static void RegTypes()
{
  InvRegistry()->RegisterInterface(__ornithrtti(StockQuotePortType), L"urn:example:stockquote", L"UTF-8");
  InvRegistry()->RegisterInvokableClass(__classid(TStockQuotePortTypeImpl));
  InvRegistry()->RegisterMethodInfo(__ornithrtti(StockQuotePortType), "GetQuote", "",
                                    "[ReturnName='Result']" );
  InvRegistry()->RegisterParamInfo(__ornithrtti(StockQuotePortType), "GetQuote", "currency", L"",
                                   L"[Namespace='urn:example:quotes']");
  InvRegistry()->RegisterParamInfo(__ornithrtti(StockQuotePortType), "GetQuote", "Result", L"",
                                   L"[Namespace='urn:example:quotes']");
  InvRegistry()->RegisterMethodInfo(__ornithrtti(StockQuotePortType), "GetHistory", "",
                                    "[ReturnName='quotes']", IS_UNBD);
  InvRegistry()->RegisterParamInfo(__ornithrtti(StockQuotePortType), "GetHistory", "quotes", L"",
                                   L"[Namespace='urn:example:quotes']", IS_UNBD);
  RemClassRegistry()->RegisterXSClass(__classid(Stamped), L"urn:example:quotes", L"Stamped");
  RemClassRegistry()->RegisterXSInfo(GetClsMemberTypeInfo(__typeinfo(Currency_TypeInfoHolder)), L"urn:example:quotes", L"Currency");
  RemClassRegistry()->RegisterXSClass(__classid(UnknownSymbol), L"urn:example:stockquote", L"UnknownSymbol");
  RemClassRegistry()->RegisterXSClass(__classid(session), L"urn:example:stockquote", L"session");
  RemClassRegistry()->RegisterSerializeOptions(__classid(session), (TSerializationOptions() << soSimpleWrapper));
  RemClassRegistry()->RegisterXSInfo(__ornithrtti(Array_Of_string), L"http://www.w3.org/2001/XMLSchema", L"Array_Of_string");
  RemClassRegistry()->RegisterXSClass(__classid(Quote), L"urn:example:quotes", L"Quote");
  RemClassRegistry()->RegisterXSInfo(__ornithrtti(Array_Of_Quote), L"urn:example:quotes", L"Array_Of_Quote");
  InvRegistry()->RegisterInvokableClass(__classid(TStockQuotePortTypeImpl));
}
#pragma startup RegTypes 32
