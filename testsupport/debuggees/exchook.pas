{ Test debuggee: a Pascal program that reports a language exception to the
  run-time hook the debugger watches, with a length-prefixed name. }
program exchook;

var
  Counter: LongInt;
  ErrorName: ShortString;

procedure DbgExcNotify(Kind: LongInt; Obj: Pointer; Name: PShortString; Unused: Pointer; Addr: Pointer);
  cdecl; public name '_DbgExcNotify';
begin
  Counter := Counter + Kind;   { HOOK_LINE }
end;

procedure Raise(Code: LongInt);
begin
  DbgExcNotify(Code, @Counter, @ErrorName, nil, @ErrorName);
end;

begin
  ErrorName := 'EPascalError';
  Counter := 1;
  Raise(5);
  Counter := Counter * 2;
  WriteLn(Counter);
end.
