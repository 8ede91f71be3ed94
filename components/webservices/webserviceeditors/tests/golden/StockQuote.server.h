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

#ifndef   StockQuoteIntfH
#define   StockQuoteIntfH

#include <System.hpp>
#include <Soap.InvokeRegistry.hpp>
#include <Soap.XSBuiltIns.hpp>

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

class SOAP_REMOTABLE_CLASS Stamped;
class SOAP_REMOTABLE_CLASS UnknownSymbol;
class SOAP_REMOTABLE_CLASS session;
class SOAP_REMOTABLE_CLASS Quote;

enum Currency   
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
  TXSDateTime* __fastcall Getstamp()
  {  return Fstamp;  }
  void __fastcall Setstamp(TXSDateTime* _prop_val)
  {  Fstamp = _prop_val;  }
__published:
  SOAP_PROPERTY(__property TXSDateTime*      stamp = { read=Fstamp, write=Setstamp });
};



class UnknownSymbol : public ERemotableException {
private:
  UnicodeString   Fsymbol;
  UnicodeString __fastcall Getsymbol()
  {  return Fsymbol;  }
  void __fastcall Setsymbol(UnicodeString _prop_val)
  {  Fsymbol = _prop_val;  }
__published:
  SOAP_PROPERTY(__property UnicodeString     symbol = { read=Fsymbol, write=Setsymbol });
};



class session : public TSOAPHeader {
private:
  UnicodeString   FValue;
  UnicodeString __fastcall GetValue()
  {  return FValue;  }
  void __fastcall SetValue(UnicodeString _prop_val)
  {  FValue = _prop_val;  }
__published:
  SOAP_PROPERTY(__property UnicodeString      Value = { read=FValue, write=SetValue });
};


typedef DynamicArray<UnicodeString> Array_Of_string; 

class Quote : public Stamped {
private:
  UnicodeString   Fexchange;
  bool            Fexchange_Specified;
  UnicodeString   Fsymbol;
  TXSDecimal*     Fprice;
  Currency        Fcurrency;
  Array_Of_string Ftags;
  bool            Ftags_Specified;
  UnicodeString __fastcall Getexchange(int Index)
  {  return Fexchange;  }
  void __fastcall Setexchange(int Index, UnicodeString _prop_val)
  {  Fexchange = _prop_val; Fexchange_Specified = true;  }
  bool __fastcall exchange_Specified(int Index)
  {  return Fexchange_Specified;  } 
  UnicodeString __fastcall Getsymbol()
  {  return Fsymbol;  }
  void __fastcall Setsymbol(UnicodeString _prop_val)
  {  Fsymbol = _prop_val;  }
  TXSDecimal* __fastcall Getprice()
  {  return Fprice;  }
  void __fastcall Setprice(TXSDecimal* _prop_val)
  {  Fprice = _prop_val;  }
  Currency __fastcall Getcurrency()
  {  return Fcurrency;  }
  void __fastcall Setcurrency(Currency _prop_val)
  {  Fcurrency = _prop_val;  }
  Array_Of_string __fastcall Gettags(int Index)
  {  return Ftags;  }
  void __fastcall Settags(int Index, Array_Of_string _prop_val)
  {  Ftags = _prop_val; Ftags_Specified = true;  }
  bool __fastcall tags_Specified(int Index)
  {  return Ftags_Specified;  } 
__published:
  SOAP_PROPERTY(__property UnicodeString   exchange = { index=(IS_ATTR | IS_OPTN), read=Fexchange, write=Setexchange, stored = exchange_Specified });
  SOAP_PROPERTY(__property UnicodeString     symbol = { read=Fsymbol, write=Setsymbol });
  SOAP_PROPERTY(__property TXSDecimal*      price = { read=Fprice, write=Setprice });
  SOAP_PROPERTY(__property Currency     currency = { read=Fcurrency, write=Setcurrency });
  SOAP_PROPERTY(__property Array_Of_string       tags = { index=(IS_OPTN | IS_UNBD), read=Ftags, write=Settags, stored = tags_Specified });
};


typedef DynamicArray<Quote*>      Array_Of_Quote; 

__interface INTERFACE_UUID("{DC636C47-AC05-4C0B-B3C7-9B8B8ADA38F0}") StockQuotePortType : public IInvokable
{
public:
  virtual Quote*          GetQuote(const UnicodeString symbol, const Currency currency) = 0; 
  virtual Array_Of_Quote  GetHistory(UnicodeString& symbol, const int days) = 0; 
};
typedef OrnithInterface<StockQuotePortType> _di_StockQuotePortType;



#endif // StockQuoteIntfH
