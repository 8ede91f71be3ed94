{ Test stub: the class library's Classes under its dotted name. }
unit System.Classes;
{$mode delphi}
interface
uses Classes;
type
  TComponent = Classes.TComponent;
  TComponentClass = Classes.TComponentClass;
  TNotifyEvent = Classes.TNotifyEvent;
  TShiftState = Classes.TShiftState;
implementation
end.
