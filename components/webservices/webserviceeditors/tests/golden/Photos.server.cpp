// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Photos.wsdl
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfServer+, wfTypesInNamespace-, wfUseSettersAndGetters+, wfUseScopedEnumeration-]
// Version  : 1.0
// ( - Lit-use)
// ************************************************************************ //

#include <System.hpp>
#pragma hdrstop

#include "PhotosIntf.h"


class TPhotoStoreImpl : public InvokeRegistry::TInvokableClass, public PhotoStore
{
public:

  /* PhotoStore */
  int             Upload(const UnicodeString title, const TSOAPAttachment* image); 

  /* IUnknown */
  HRESULT STDMETHODCALLTYPE QueryInterface(const GUID& IID, void **Obj)
                        { return GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() { return System::TInterfacedObject::_AddRef();  }
  ULONG STDMETHODCALLTYPE Release(){ return System::TInterfacedObject::_Release(); }
};

int TPhotoStoreImpl::Upload(const UnicodeString title, const TSOAPAttachment* image)
{
  /* TODO : Implement WebService method Upload */
  return 123456789;
}

// ************************************************************************ //
// This routine registers the interfaces and types exposed by the WebService.
// ************************************************************************ //
static void RegTypes()
{
  InvRegistry()->RegisterInterface(__ornithrtti(PhotoStore), L"urn:example:photos", L"UTF-8");
  InvRegistry()->RegisterInvokableClass(__classid(TPhotoStoreImpl));
  InvRegistry()->RegisterDefaultSOAPAction(__ornithrtti(PhotoStore), L"Upload");
  InvRegistry()->RegisterParamInfo(__ornithrtti(PhotoStore), "Upload", "image", L"",
                                   L"[Namespace='urn:kx-soap-runtime-types']");
  InvRegistry()->RegisterInvokableClass(__classid(TPhotoStoreImpl));
}
#pragma startup RegTypes 32
