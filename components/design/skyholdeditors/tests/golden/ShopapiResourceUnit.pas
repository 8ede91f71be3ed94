unit Unit1;

interface

uses
  System.SysUtils, System.Classes,
  Skyhold.Resource;

type
  [ResourceName('shop api')]
  TShopapiResource = class
  published
    procedure Get(const AContext: TEndpointContext; const ARequest: TEndpointRequest; const AResponse: TEndpointResponse);
    [ResourceSuffix('{item}')]
    procedure GetItem(const AContext: TEndpointContext; const ARequest: TEndpointRequest; const AResponse: TEndpointResponse);
  end;

procedure Register;

implementation

procedure Register;
begin
  RegisterResource(TypeInfo(TShopapiResource));
end;

end.
