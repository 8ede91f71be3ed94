// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Photos.wsdl
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfAutoInitMembers+, wfMapArraysToClasses+, wfProcessOptionalNillable-]
// Version  : 1.0
// ( - Lit-use)
// ************************************************************************ //

#include <System.hpp>
#pragma hdrstop

#include "PhotosIntf.h"



namespace NS_PhotosIntf {

_di_PhotoStore GetPhotoStore(bool useWSDL, System::String addr, Soaphttpclient::THTTPRIO* HTTPRIO)
{
  static const char* defWSDL= "<fixtures>/Photos.wsdl";
  static const char* defURL = "http://photos.example.invalid/soap";
  static const char* defSvc = "PhotoService";
  static const char* defPrt = "PhotoPort";
  if (addr=="")
    addr = useWSDL ? defWSDL : defURL;
  Soaphttpclient::THTTPRIO* rio = HTTPRIO ? HTTPRIO : new Soaphttpclient::THTTPRIO(0);
  if (useWSDL) {
    rio->WSDLLocation = addr;
    rio->Service = defSvc;
    rio->Port = defPrt;
  } else {
    rio->URL = addr;
  }
  _di_PhotoStore service;
  rio->QueryInterface(service);
  if (!service && !HTTPRIO)
    delete rio;
  return service;
}


// ************************************************************************ //
// This routine registers the interfaces and types exposed by the WebService.
// ************************************************************************ //
static void RegTypes()
{
  InvRegistry()->RegisterInterface(__ornithrtti(PhotoStore), L"urn:example:photos", L"UTF-8");
  InvRegistry()->RegisterDefaultSOAPAction(__ornithrtti(PhotoStore), L"Upload");
  InvRegistry()->RegisterInvokeOptions(__ornithrtti(PhotoStore), ioLiteral);
  InvRegistry()->RegisterParamInfo(__ornithrtti(PhotoStore), "Upload", "image", L"",
                                   L"[Namespace='urn:kx-soap-runtime-types']");
}
#pragma startup RegTypes 32

};     // NS_PhotosIntf

