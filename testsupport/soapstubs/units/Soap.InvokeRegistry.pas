{ The SOAP runtime's registries and base classes as generated units use
  them (stub): every registration call is accepted and counted. }
unit Soap.InvokeRegistry;

{$M+}

interface

uses System.Types;

type
  TSerializationOption = (soParamHolder, soReserved1, soInlineArray, soLiteralParam, soSimpleWrapper);
  TSerializationOptions = set of TSerializationOption;
  TIntfInvokeOption = (ioReserved0, ioDocument, ioLiteral, ioReserved3, ioReserved4, ioReserved5,
                       ioReserved6, ioReserved7, ioReserved8, ioSOAP12);
  eHeaderMethodType = (hmtAll, hmtRequest, hmtResponse);

  TRemotable = class(TObject)
  protected
    FSerializationOptions: TSerializationOptions;
  public
    constructor Create; virtual;
  end;
  TRemotableClass = class of TRemotable;

  TSOAPHeader = class(TRemotable);
  TSOAPHeaderClass = class of TSOAPHeader;

  ERemotableException = class(TRemotable);
  ERemotableExceptionClass = class of ERemotableException;

  TSOAPAttachment = class(TRemotable);
  TXMLData = class(TRemotable);

  IInvokable = interface(IInterface)
  end;

  TInvokableClass = class(TInterfacedObject)
  end;
  TInvokableClassClass = class of TInvokableClass;

  TRemotableClassRegistry = class
  public
    procedure RegisterXSClass(AClass: TClass; const URI: string = ''; const Name: string = '';
                              const ExtName: string = '');
    procedure RegisterXSInfo(Info: Pointer; const URI: string = ''; const Name: string = '';
                             const ExtName: string = '');
    procedure RegisterExternalPropName(Info: Pointer; const InternalName, ExternalName: string);
    procedure RegisterSerializeOptions(AClass: TClass; Options: TSerializationOptions); overload;
    procedure RegisterSerializeOptions(Info: Pointer; Options: TSerializationOptions); overload;
  end;

  TInvokableClassRegistry = class
  public
    procedure RegisterInterface(Info: Pointer; const Namespace: string = ''; const WSDLEncoding: string = '';
                                const Doc: string = ''; const ExtName: string = '');
    procedure RegisterInvokableClass(AClass: TInvokableClassClass);
    procedure RegisterDefaultSOAPAction(Info: Pointer; const DefSOAPAction: string);
    procedure RegisterAllSOAPActions(Info: Pointer; const SOAPActions: string);
    procedure RegisterInvokeOptions(Info: Pointer; Option: TIntfInvokeOption);
    procedure RegisterMethodInfo(Info: Pointer; const InternalName, ExternalName, InfoText: string;
                                 Flags: Integer = 0);
    procedure RegisterParamInfo(Info: Pointer; const MethodName, ParamName, ExternalParamName, InfoText: string;
                                Flags: Integer = 0);
    procedure RegisterHeaderClass(Info: Pointer; AClass: TClass; const Name, Namespace: string); overload;
    procedure RegisterHeaderClass(Info: Pointer; AClass: TClass; MethodType: eHeaderMethodType;
                                  Required: Boolean); overload;
    procedure RegisterHeaderMethod(Info: Pointer; AClass: TClass; const MethodName: string;
                                   MethodType: eHeaderMethodType; Required: Boolean);
    procedure RegisterException(Info: Pointer; AClass: TClass);
    procedure RegisterExceptionMethod(Info: Pointer; AClass: TClass; const MethodName: string);
  end;

function RemClassRegistry: TRemotableClassRegistry;
function InvRegistry: TInvokableClassRegistry;

var
  RegistrationCount: Integer = 0;

implementation

var
  FRemClassRegistry: TRemotableClassRegistry = nil;
  FInvRegistry: TInvokableClassRegistry = nil;

function RemClassRegistry: TRemotableClassRegistry;
begin
  if FRemClassRegistry = nil then
    FRemClassRegistry := TRemotableClassRegistry.Create;
  Result := FRemClassRegistry;
end;

function InvRegistry: TInvokableClassRegistry;
begin
  if FInvRegistry = nil then
    FInvRegistry := TInvokableClassRegistry.Create;
  Result := FInvRegistry;
end;

constructor TRemotable.Create;
begin
  inherited Create;
end;

procedure TRemotableClassRegistry.RegisterXSClass(AClass: TClass; const URI, Name, ExtName: string);
begin
  Inc(RegistrationCount);
end;

procedure TRemotableClassRegistry.RegisterXSInfo(Info: Pointer; const URI, Name, ExtName: string);
begin
  Inc(RegistrationCount);
end;

procedure TRemotableClassRegistry.RegisterExternalPropName(Info: Pointer; const InternalName, ExternalName: string);
begin
  Inc(RegistrationCount);
end;

procedure TRemotableClassRegistry.RegisterSerializeOptions(AClass: TClass; Options: TSerializationOptions);
begin
  Inc(RegistrationCount);
end;

procedure TRemotableClassRegistry.RegisterSerializeOptions(Info: Pointer; Options: TSerializationOptions);
begin
  Inc(RegistrationCount);
end;

procedure TInvokableClassRegistry.RegisterInterface(Info: Pointer; const Namespace, WSDLEncoding, Doc, ExtName: string);
begin
  Inc(RegistrationCount);
end;

procedure TInvokableClassRegistry.RegisterInvokableClass(AClass: TInvokableClassClass);
begin
  Inc(RegistrationCount);
end;

procedure TInvokableClassRegistry.RegisterDefaultSOAPAction(Info: Pointer; const DefSOAPAction: string);
begin
  Inc(RegistrationCount);
end;

procedure TInvokableClassRegistry.RegisterAllSOAPActions(Info: Pointer; const SOAPActions: string);
begin
  Inc(RegistrationCount);
end;

procedure TInvokableClassRegistry.RegisterInvokeOptions(Info: Pointer; Option: TIntfInvokeOption);
begin
  Inc(RegistrationCount);
end;

procedure TInvokableClassRegistry.RegisterMethodInfo(Info: Pointer; const InternalName, ExternalName, InfoText: string;
  Flags: Integer);
begin
  Inc(RegistrationCount);
end;

procedure TInvokableClassRegistry.RegisterParamInfo(Info: Pointer; const MethodName, ParamName, ExternalParamName,
  InfoText: string; Flags: Integer);
begin
  Inc(RegistrationCount);
end;

procedure TInvokableClassRegistry.RegisterHeaderClass(Info: Pointer; AClass: TClass; const Name, Namespace: string);
begin
  Inc(RegistrationCount);
end;

procedure TInvokableClassRegistry.RegisterHeaderClass(Info: Pointer; AClass: TClass; MethodType: eHeaderMethodType;
  Required: Boolean);
begin
  Inc(RegistrationCount);
end;

procedure TInvokableClassRegistry.RegisterHeaderMethod(Info: Pointer; AClass: TClass; const MethodName: string;
  MethodType: eHeaderMethodType; Required: Boolean);
begin
  Inc(RegistrationCount);
end;

procedure TInvokableClassRegistry.RegisterException(Info: Pointer; AClass: TClass);
begin
  Inc(RegistrationCount);
end;

procedure TInvokableClassRegistry.RegisterExceptionMethod(Info: Pointer; AClass: TClass; const MethodName: string);
begin
  Inc(RegistrationCount);
end;

end.
