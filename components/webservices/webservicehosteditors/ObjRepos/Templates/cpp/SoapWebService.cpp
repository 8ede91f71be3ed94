// Invokable implementation of I[!InterfaceName] ([!Activation])

#include <vcl.h>
#pragma hdrstop

#include "[!IntfFileName].h"

[!if=(Comments)]
// [!ImplClassName]: the [!Activation] implementation of I[!InterfaceName]
[!endif]
class [!ImplClassName] : public InvokeRegistry::TInvokableClass, public I[!InterfaceName]
{
public:
// The header template declares the same two methods under the same condition, so both templates
// must change together.
[!if=(Samples)]
  double __stdcall echoDouble(const double Value) { return Value; }
  UnicodeString __stdcall echoString(const UnicodeString Value) { return Value; }
[!endif]

  /* IUnknown */
  HRESULT STDMETHODCALLTYPE QueryInterface(const GUID& IID, void **Obj)
                        { return GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() { return System::TInterfacedObject::_AddRef();  }
  ULONG STDMETHODCALLTYPE Release(){ return System::TInterfacedObject::_Release(); }
};

// Hands out one shared object: the first call creates it and later calls return the same one, so
// any state added to the class is shared between callers.
static void __fastcall [!InterfaceName]Factory(System::TObject* &obj)
{
  // This static reference keeps the count above zero, so the object outlives the callers that
  // release it.
  static _di_I[!InterfaceName] iInstance;
  static [!ImplClassName]* instance = 0;
  if (!instance)
  {
    instance = new [!ImplClassName]();
    instance->GetInterface(iInstance);
  }
  obj = instance;
}

static void Register[!InterfaceName]()
{
[!if=(Comments)]
  // Invokable interfaces and classes must be registered
[!endif]
  InvRegistry()->RegisterInterface(__delphirtti(I[!InterfaceName]));
  InvRegistry()->RegisterInvokableClass(__classid([!ImplClassName]), [!InterfaceName]Factory);
}
#pragma startup Register[!InterfaceName] 32
