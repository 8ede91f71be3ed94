program P;
uses A in 'a.pas';
procedure X; inline($90/$90);
function Y(const A: array of Integer): Integer; forward;
begin repeat X until True; end.
