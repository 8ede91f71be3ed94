{ Test stub of the Loom library: action lists and actions. }
unit Loom.ActnList;
{$mode delphi}
interface
uses Classes;
type
  TActionList = class(TComponent);
  TAction = class(TComponent)
  public
    OnExecute: TNotifyEvent;
  end;
implementation
end.
