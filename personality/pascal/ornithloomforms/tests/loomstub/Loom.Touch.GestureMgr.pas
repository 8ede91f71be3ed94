{ Test stub of the Loom library: the gesture manager and gesture events. }
unit Loom.Touch.GestureMgr;
{$mode delphi}
interface
uses Classes;
type
  TGestureManager = class(TComponent);
  TGestureEventInfo = record
    GestureID: Integer;
  end;
implementation
end.
