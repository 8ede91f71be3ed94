// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Inventory.wsdl
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfServer+, wfTypesInNamespace-, wfUseSettersAndGetters+, wfUseScopedEnumeration-]
// Version  : 1.0
// ( - Unql)
// ************************************************************************ //

#ifndef   InventoryIntfH
#define   InventoryIntfH

#include <System.hpp>
#include <Soap.InvokeRegistry.hpp>
#include <Soap.XSBuiltIns.hpp>

#if !defined(SOAP_REMOTABLE_CLASS)
#define SOAP_REMOTABLE_CLASS __declspec(ornithclass)
#endif
#if !defined(SOAP_PROPERTY)
#define SOAP_PROPERTY(...) __VA_ARGS__
#endif
class SOAP_REMOTABLE_CLASS Item;


class Item : public TRemotable {
private:
  UnicodeString   Fsku;
  int             Fcount;
  UnicodeString __fastcall Getsku()
  {  return Fsku;  }
  void __fastcall Setsku(UnicodeString _prop_val)
  {  Fsku = _prop_val;  }
  int __fastcall Getcount()
  {  return Fcount;  }
  void __fastcall Setcount(int _prop_val)
  {  Fcount = _prop_val;  }
__published:
  SOAP_PROPERTY(__property UnicodeString        sku = { read=Fsku, write=Setsku });
  SOAP_PROPERTY(__property int             count = { read=Fcount, write=Setcount });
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



#endif // InventoryIntfH
