// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/SelfImport.wsdl
// Encoding : UTF-8
// Codegen  : [wfVerbose-, wfServer+, wfTypesInNamespace-, wfUseSettersAndGetters+, wfUseScopedEnumeration-]
// Version  : 1.0
// ( - )
// ************************************************************************ //

#include <System.hpp>
#pragma hdrstop

#include "SelfImportIntf.h"


// ************************************************************************ //
// This routine registers the interfaces and types exposed by the WebService.
// ************************************************************************ //
static void RegTypes()
{
}
#pragma startup RegTypes 32
