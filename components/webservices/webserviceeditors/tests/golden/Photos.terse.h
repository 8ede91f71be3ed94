// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Photos.wsdl
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfAutoInitMembers+, wfMapArraysToClasses+, wfProcessOptionalNillable-]
// Version  : 1.0
// ( - Lit-use)
// ************************************************************************ //

#ifndef   PhotosIntfH
#define   PhotosIntfH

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

namespace NS_PhotosIntf {


__interface INTERFACE_UUID("{624B5711-5C94-6682-DEC2-C77E23D2F19F}") PhotoStore : public IInvokable
{
public:
  virtual int             Upload(const UnicodeString title, const TSOAPAttachment* image) = 0; 
};
typedef OrnithInterface<PhotoStore> _di_PhotoStore;

_di_PhotoStore GetPhotoStore(bool useWSDL=false, System::String addr= System::String(), Soaphttpclient::THTTPRIO* HTTPRIO=0);


};     // NS_PhotosIntf

#if !defined(NO_IMPLICIT_NAMESPACE_USE)
using  namespace NS_PhotosIntf;
#endif



#endif // PhotosIntfH
