// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Inventory.wsdl
// Encoding : UTF-8
// Version  : 1.0
// ( - Unql)
// ************************************************************************ //

unit InventoryIntf;

interface

uses Soap.InvokeRegistry, Soap.SOAPHTTPClient, System.Types, Soap.XSBuiltIns;

type

  // ************************************************************************ //
  // The following types, referred to in the WSDL document are not being represented
  // in this file. They are either aliases[@] of other types represented or were referred
  // to but never[!] declared in the document. The types from the latter category
  // typically map to predefined/known XML or Vantrel types; however, they could also 
  // indicate incorrect WSDL documents that failed to declare or import a schema type.
  // ************************************************************************ //
  // !:string          - "http://www.w3.org/2001/XMLSchema"[Gbl]
  // !:int             - "http://www.w3.org/2001/XMLSchema"[Gbl]

  Item                 = class;                 { "urn:example:inventory"[GblCplx] }



  // ************************************************************************ //
  // XML       : Item, global, <complexType>
  // Namespace : urn:example:inventory
  // ************************************************************************ //
  Item = class(TRemotable)
  private
    Fsku: string;
    Fcount: Integer;
  published
    property sku:   string   read Fsku write Fsku;
    property count: Integer  read Fcount write Fcount;
  end;

  ArrayOfItem = array of Item;                  { "urn:example:inventory"[GblCplx] }

  // ************************************************************************ //
  // Namespace : urn:example:inventory
  // soapAction: |urn:example:inventory#ListItems|urn:example:inventory#Count1|urn:example:inventory#Count2
  // transport : http://schemas.xmlsoap.org/soap/http
  // style     : rpc
  // use       : encoded
  // binding   : InventoryBinding
  // service   : InventoryService
  // port      : InventoryPort
  // URL       : http://inventory.example.invalid/soap
  // ************************************************************************ //
  InventoryPort = interface(IInvokable)
  ['{6EFEE911-4DE9-1DEA-7F65-5B88C231A72B}']
    function  ListItems(const shelf: string): ArrayOfItem; stdcall;
    function  Count(const sku: string): Integer; overload;  stdcall;
    function  Count(const sku: string; const shelf: string): Integer; overload;  stdcall;
  end;

function GetInventoryPort(UseWSDL: Boolean=System.False; Addr: string=''; HTTPRIO: THTTPRIO = nil): InventoryPort;


implementation
  uses System.SysUtils;

function GetInventoryPort(UseWSDL: Boolean; Addr: string; HTTPRIO: THTTPRIO): InventoryPort;
const
  defWSDL = '<fixtures>/Inventory.wsdl';
  defURL  = 'http://inventory.example.invalid/soap';
  defSvc  = 'InventoryService';
  defPrt  = 'InventoryPort';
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
    Result := (RIO as InventoryPort);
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


initialization
  { InventoryPort }
  InvRegistry.RegisterInterface(TypeInfo(InventoryPort), 'urn:example:inventory', 'UTF-8');
  InvRegistry.RegisterAllSOAPActions(TypeInfo(InventoryPort), '|urn:example:inventory#ListItems|urn:example:inventory#Count1|urn:example:inventory#Count2');
  RemClassRegistry.RegisterXSClass(Item, 'urn:example:inventory', 'Item');
  RemClassRegistry.RegisterXSInfo(TypeInfo(ArrayOfItem), 'urn:example:inventory', 'ArrayOfItem');

end.