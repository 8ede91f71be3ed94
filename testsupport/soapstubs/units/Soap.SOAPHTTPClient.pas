{ The HTTP remote interface object as generated factories use it (stub):
  it answers no interface, so a factory hands back nil. }
unit Soap.SOAPHTTPClient;

{$M+}

interface

type
  THTTPRIO = class(TInterfacedObject, IInterface)
  private
    FWSDLLocation, FService, FPort, FURL: string;
  public
    constructor Create(AOwner: TObject);
    property WSDLLocation: string read FWSDLLocation write FWSDLLocation;
    property Service: string read FService write FService;
    property Port: string read FPort write FPort;
    property URL: string read FURL write FURL;
  end;

implementation

constructor THTTPRIO.Create(AOwner: TObject);
begin
  inherited Create;
end;

end.
