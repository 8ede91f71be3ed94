type T = class(TObject)
  procedure P; begin end;
end;
C = class of T;
F = class;
class function T.G: Integer;
begin
  Self.Exit; Break; raise E;
end;
