// The implementation of I[!InterfaceName] ([!Activation], [!FrameWorkType])
#include "[!IntfFileName].h"

class [!ImplClassName] : public TServiceObject, public I[!InterfaceName]
{
public:
[!if=(Comments)]
    // 100% of the methods of I[!InterfaceName] go here
[!endif]
[!if=(Samples)]
    String EchoText(const String& value) override { return value; }
[!endif]
};

static const bool Registered[!InterfaceName] = RegisterServiceClass<[!ImplClassName], I[!InterfaceName]>();
