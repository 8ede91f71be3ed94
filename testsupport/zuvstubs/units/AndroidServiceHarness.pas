{ Test harness: makes the generated service data modules and prints their
  classes and ancestors. }
program AndroidServiceHarness;
{$mode delphi}
uses Classes, PlainSvc, IntentSvc;
var
  A: TPlainSvcDM;
  B: TIntentSvcDM;
begin
  A := TPlainSvcDM.Create(nil);
  B := TIntentSvcDM.Create(nil);
  WriteLn(A.ClassName, '<', A.ClassParent.ClassName, ' ', B.ClassName, '<', B.ClassParent.ClassName);
end.
