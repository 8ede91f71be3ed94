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

unit StockQuoteIntf;

interface

uses Soap.InvokeRegistry, Soap.SOAPHTTPClient, System.Types, Soap.XSBuiltIns;

const
  IS_OPTN = $0001;
  IS_UNBD = $0002;
  IS_ATTR = $0010;


type

  Stamped              = class;               
  UnknownSymbol        = class;               
  session              = class;               
  Quote                = class;               

  Currency = (EUR, USD, JPY);


  Stamped = class(TRemotable)
  private
    Fstamp: TXSDateTime;
    function  Getstamp: TXSDateTime;
    procedure Setstamp(const ATXSDateTime: TXSDateTime);
  published
    property stamp: TXSDateTime  read Getstamp write Setstamp;
  end;


  UnknownSymbol = class(ERemotableException)
  private
    Fsymbol: string;
    function  Getsymbol: string;
    procedure Setsymbol(const Astring: string);
  published
    property symbol: string  read Getsymbol write Setsymbol;
  end;


  session = class(TSOAPHeader)
  private
    FValue: string;
    function  GetValue: string;
    procedure SetValue(const Astring: string);
  published
    property Value: string  read GetValue write SetValue;
  end;

  Array_Of_string = array of string;          

  Quote = class(Stamped)
  private
    Fexchange: string;
    Fexchange_Specified: boolean;
    Fsymbol: string;
    Fprice: TXSDecimal;
    Fcurrency: Currency;
    Ftags: Array_Of_string;
    Ftags_Specified: boolean;
    function  Getexchange(Index: Integer): string;
    procedure Setexchange(Index: Integer; const Astring: string);
    function  exchange_Specified(Index: Integer): boolean;
    function  Getsymbol: string;
    procedure Setsymbol(const Astring: string);
    function  Getprice: TXSDecimal;
    procedure Setprice(const ATXSDecimal: TXSDecimal);
    function  Getcurrency: Currency;
    procedure Setcurrency(const ACurrency: Currency);
    function  Gettags(Index: Integer): Array_Of_string;
    procedure Settags(Index: Integer; const AArray_Of_string: Array_Of_string);
    function  tags_Specified(Index: Integer): boolean;
  published
    property exchange: string           Index (IS_ATTR or IS_OPTN) read Getexchange write Setexchange stored exchange_Specified;
    property symbol:   string           read Getsymbol write Setsymbol;
    property price:    TXSDecimal       read Getprice write Setprice;
    property currency: Currency         read Getcurrency write Setcurrency;
    property tags:     Array_Of_string  Index (IS_OPTN or IS_UNBD) read Gettags write Settags stored tags_Specified;
  end;

  Array_Of_Quote = array of Quote;            

  StockQuotePortType = interface(IInvokable)
  ['{DC636C47-AC05-4C0B-B3C7-9B8B8ADA38F0}']
    function  GetQuote(const symbol: string; const currency: Currency): Quote; stdcall;
    function  GetHistory(var symbol: string; const days: Integer): Array_Of_Quote; stdcall;
  end;



implementation

type

  StockQuotePortTypeImpl = class(TInvokableClass, StockQuotePortType)
  public
    { StockQuotePortType }
    function  GetQuote(const symbol: string; const currency: Currency): Quote; stdcall;
    function  GetHistory(var symbol: string; const days: Integer): Array_Of_Quote; stdcall;
  end;

function StockQuotePortTypeImpl.GetQuote(const symbol: string; const currency: Currency): Quote;
begin
  { TODO - Implement method GetQuote }
end;

function StockQuotePortTypeImpl.GetHistory(var symbol: string; const days: Integer): Array_Of_Quote;
begin
  { TODO - Implement method GetHistory }
end;

function Stamped.Getstamp: TXSDateTime;
begin
  Result := Fstamp;
end;

procedure Stamped.Setstamp(const ATXSDateTime: TXSDateTime);
begin
  Fstamp := ATXSDateTime;
end;

function UnknownSymbol.Getsymbol: string;
begin
  Result := Fsymbol;
end;

procedure UnknownSymbol.Setsymbol(const Astring: string);
begin
  Fsymbol := Astring;
end;

function session.GetValue: string;
begin
  Result := FValue;
end;

procedure session.SetValue(const Astring: string);
begin
  FValue := Astring;
end;

function Quote.Getexchange(Index: Integer): string;
begin
  Result := Fexchange;
end;

procedure Quote.Setexchange(Index: Integer; const Astring: string);
begin
  Fexchange := Astring;
  Fexchange_Specified := True;
end;

function Quote.exchange_Specified(Index: Integer): boolean;
begin
  Result := Fexchange_Specified;
end;

function Quote.Getsymbol: string;
begin
  Result := Fsymbol;
end;

procedure Quote.Setsymbol(const Astring: string);
begin
  Fsymbol := Astring;
end;

function Quote.Getprice: TXSDecimal;
begin
  Result := Fprice;
end;

procedure Quote.Setprice(const ATXSDecimal: TXSDecimal);
begin
  Fprice := ATXSDecimal;
end;

function Quote.Getcurrency: Currency;
begin
  Result := Fcurrency;
end;

procedure Quote.Setcurrency(const ACurrency: Currency);
begin
  Fcurrency := ACurrency;
end;

function Quote.Gettags(Index: Integer): Array_Of_string;
begin
  Result := Ftags;
end;

procedure Quote.Settags(Index: Integer; const AArray_Of_string: Array_Of_string);
begin
  Ftags := AArray_Of_string;
  Ftags_Specified := True;
end;

function Quote.tags_Specified(Index: Integer): boolean;
begin
  Result := Ftags_Specified;
end;

initialization
  InvRegistry.RegisterInterface(TypeInfo(StockQuotePortType), 'urn:example:stockquote', 'UTF-8');
  InvRegistry.RegisterInvokableClass(StockQuotePortTypeImpl);
  InvRegistry.RegisterMethodInfo(TypeInfo(StockQuotePortType), 'GetQuote', '',
                                 '[ReturnName="Result"]');
  InvRegistry.RegisterParamInfo(TypeInfo(StockQuotePortType), 'GetQuote', 'currency', '',
                                '[Namespace="urn:example:quotes"]');
  InvRegistry.RegisterParamInfo(TypeInfo(StockQuotePortType), 'GetQuote', 'Result_', 'Result',
                                '[Namespace="urn:example:quotes"]');
  InvRegistry.RegisterMethodInfo(TypeInfo(StockQuotePortType), 'GetHistory', '',
                                 '[ReturnName="quotes"]', IS_UNBD);
  InvRegistry.RegisterParamInfo(TypeInfo(StockQuotePortType), 'GetHistory', 'quotes', '',
                                '[Namespace="urn:example:quotes"]', IS_UNBD);
  InvRegistry.RegisterHeaderClass(TypeInfo(StockQuotePortType), session, hmtRequest, False);
  InvRegistry.RegisterException(TypeInfo(StockQuotePortType), UnknownSymbol);
  RemClassRegistry.RegisterXSClass(Stamped, 'urn:example:quotes', 'Stamped');
  RemClassRegistry.RegisterXSInfo(TypeInfo(Currency), 'urn:example:quotes', 'Currency');
  RemClassRegistry.RegisterXSClass(UnknownSymbol, 'urn:example:stockquote', 'UnknownSymbol');
  RemClassRegistry.RegisterXSClass(session, 'urn:example:stockquote', 'session');
  RemClassRegistry.RegisterSerializeOptions(session, [soSimpleWrapper]);
  RemClassRegistry.RegisterXSInfo(TypeInfo(Array_Of_string), 'http://www.w3.org/2001/XMLSchema', 'Array_Of_string');
  RemClassRegistry.RegisterXSClass(Quote, 'urn:example:quotes', 'Quote');
  RemClassRegistry.RegisterXSInfo(TypeInfo(Array_Of_Quote), 'urn:example:quotes', 'Array_Of_Quote');

end.