// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Inventory.wsdl
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfServer+, wfTypesInNamespace-, wfUseSettersAndGetters+, wfUseScopedEnumeration-]
// Version  : 1.0
// ( - Unql)
// ************************************************************************ //

#include <System.hpp>
#pragma hdrstop

#include "InventoryIntf.h"


class TInventoryPortImpl : public InvokeRegistry::TInvokableClass, public InventoryPort
{
public:

  /* InventoryPort */
  ArrayOfItem     ListItems(const UnicodeString shelf); 
  int             Count(const UnicodeString sku); 
  int             Count(const UnicodeString sku, const UnicodeString shelf); 

  /* IUnknown */
  HRESULT STDMETHODCALLTYPE QueryInterface(const GUID& IID, void **Obj)
                        { return GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() { return System::TInterfacedObject::_AddRef();  }
  ULONG STDMETHODCALLTYPE Release(){ return System::TInterfacedObject::_Release(); }
};

ArrayOfItem TInventoryPortImpl::ListItems(const UnicodeString shelf)
{
  /* TODO : Implement WebService method ListItems */
  ArrayOfItem _out;
  return _out;
}

int TInventoryPortImpl::Count(const UnicodeString sku)
{
  /* TODO : Implement WebService method Count */
  return 123456789;
}

int TInventoryPortImpl::Count(const UnicodeString sku, const UnicodeString shelf)
{
  /* TODO : Implement WebService method Count */
  return 123456789;
}

// ************************************************************************ //
// This routine registers the interfaces and types exposed by the WebService.
// ************************************************************************ //
static void RegTypes()
{
  InvRegistry()->RegisterInterface(__ornithrtti(InventoryPort), L"urn:example:inventory", L"UTF-8");
  InvRegistry()->RegisterInvokableClass(__classid(TInventoryPortImpl));
  RemClassRegistry()->RegisterXSClass(__classid(Item), L"urn:example:inventory", L"Item");
  RemClassRegistry()->RegisterXSInfo(__ornithrtti(ArrayOfItem), L"urn:example:inventory", L"ArrayOfItem");
  InvRegistry()->RegisterInvokableClass(__classid(TInventoryPortImpl));
}
#pragma startup RegTypes 32
