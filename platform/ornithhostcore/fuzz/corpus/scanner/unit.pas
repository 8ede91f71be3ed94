unit Shapes;
{$mode objfpc}{$H+}
interface
uses SysUtils, Classes;
type
  TShape = class(TObject)
  private
    FSize: Integer;
  public
    constructor Create(ASize: Integer);
    function Area(const Scale: Double = 1.5e-3): Double; virtual;
    property Size: Integer read FSize write FSize;
  end;
implementation
(* a block comment *)
constructor TShape.Create(ASize: Integer);
begin
  FSize := ASize; // line comment
end;
function TShape.Area(const Scale: Double): Double;
begin
  if FSize <> 0 then Result := FSize * Scale else Exit(0);
  case FSize of 1..2: Result := $FF + &17 + %101; end;
  repeat Dec(FSize) until FSize <= 0;
  Writeln('it''s', #13#$0A, &begin);
end;
end.
