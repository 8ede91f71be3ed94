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

class SOAP_REMOTABLE_CLASS Stamped;
class SOAP_REMOTABLE_CLASS UnknownSymbol;
class SOAP_REMOTABLE_CLASS session;
class SOAP_REMOTABLE_CLASS Quote;

enum class Currency   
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


class Stamped : public TRemotable {
private:
  TXSDateTime*    Fstamp;

public:
  __fastcall  Stamped();
  __fastcall ~Stamped();
__published:
  SOAP_PROPERTY(__property TXSDateTime*      stamp = { read=Fstamp, write=Fstamp });
};



class UnknownSymbol : public ERemotableException {
private:
  UnicodeString   Fsymbol;

public:
  __fastcall  UnknownSymbol();
__published:
  SOAP_PROPERTY(__property UnicodeString     symbol = { read=Fsymbol, write=Fsymbol });
};



class session : public TSOAPHeader {
private:
  UnicodeString   FValue;

public:
  __fastcall  session();
__published:
  SOAP_PROPERTY(__property UnicodeString      Value = { read=FValue, write=FValue });
};


typedef DynamicArray<UnicodeString> Array_Of_string; 

class Quote : public Stamped {
private:
  UnicodeString   Fexchange;
  UnicodeString   Fsymbol;
  TXSDecimal*     Fprice;
  Currency        Fcurrency;
  Array_Of_string Ftags;

public:
  __fastcall  Quote();
  __fastcall ~Quote();
__published:
  SOAP_PROPERTY(__property UnicodeString   exchange = { index=(IS_ATTR | IS_OPTN), read=Fexchange, write=Fexchange });
  SOAP_PROPERTY(__property UnicodeString     symbol = { read=Fsymbol, write=Fsymbol });
  SOAP_PROPERTY(__property TXSDecimal*      price = { read=Fprice, write=Fprice });
  SOAP_PROPERTY(__property Currency     currency = { read=Fcurrency, write=Fcurrency });
  SOAP_PROPERTY(__property Array_Of_string       tags = { index=(IS_OPTN | IS_UNBD), read=Ftags, write=Ftags });
};


typedef DynamicArray<Quote*>      Array_Of_Quote; 

__interface INTERFACE_UUID("{DC636C47-AC05-4C0B-B3C7-9B8B8ADA38F0}") StockQuotePortType : public IInvokable
{
public:
  virtual Quote*          GetQuote(const UnicodeString symbol, const Currency currency) = 0; 
  virtual Array_Of_Quote  GetHistory(UnicodeString& symbol, const int days) = 0; 
};
typedef OrnithInterface<StockQuotePortType> _di_StockQuotePortType;

_di_StockQuotePortType GetStockQuotePortType(bool useWSDL=false, System::String addr= System::String(), Soaphttpclient::THTTPRIO* HTTPRIO=0);


};     // NS_StockQuoteIntf

#if !defined(NO_IMPLICIT_NAMESPACE_USE)
using  namespace NS_StockQuoteIntf;
#endif



#endif // StockQuoteIntfH
