unit Asp;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  ComObj, ActiveX, AspTlb, Server1_TLB;

type
  TPage = class(TASPObject, IPage)
  end;

implementation

uses ComServ;

initialization
  TAutoObjectFactory.Create(ComServer, TPage, Class_Page,
    ciMultiInstance, tmApartment);
end.
