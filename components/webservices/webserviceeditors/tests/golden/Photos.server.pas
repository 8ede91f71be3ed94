// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Photos.wsdl
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfServer+, wfTypesInNamespace-, wfUseSettersAndGetters+, wfUseScopedEnumeration-]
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



implementation

type

  PhotoStoreImpl = class(TInvokableClass, PhotoStore)
  public
    { PhotoStore }
    function  Upload(const title: string; const image: TSOAPAttachment): Integer; stdcall;
  end;

function PhotoStoreImpl.Upload(const title: string; const image: TSOAPAttachment): Integer;
begin
  { TODO - Implement method Upload }
end;

initialization
  InvRegistry.RegisterInterface(TypeInfo(PhotoStore), 'urn:example:photos', 'UTF-8');
  InvRegistry.RegisterInvokableClass(PhotoStoreImpl);
  InvRegistry.RegisterDefaultSOAPAction(TypeInfo(PhotoStore), 'Upload');
  InvRegistry.RegisterParamInfo(TypeInfo(PhotoStore), 'Upload', 'image', '',
                                '[Namespace="urn:kx-soap-runtime-types"]');

end.