// The HTTP remote interface object as generated factories use it (C++
// face): it hands out no interface, so a factory answers an empty one.
#ifndef KX_SOAP_CPPFACE_SOAPHTTPCLIENT_HPP
#define KX_SOAP_CPPFACE_SOAPHTTPCLIENT_HPP

#include <System.hpp>

namespace Soaphttpclient {
class THTTPRIO : public System::TInterfacedObject {
public:
    explicit THTTPRIO(void* owner) { (void)owner; }
    template <class T>
    void QueryInterface(OrnithInterface<T>& out)
    {
        out.reset(nullptr);
    }
    System::String WSDLLocation, Service, Port, URL;
};
} // namespace Soaphttpclient

#endif
