// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/Inventory.wsdl
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfAutoInitMembers+, wfMapArraysToClasses+, wfProcessOptionalNillable-]
// Version  : 1.0
// ( - Unql)
// ************************************************************************ //

#include <System.hpp>
#pragma hdrstop

#include "InventoryIntf.h"



namespace NS_InventoryIntf {

_di_InventoryPort GetInventoryPort(bool useWSDL, System::String addr, Soaphttpclient::THTTPRIO* HTTPRIO)
{
  static const char* defWSDL= "<fixtures>/Inventory.wsdl";
  static const char* defURL = "http://inventory.example.invalid/soap";
  static const char* defSvc = "InventoryService";
  static const char* defPrt = "InventoryPort";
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
  _di_InventoryPort service;
  rio->QueryInterface(service);
  if (!service && !HTTPRIO)
    delete rio;
  return service;
}


__fastcall Item::Item()
{
}

// ************************************************************************ //
// This routine registers the interfaces and types exposed by the WebService.
// ************************************************************************ //
static void RegTypes()
{
  InvRegistry()->RegisterInterface(__ornithrtti(InventoryPort), L"urn:example:inventory", L"UTF-8");
  InvRegistry()->RegisterAllSOAPActions(__ornithrtti(InventoryPort), L"|urn:example:inventory#ListItems|urn:example:inventory#Count1|urn:example:inventory#Count2");
  RemClassRegistry()->RegisterXSClass(__classid(Item), L"urn:example:inventory", L"Item");
  RemClassRegistry()->RegisterXSInfo(__ornithrtti(ArrayOfItem), L"urn:example:inventory", L"ArrayOfItem");
}
#pragma startup RegTypes 32

};     // NS_InventoryIntf

