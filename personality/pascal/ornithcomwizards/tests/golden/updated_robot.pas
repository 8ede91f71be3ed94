unit Unit1;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  ComObj, ActiveX, Server1_TLB, StdLoom;

type
  TRobot = class(TAutoObject, IRobot)
  protected
    procedure Walk(Steps: Integer); safecall;
    function Get_Speed: Double; safecall;
    procedure Set_Speed(Value: Double); safecall;

  end;

implementation

uses ComServ;

procedure TRobot.Walk(Steps: Integer);
begin

end;

function TRobot.Get_Speed: Double;
begin

end;

procedure TRobot.Set_Speed(Value: Double);
begin

end;

initialization
  TAutoObjectFactory.Create(ComServer, TRobot, Class_Robot,
    ciMultiInstance, tmApartment);
end.
