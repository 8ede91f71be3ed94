begin
x := 1;y
{$IFDEF A}(*$I x.inc*)
 end.