unit Unit1;

interface

uses
  System.SysUtils, System.Classes,
  DadoVAD.Comp.Client, Skyhold.Resource.DataSet,
  Skyhold.Resource;

type
  [ResourceName('shop api')]
  TShopapiResource = class(TDataModule)
    DVConnection1: TDVConnection;
    qryOrders: TDVQuery;
    [ResourceSuffix('Orders')]
    dsrOrders: TSkyholdDataSetResource;
    qryOrderDetails: TDVQuery;
    [ResourceSuffix('OrderDetails')]
    dsrOrderDetails: TSkyholdDataSetResource;

  published
    procedure Get(const AContext: TEndpointContext; const ARequest: TEndpointRequest; const AResponse: TEndpointResponse);
    [ResourceSuffix('{item}')]
    procedure GetItem(const AContext: TEndpointContext; const ARequest: TEndpointRequest; const AResponse: TEndpointResponse);
  end;

procedure Register;

implementation

{%CLASSGROUP 'System.Classes.TPersistent'}

{$R *.ofm}

procedure Register;
begin
  RegisterResource(TypeInfo(TShopapiResource));
end;

end.
