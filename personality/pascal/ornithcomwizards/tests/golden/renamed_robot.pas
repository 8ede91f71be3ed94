unit Unit1;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  ComObj, ActiveX, Factory_TLB, StdLoom;

type
  TRobot = class(TAutoObject, IRobot, IArm)
  protected
    procedure Run(Fast: WordBool); safecall;

  end;

implementation

uses ComServ;

procedure TRobot.Run(Fast: WordBool);
begin
end;

initialization
  TAutoObjectFactory.Create(ComServer, TRobot, Class_Robot,
    ciMultiInstance, tmApartment);
end.
