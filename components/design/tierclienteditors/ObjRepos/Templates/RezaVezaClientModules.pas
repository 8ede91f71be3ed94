[!if=(RezaVezaModuleSource)]
unit %0:s;

interface

uses
  System.SysUtils, System.Classes, [!ProxyUnit];

type
  T%1:s = class(T%2:s)
[!if=(DSRestConnection)]
    DSRestConnection1: TDSRestConnection;
[!endif]
[!if=(SQLConnection)]
    SQLConnection1: TSQLConnection;
[!endif]
  private
    FInstanceOwner: Boolean;
[!Fields]
[!MethodsDecl]
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    property InstanceOwner: Boolean read FInstanceOwner write FInstanceOwner;
[!Properties]
  end;

var
  %1:s: T%1:s;

implementation

{%%CLASSGROUP '[!Framework]'}

{$R *.ofm}

constructor T%1:s.Create(AOwner: TComponent);
begin
  inherited;
  FInstanceOwner := True;
end;

destructor T%1:s.Destroy;
begin
[!FreeFields]
  inherited;
end;

[!MethodsImpl]
end.
[!endif]
[!if=(RezaVezaModuleOFMSource)]
object %0:s: T%0:s
  Height = 271
  Width = 415
[!if=(DSRestConnection)]
  object DSRestConnection1: TDSRestConnection
    Host = '[!HostName]'
    Port = [!PortNumber]
    Protocol = '[!CommunicationProtocol]'
    UrlPath = '[!UrlPath]'
    Context = '[!RezaVezaContext]'
    RESTContext = '[!RezaVezaRESTContext]'
    UserName = '[!UserName]'
    Password = '[!Password]'
    UniqueId = '[!UniqueID]'
    LoginPrompt = False
  end
[!endif]
[!if=(SQLConnection)]
  object SQLConnection1: TSQLConnection
    DriverName = 'RezaVeza'
    LoginPrompt = False
    Params.Strings = (
      'DriverName=RezaVeza'
      'HostName=[!HostName]'
      'Port=[!PortNumber]'
      'CommunicationProtocol=[!CommunicationProtocol]'
      'URLPath=[!UrlPath]'
      'DSAuthenticationUser=[!UserName]'
      'DSAuthenticationPassword=[!Password]'
      'DatasnapContext=[!RezaVezaContext]'
      'ConnectionString=[!ConnectionString]')
    UniqueId = '[!UniqueID]'
  end
[!endif]
end
[!endif]
