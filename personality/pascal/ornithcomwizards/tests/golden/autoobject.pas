unit Unit1;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  ComObj, ActiveX, Server1_TLB;

type
  TRobot = class(TAutoObject, IRobot)
  protected

  end;

implementation

uses ComServ;

initialization
  TAutoObjectFactory.Create(ComServer, TRobot, Class_Robot,
    ciMultiInstance, tmApartment);
end.
