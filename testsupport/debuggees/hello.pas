{ Test debuggee: a small Pascal program with a record, a string and a procedure. }
program hello;

type
  TItem = record
    Count: Integer;
    Name: ShortString;
  end;

var
  Item: TItem;
  I: Integer;

procedure Bump(var A: TItem; By: Integer);
begin
  A.Count := A.Count + By;   { BUMP_LINE }
end;

begin
  Item.Count := 1;
  Item.Name := 'first';
  for I := 1 to 3 do
    Bump(Item, I);
  WriteLn(Item.Name, ' ', Item.Count);
end.
