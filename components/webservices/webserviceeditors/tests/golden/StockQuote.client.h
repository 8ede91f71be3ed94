// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/StockQuote.wsdl
//  >Import : <fixtures>/xsd/quotes.xsd
//  >Import : <fixtures>/xsd/common.xsd
// Encoding : UTF-8
// Version  : 1.0
// ( - Doc-style, Lit-use, Opt, Unbnd, Attr)
// ************************************************************************ //

#ifndef   StockQuoteIntfH
#define   StockQuoteIntfH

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
#if !defined(IS_OPTN)
#define IS_OPTN 0x0001
#endif
#if !defined(IS_UNBD)
#define IS_UNBD 0x0002
#endif
#if !defined(IS_ATTR)
#define IS_ATTR 0x0010
#endif


namespace NS_StockQuoteIntf {

// ************************************************************************ //
// The following types, referred to in the WSDL document are not being represented
// in this file. They are either aliases[@] of other types represented or were referred
// to but never[!] declared in the document. The types from the latter category
// typically map to predefined/known XML or Vantrel types; however, they could also 
// indicate incorrect WSDL documents that failed to declare or import a schema type.
// ************************************************************************ //
// !:dateTime        - "http://www.w3.org/2001/XMLSchema"[Gbl]
// !:string          - "http://www.w3.org/2001/XMLSchema"[Gbl]
// !:decimal         - "http://www.w3.org/2001/XMLSchema"[Gbl]
// !:int             - "http://www.w3.org/2001/XMLSchema"[Gbl]

class SOAP_REMOTABLE_CLASS Stamped;
class SOAP_REMOTABLE_CLASS UnknownSymbol;
class SOAP_REMOTABLE_CLASS session;
class SOAP_REMOTABLE_CLASS Quote;

enum class Currency   /* "urn:example:quotes"[GblSmpl] */
{
  EUR, 
  USD, 
  JPY
};

class Currency_TypeInfoHolder : public TObject {
  Currency __instanceType;
public:
__published:
  SOAP_PROPERTY(__property Currency __propType = { read=__instanceType });
};



// ************************************************************************ //
// XML       : Stamped, global, <complexType>
// Namespace : urn:example:quotes
// ************************************************************************ //
class Stamped : public TRemotable {
private:
  TXSDateTime*    Fstamp;

public:
  __fastcall ~Stamped();
__published:
  SOAP_PROPERTY(__property TXSDateTime*      stamp = { read=Fstamp, write=Fstamp });
};




// ************************************************************************ //
// XML       : UnknownSymbol, global, <element>
// Namespace : urn:example:stockquote
// Info      : Fault
// ************************************************************************ //
class UnknownSymbol : public ERemotableException {
private:
  UnicodeString   Fsymbol;
__published:
  SOAP_PROPERTY(__property UnicodeString     symbol = { read=Fsymbol, write=Fsymbol });
};




// ************************************************************************ //
// XML       : session, alias
// Namespace : urn:example:stockquote
// Serializtn: [soSimpleWrapper]
// Info      : Header
// ************************************************************************ //
class session : public TSOAPHeader {
private:
  UnicodeString   FValue;
__published:
  SOAP_PROPERTY(__property UnicodeString      Value = { read=FValue, write=FValue });
};


typedef DynamicArray<UnicodeString> Array_Of_string; /* "http://www.w3.org/2001/XMLSchema"[GblUbnd] */


// ************************************************************************ //
// XML       : Quote, global, <complexType>
// Namespace : urn:example:quotes
// ************************************************************************ //
class Quote : public Stamped {
private:
  UnicodeString   Fexchange;
  bool            Fexchange_Specified;
  UnicodeString   Fsymbol;
  TXSDecimal*     Fprice;
  Currency        Fcurrency;
  Array_Of_string Ftags;
  bool            Ftags_Specified;
  void __fastcall Setexchange(int Index, UnicodeString _prop_val)
  {  Fexchange = _prop_val; Fexchange_Specified = true;  }
  bool __fastcall exchange_Specified(int Index)
  {  return Fexchange_Specified;  } 
  void __fastcall Settags(int Index, Array_Of_string _prop_val)
  {  Ftags = _prop_val; Ftags_Specified = true;  }
  bool __fastcall tags_Specified(int Index)
  {  return Ftags_Specified;  } 

public:
  __fastcall ~Quote();
__published:
  SOAP_PROPERTY(__property UnicodeString   exchange = { index=(IS_ATTR | IS_OPTN), read=Fexchange, write=Setexchange, stored = exchange_Specified });
  SOAP_PROPERTY(__property UnicodeString     symbol = { read=Fsymbol, write=Fsymbol });
  SOAP_PROPERTY(__property TXSDecimal*      price = { read=Fprice, write=Fprice });
  SOAP_PROPERTY(__property Currency     currency = { read=Fcurrency, write=Fcurrency });
  SOAP_PROPERTY(__property Array_Of_string       tags = { index=(IS_OPTN | IS_UNBD), read=Ftags, write=Settags, stored = tags_Specified });
};


typedef DynamicArray<Quote*>      Array_Of_Quote; /* "urn:example:quotes"[GblUbnd] */

// ************************************************************************ //
// Namespace : urn:example:stockquote
// soapAction: urn:example:stockquote/%operationName%
// transport : http://schemas.xmlsoap.org/soap/http
// style     : document
// use       : literal
// binding   : StockQuoteBinding
// service   : StockQuoteService
// port      : StockQuotePort
// URL       : http://quotes.example.invalid/StockQuote.asmx
// ************************************************************************ //
__interface INTERFACE_UUID("{DC636C47-AC05-4C0B-B3C7-9B8B8ADA38F0}") StockQuotePortType : public IInvokable
{
public:

    // Headers: session:pIn
  virtual Quote*          GetQuote(const UnicodeString symbol, const Currency currency) = 0; 

    // Headers: session:pIn
  virtual Array_Of_Quote  GetHistory(UnicodeString& symbol, const int days) = 0; 
};
typedef OrnithInterface<StockQuotePortType> _di_StockQuotePortType;

_di_StockQuotePortType GetStockQuotePortType(bool useWSDL=false, System::String addr= System::String(), Soaphttpclient::THTTPRIO* HTTPRIO=0);


};     // NS_StockQuoteIntf

#if !defined(NO_IMPLICIT_NAMESPACE_USE)
using  namespace NS_StockQuoteIntf;
#endif



#endif // StockQuoteIntfH
