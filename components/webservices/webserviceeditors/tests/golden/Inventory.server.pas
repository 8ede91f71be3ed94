// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Inventory.wsdl
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfServer+, wfTypesInNamespace-, wfUseSettersAndGetters+, wfUseScopedEnumeration-]
// Version  : 1.0
// ( - Unql)
// ************************************************************************ //

unit InventoryIntf;

interface

uses Soap.InvokeRegistry, Soap.SOAPHTTPClient, System.Types, Soap.XSBuiltIns;

type

  Item                 = class;               


  Item = class(TRemotable)
  private
    Fsku: string;
    Fcount: Integer;
    function  Getsku: string;
    procedure Setsku(const Astring: string);
    function  Getcount: Integer;
    procedure Setcount(const AInteger: Integer);
  published
    property sku:   string   read Getsku write Setsku;
    property count: Integer  read Getcount write Setcount;
  end;

  ArrayOfItem = array of Item;                

  InventoryPort = interface(IInvokable)
  ['{6EFEE911-4DE9-1DEA-7F65-5B88C231A72B}']
    function  ListItems(const shelf: string): ArrayOfItem; stdcall;
    function  Count(const sku: string): Integer; overload;  stdcall;
    function  Count(const sku: string; const shelf: string): Integer; overload;  stdcall;
  end;



implementation

type

  InventoryPortImpl = class(TInvokableClass, InventoryPort)
  public
    { InventoryPort }
    function  ListItems(const shelf: string): ArrayOfItem; stdcall;
    function  Count(const sku: string): Integer; overload;  stdcall;
    function  Count(const sku: string; const shelf: string): Integer; overload;  stdcall;
  end;

function InventoryPortImpl.ListItems(const shelf: string): ArrayOfItem;
begin
  { TODO - Implement method ListItems }
end;

function InventoryPortImpl.Count(const sku: string): Integer; overload; 
begin
  { TODO - Implement method Count }
end;

function InventoryPortImpl.Count(const sku: string; const shelf: string): Integer; overload; 
begin
  { TODO - Implement method Count }
end;

function Item.Getsku: string;
begin
  Result := Fsku;
end;

procedure Item.Setsku(const Astring: string);
begin
  Fsku := Astring;
end;

function Item.Getcount: Integer;
begin
  Result := Fcount;
end;

procedure Item.Setcount(const AInteger: Integer);
begin
  Fcount := AInteger;
end;

initialization
  InvRegistry.RegisterInterface(TypeInfo(InventoryPort), 'urn:example:inventory', 'UTF-8');
  InvRegistry.RegisterInvokableClass(InventoryPortImpl);
  RemClassRegistry.RegisterXSClass(Item, 'urn:example:inventory', 'Item');
  RemClassRegistry.RegisterXSInfo(TypeInfo(ArrayOfItem), 'urn:example:inventory', 'ArrayOfItem');

end.