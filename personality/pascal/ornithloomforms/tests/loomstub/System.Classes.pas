{ Test stub: the class library's Classes under its dotted name. }
unit System.Classes;
{$mode delphi}
interface
uses Classes;
type
  TComponent = Classes.TComponent;
  TComponentClass = Classes.TComponentClass;
  TShiftState = Classes.TShiftState;
  TNotifyEvent = Classes.TNotifyEvent;
  TStrings = Classes.TStrings;
  TStringList = Classes.TStringList;
implementation
end.
