// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Photos.wsdl
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfAutoInitMembers+, wfMapArraysToClasses+, wfProcessOptionalNillable-]
// Version  : 1.0
// ( - Lit-use)
// ************************************************************************ //

unit PhotosIntf;

interface

uses Soap.InvokeRegistry, Soap.SOAPHTTPClient, System.Types, Soap.XSBuiltIns;

type


  PhotoStore = interface(IInvokable)
  ['{624B5711-5C94-6682-DEC2-C77E23D2F19F}']
    function  Upload(const title: string; const image: TSOAPAttachment): Integer; stdcall;
  end;

function GetPhotoStore(UseWSDL: Boolean=System.False; Addr: string=''; HTTPRIO: THTTPRIO = nil): PhotoStore;


implementation
  uses System.SysUtils;

function GetPhotoStore(UseWSDL: Boolean; Addr: string; HTTPRIO: THTTPRIO): PhotoStore;
const
  defWSDL = '<fixtures>/Photos.wsdl';
  defURL  = 'http://photos.example.invalid/soap';
  defSvc  = 'PhotoService';
  defPrt  = 'PhotoPort';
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
    Result := (RIO as PhotoStore);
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
  InvRegistry.RegisterInterface(TypeInfo(PhotoStore), 'urn:example:photos', 'UTF-8');
  InvRegistry.RegisterDefaultSOAPAction(TypeInfo(PhotoStore), 'Upload');
  InvRegistry.RegisterInvokeOptions(TypeInfo(PhotoStore), ioLiteral);
  InvRegistry.RegisterParamInfo(TypeInfo(PhotoStore), 'Upload', 'image', '',
                                '[Namespace="urn:kx-soap-runtime-types"]');

end.