{ Test stub: the class library's Classes under its dotted name. }
unit System.Classes;
{$mode delphi}
interface
uses Classes;
type
  TComponent = Classes.TComponent;
  TNotifyEvent = Classes.TNotifyEvent;
implementation
end.
