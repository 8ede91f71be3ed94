{ The SOAP runtime's classes for XML Schema types without a scalar
  counterpart (stub). }
unit Soap.XSBuiltIns;

{$M+}

interface

uses Soap.InvokeRegistry;

type
  TRemotableXS = class(TRemotable);
  TXSDecimal = class(TRemotableXS);
  TXSDateTime = class(TRemotableXS);
  TXSDate = class(TRemotableXS);
  TXSTime = class(TRemotableXS);
  TXSDuration = class(TRemotableXS);
  TXSHexBinary = class(TRemotableXS);
  TXSString = class(TRemotableXS);
  TXSBoolean = class(TRemotableXS);
  TXSInteger = class(TRemotableXS);
  TXSLong = class(TRemotableXS);
  TXSSmallInt = class(TRemotableXS);
  TXSShortInt = class(TRemotableXS);
  TXSSingle = class(TRemotableXS);
  TXSDouble = class(TRemotableXS);
  TXSCardinal = class(TRemotableXS);

implementation

end.
