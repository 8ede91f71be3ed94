// ************************************************************************ //
// The types declared in this file were generated from data read from the
// WSDL File described below:
// WSDL     : <fixtures>/SelfImport.wsdl
// Encoding : UTF-8
// Version  : 1.0
// ( - )
// ************************************************************************ //

unit SelfImportIntf;

interface

uses Soap.InvokeRegistry, Soap.SOAPHTTPClient, System.Types, Soap.XSBuiltIns;

{ No supported Bindings found in document }

implementation
  uses System.SysUtils;

initialization

end.