unit Unit2;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  ComObj, ActiveX, AxCtrls, Classes,
  Server1_TLB;

type
  TRobot = class(TAutoObject, IConnectionPointContainer, IRobot)
  private
    FConnectionPoints: TConnectionPoints;
    FConnectionPoint: TConnectionPoint;
    FEvents: IRobotEvents;
    { note: FEvents keeps a single event sink.  For more than one sink,
      walk FConnectionPoint.SinkList. }
  public
    procedure Initialize; override;
  protected
    property ConnectionPoints: TConnectionPoints read FConnectionPoints
      implements IConnectionPointContainer;
    procedure EventSinkChanged(const EventSink: IUnknown); override;
  end;

implementation

uses ComServ;

procedure TRobot.EventSinkChanged(const EventSink: IUnknown);
begin
  FEvents := EventSink as IRobotEvents;
end;

procedure TRobot.Initialize;
begin
  inherited Initialize;
  FConnectionPoints := TConnectionPoints.Create(Self);
  if AutoFactory.EventTypeInfo <> nil then
    FConnectionPoint := FConnectionPoints.CreateConnectionPoint(
      AutoFactory.EventIID, ckSingle, EventConnect)
  else FConnectionPoint := nil;
end;

initialization
  TAutoObjectFactory.Create(ComServer, TRobot, Class_Robot,
    ciSingleInstance, tmFree);
end.
