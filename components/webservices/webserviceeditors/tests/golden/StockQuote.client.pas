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

unit StockQuoteIntf;

interface

uses Soap.InvokeRegistry, Soap.SOAPHTTPClient, System.Types, Soap.XSBuiltIns;

const
  IS_OPTN = $0001;
  IS_UNBD = $0002;
  IS_ATTR = $0010;


type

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

  Stamped              = class;                 { "urn:example:quotes"[GblCplx] }
  UnknownSymbol        = class;                 { "urn:example:stockquote"[Flt][GblElm] }
  session              = class;                 { "urn:example:stockquote"[Hdr][Alias] }
  Quote                = class;                 { "urn:example:quotes"[GblCplx] }

  {$SCOPEDENUMS ON}
  { "urn:example:quotes"[GblSmpl] }
  Currency = (EUR, USD, JPY);

  {$SCOPEDENUMS OFF}



  // ************************************************************************ //
  // XML       : Stamped, global, <complexType>
  // Namespace : urn:example:quotes
  // ************************************************************************ //
  Stamped = class(TRemotable)
  private
    Fstamp: TXSDateTime;
  public
    destructor Destroy; override;
  published
    property stamp: TXSDateTime  read Fstamp write Fstamp;
  end;



  // ************************************************************************ //
  // XML       : UnknownSymbol, global, <element>
  // Namespace : urn:example:stockquote
  // Info      : Fault
  // ************************************************************************ //
  UnknownSymbol = class(ERemotableException)
  private
    Fsymbol: string;
  published
    property symbol: string  read Fsymbol write Fsymbol;
  end;



  // ************************************************************************ //
  // XML       : session, alias
  // Namespace : urn:example:stockquote
  // Serializtn: [soSimpleWrapper]
  // Info      : Header
  // ************************************************************************ //
  session = class(TSOAPHeader)
  private
    FValue: string;
  published
    property Value: string  read FValue write FValue;
  end;

  Array_Of_string = array of string;            { "http://www.w3.org/2001/XMLSchema"[GblUbnd] }


  // ************************************************************************ //
  // XML       : Quote, global, <complexType>
  // Namespace : urn:example:quotes
  // ************************************************************************ //
  Quote = class(Stamped)
  private
    Fexchange: string;
    Fexchange_Specified: boolean;
    Fsymbol: string;
    Fprice: TXSDecimal;
    Fcurrency: Currency;
    Ftags: Array_Of_string;
    Ftags_Specified: boolean;
    procedure Setexchange(Index: Integer; const Astring: string);
    function  exchange_Specified(Index: Integer): boolean;
    procedure Settags(Index: Integer; const AArray_Of_string: Array_Of_string);
    function  tags_Specified(Index: Integer): boolean;
  public
    destructor Destroy; override;
  published
    property exchange: string           Index (IS_ATTR or IS_OPTN) read Fexchange write Setexchange stored exchange_Specified;
    property symbol:   string           read Fsymbol write Fsymbol;
    property price:    TXSDecimal       read Fprice write Fprice;
    property currency: Currency         read Fcurrency write Fcurrency;
    property tags:     Array_Of_string  Index (IS_OPTN or IS_UNBD) read Ftags write Settags stored tags_Specified;
  end;

  Array_Of_Quote = array of Quote;              { "urn:example:quotes"[GblUbnd] }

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
  StockQuotePortType = interface(IInvokable)
  ['{DC636C47-AC05-4C0B-B3C7-9B8B8ADA38F0}']

    // Headers: session:pIn
    function  GetQuote(const symbol: string; const currency: Currency): Quote; stdcall;

    // Headers: session:pIn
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


destructor Stamped.Destroy;
begin
  System.SysUtils.FreeAndNil(Fstamp);
  inherited Destroy;
end;

destructor Quote.Destroy;
begin
  System.SysUtils.FreeAndNil(Fprice);
  inherited Destroy;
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
  { StockQuotePortType }
  InvRegistry.RegisterInterface(TypeInfo(StockQuotePortType), 'urn:example:stockquote', 'UTF-8');
  InvRegistry.RegisterDefaultSOAPAction(TypeInfo(StockQuotePortType), 'urn:example:stockquote/%operationName%');
  InvRegistry.RegisterInvokeOptions(TypeInfo(StockQuotePortType), ioDocument);
  { StockQuotePortType.GetQuote }
  InvRegistry.RegisterMethodInfo(TypeInfo(StockQuotePortType), 'GetQuote', '',
                                 '[ReturnName="Result"]');
  InvRegistry.RegisterHeaderClass(TypeInfo(StockQuotePortType), session, 'session', 'urn:example:stockquote');
  InvRegistry.RegisterParamInfo(TypeInfo(StockQuotePortType), 'GetQuote', 'currency', '',
                                '[Namespace="urn:example:quotes"]');
  InvRegistry.RegisterParamInfo(TypeInfo(StockQuotePortType), 'GetQuote', 'Result_', 'Result',
                                '[Namespace="urn:example:quotes"]');
  { StockQuotePortType.GetHistory }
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