{ Test stub of the Loom library: the style manager. }
unit Loom.Styles;
{$mode delphi}
interface
type
  TStyleManager = class
    class function TrySetStyle(const Name: string): Boolean;
  end;
implementation
class function TStyleManager.TrySetStyle(const Name: string): Boolean;
begin
  WriteLn('style ', Name);
  Result := True;
end;
end.
