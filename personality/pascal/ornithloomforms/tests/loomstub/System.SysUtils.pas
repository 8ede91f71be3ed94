{ Test stub: the class library's SysUtils under its dotted name. }
unit System.SysUtils;
{$mode delphi}
interface
function IntToStr(Value: Integer): string;
implementation
uses SysUtils;
function IntToStr(Value: Integer): string;
begin
  Result := SysUtils.IntToStr(Value);
end;
end.
