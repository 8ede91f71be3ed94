// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Inventory.wsdl
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfAutoInitMembers+, wfMapArraysToClasses+, wfProcessOptionalNillable-]
// Version  : 1.0
// ( - Unql)
// ************************************************************************ //

#ifndef   InventoryIntfH
#define   InventoryIntfH

#include <System.hpp>
#include <Soap.InvokeRegistry.hpp>
#include <Soap.XSBuiltIns.hpp>
#include <Soap.SOAPHTTPClient.hpp>

#if !defined(SOAP_REMOTABLE_CLASS)
#define SOAP_REMOTABLE_CLASS __declspec(ornithclass)
#endif
#if !defined(SOAP_PROPERTY)
#define SOAP_PROPERTY(...) __VA_ARGS__
#endif

namespace NS_InventoryIntf {

class SOAP_REMOTABLE_CLASS Item;


class Item : public TRemotable {
private:
  UnicodeString   Fsku;
  int             Fcount;

public:
  __fastcall  Item();
__published:
  SOAP_PROPERTY(__property UnicodeString        sku = { read=Fsku, write=Fsku });
  SOAP_PROPERTY(__property int             count = { read=Fcount, write=Fcount });
};


typedef DynamicArray<Item*>       ArrayOfItem;    

__interface INTERFACE_UUID("{6EFEE911-4DE9-1DEA-7F65-5B88C231A72B}") InventoryPort : public IInvokable
{
public:
  virtual ArrayOfItem     ListItems(const UnicodeString shelf) = 0; 
  virtual int             Count(const UnicodeString sku) = 0; 
  virtual int             Count(const UnicodeString sku, const UnicodeString shelf) = 0; 
};
typedef OrnithInterface<InventoryPort> _di_InventoryPort;

_di_InventoryPort GetInventoryPort(bool useWSDL=false, System::String addr= System::String(), Soaphttpclient::THTTPRIO* HTTPRIO=0);


};     // NS_InventoryIntf

#if !defined(NO_IMPLICIT_NAMESPACE_USE)
using  namespace NS_InventoryIntf;
#endif



#endif // InventoryIntfH
