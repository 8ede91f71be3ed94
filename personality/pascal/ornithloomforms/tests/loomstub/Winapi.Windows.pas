{ Test stub of the Loom library's platform unit: what the generated tile
  pages use of it (key codes and rectangles). }
unit Winapi.Windows;
{$mode delphi}
interface
const
  VK_ESCAPE = 27;
type
  TRect = record
    Left, Top, Right, Bottom: Integer;
  end;
function Rect(ALeft, ATop, ARight, ABottom: Integer): TRect;
implementation
function Rect(ALeft, ATop, ARight, ABottom: Integer): TRect;
begin
  Result.Left := ALeft;
  Result.Top := ATop;
  Result.Right := ARight;
  Result.Bottom := ABottom;
end;
end.
