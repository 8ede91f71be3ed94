unit AccountImpl;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  ActiveX, Mtsobj, Mtx, ComObj, Server1_TLB;

type
  TAccount = class(TMtsAutoObject, IAccount)
  protected

  end;

implementation

uses ComServ;

initialization
  TAutoObjectFactory.Create(ComServer, TAccount, Class_Account,
    ciMultiInstance, tmApartment);
end.
