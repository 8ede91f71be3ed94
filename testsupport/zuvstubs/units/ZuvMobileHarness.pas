{ Test harness: makes the generated HD, HRH and 3D forms as the form files
  would and prints their classes and ancestors. }
program ZuvMobileHarness;
{$mode delphi}
uses Classes, MobileHD, MobileHRH, Mobile3D;
var
  HD: TForm1;
  HRH: TFormHRH1;
  F3D: TForm3D1;
begin
  HD := TForm1.Create(nil);
  HRH := TFormHRH1.Create(nil);
  F3D := TForm3D1.Create(nil);
  WriteLn(HD.ClassName, '<', HD.ClassParent.ClassName, ' ', HRH.ClassName, '<', HRH.ClassParent.ClassName, ' ',
    F3D.ClassName, '<', F3D.ClassParent.ClassName, '<', F3D.ClassParent.ClassParent.ClassName);
end.
