// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/StockQuote.wsdl
//  >Import : <fixtures>/xsd/quotes.xsd
//  >Import : <fixtures>/xsd/common.xsd
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfAutoInitMembers+, wfMapArraysToClasses+, wfProcessOptionalNillable-]
// Version  : 1.0
// ( - Doc-style, Lit-use, Opt, Unbnd, Attr)
// ************************************************************************ //

#include <System.hpp>
#pragma hdrstop

#include "StockQuoteIntf.h"



namespace NS_StockQuoteIntf {

_di_StockQuotePortType GetStockQuotePortType(bool useWSDL, System::String addr, Soaphttpclient::THTTPRIO* HTTPRIO)
{
  static const char* defWSDL= "<fixtures>/StockQuote.wsdl";
  static const char* defURL = "http://quotes.example.invalid/StockQuote.asmx";
  static const char* defSvc = "StockQuoteService";
  static const char* defPrt = "StockQuotePort";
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
  _di_StockQuotePortType service;
  rio->QueryInterface(service);
  if (!service && !HTTPRIO)
    delete rio;
  return service;
}


__fastcall Stamped::Stamped()
{
}

__fastcall Stamped::~Stamped()
{
  delete Fstamp;
}

__fastcall UnknownSymbol::UnknownSymbol()
{
}

__fastcall session::session()
{
}

__fastcall Quote::Quote()
{
}

__fastcall Quote::~Quote()
{
  delete Fprice;
}

// ************************************************************************ //
// This routine registers the interfaces and types exposed by the WebService.
// ************************************************************************ //
static void RegTypes()
{
  InvRegistry()->RegisterInterface(__ornithrtti(StockQuotePortType), L"urn:example:stockquote", L"UTF-8");
  InvRegistry()->RegisterDefaultSOAPAction(__ornithrtti(StockQuotePortType), L"urn:example:stockquote/%operationName%");
  InvRegistry()->RegisterInvokeOptions(__ornithrtti(StockQuotePortType), ioDocument);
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
}
#pragma startup RegTypes 32

};     // NS_StockQuoteIntf

