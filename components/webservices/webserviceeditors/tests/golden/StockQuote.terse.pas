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

  {$SCOPEDENUMS ON}
  Currency = (EUR, USD, JPY);

  {$SCOPEDENUMS OFF}


  Stamped = class(TRemotable)
  private
    Fstamp: TXSDateTime;
  public
    constructor Create; override;
    destructor Destroy; override;
  published
    property stamp: TXSDateTime  read Fstamp write Fstamp;
  end;


  UnknownSymbol = class(ERemotableException)
  private
    Fsymbol: string;
  public
    constructor Create; override;
  published
    property symbol: string  read Fsymbol write Fsymbol;
  end;


  session = class(TSOAPHeader)
  private
    FValue: string;
  public
    constructor Create; override;
  published
    property Value: string  read FValue write FValue;
  end;

  Array_Of_string = array of string;          

  Quote = class(Stamped)
  private
    Fexchange: string;
    Fsymbol: string;
    Fprice: TXSDecimal;
    Fcurrency: Currency;
    Ftags: Array_Of_string;
  public
    constructor Create; override;
    destructor Destroy; override;
  published
    property exchange: string           Index (IS_ATTR or IS_OPTN) read Fexchange write Fexchange;
    property symbol:   string           read Fsymbol write Fsymbol;
    property price:    TXSDecimal       read Fprice write Fprice;
    property currency: Currency         read Fcurrency write Fcurrency;
    property tags:     Array_Of_string  Index (IS_OPTN or IS_UNBD) read Ftags write Ftags;
  end;

  Array_Of_Quote = array of Quote;            

  StockQuotePortType = interface(IInvokable)
  ['{DC636C47-AC05-4C0B-B3C7-9B8B8ADA38F0}']
    function  GetQuote(const symbol: string; const currency: Currency): Quote; stdcall;
    function  GetHistory(var symbol: string; const days: Integer): Array_Of_Quote; stdcall;
  end;

function GetStockQuotePortType(UseWSDL: Boolean=System.False; Addr: string=''; HTTPRIO: THTTPRIO = nil): StockQuotePortType;


implementation
  uses System.SysUtils;

function GetStockQuotePortType(UseWSDL: Boolean; Addr: string; HTTPRIO: THTTPRIO): StockQuotePortType;
const
  defWSDL = '<fixtures>/StockQuote.wsdl';
  defURL  = 'http://quotes.example.invalid/StockQuote.asmx';
  defSvc  = 'StockQuoteService';
  defPrt  = 'StockQuotePort';
var
  RIO: THTTPRIO;
begin
  Result := nil;
  if (Addr = '') then
  begin
    if UseWSDL then
      Addr := defWSDL
    else
      Addr := defURL;
  end;
  if HTTPRIO = nil then
    RIO := THTTPRIO.Create(nil)
  else
    RIO := HTTPRIO;
  try
    Result := (RIO as StockQuotePortType);
    if UseWSDL then
    begin
      RIO.WSDLLocation := Addr;
      RIO.Service := defSvc;
      RIO.Port := defPrt;
    end else
      RIO.URL := Addr;
  finally
    if (Result = nil) and (HTTPRIO = nil) then
      RIO.Free;
  end;
end;


constructor Stamped.Create;
begin
  inherited Create;
end;

destructor Stamped.Destroy;
begin
  System.SysUtils.FreeAndNil(Fstamp);
  inherited Destroy;
end;

constructor UnknownSymbol.Create;
begin
  inherited Create;
end;

constructor session.Create;
begin
  inherited Create;
end;

constructor Quote.Create;
begin
  inherited Create;
end;

destructor Quote.Destroy;
begin
  System.SysUtils.FreeAndNil(Fprice);
  inherited Destroy;
end;

initialization
  InvRegistry.RegisterInterface(TypeInfo(StockQuotePortType), 'urn:example:stockquote', 'UTF-8');
  InvRegistry.RegisterDefaultSOAPAction(TypeInfo(StockQuotePortType), 'urn:example:stockquote/%operationName%');
  InvRegistry.RegisterInvokeOptions(TypeInfo(StockQuotePortType), ioDocument);
  InvRegistry.RegisterMethodInfo(TypeInfo(StockQuotePortType), 'GetQuote', '',
                                 '[ReturnName="Result"]');
  InvRegistry.RegisterHeaderClass(TypeInfo(StockQuotePortType), session, 'session', 'urn:example:stockquote');
  InvRegistry.RegisterParamInfo(TypeInfo(StockQuotePortType), 'GetQuote', 'currency', '',
                                '[Namespace="urn:example:quotes"]');
  InvRegistry.RegisterParamInfo(TypeInfo(StockQuotePortType), 'GetQuote', 'Result_', 'Result',
                                '[Namespace="urn:example:quotes"]');
  InvRegistry.RegisterMethodInfo(TypeInfo(StockQuotePortType), 'GetHistory', '',
                                 '[ReturnName="quotes"]', IS_UNBD);
  InvRegistry.RegisterParamInfo(TypeInfo(StockQuotePortType), 'GetHistory', 'quotes', '',
                                '[Namespace="urn:example:quotes"]', IS_UNBD);
  RemClassRegistry.RegisterXSClass(Stamped, 'urn:example:quotes', 'Stamped');
  RemClassRegistry.RegisterXSInfo(TypeInfo(Currency), 'urn:example:quotes', 'Currency');
  RemClassRegistry.RegisterXSClass(UnknownSymbol, 'urn:example:stockquote', 'UnknownSymbol');
  RemClassRegistry.RegisterXSClass(session, 'urn:example:stockquote', 'session');
  RemClassRegistry.RegisterSerializeOptions(session, [soSimpleWrapper]);
  RemClassRegistry.RegisterXSInfo(TypeInfo(Array_Of_string), 'http://www.w3.org/2001/XMLSchema', 'Array_Of_string');
  RemClassRegistry.RegisterXSClass(Quote, 'urn:example:quotes', 'Quote');
  RemClassRegistry.RegisterXSInfo(TypeInfo(Array_Of_Quote), 'urn:example:quotes', 'Array_Of_Quote');

end.