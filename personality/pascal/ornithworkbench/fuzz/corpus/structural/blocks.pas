(€procedure P;
begin
  try
    repeat
      case X of 1: Exit; end;
    until Done;
  finally asm nop end
  end;
end;
