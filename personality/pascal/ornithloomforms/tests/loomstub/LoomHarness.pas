{ Uses the generated Loom form and frame units over the stub library. }
program LoomHarness;
{$mode delphi}
uses
  Loom.Forms, PageHarness, Unit1, Unit2;
var
  Frame: TFrame2;
begin
  Form1 := TForm1.Create(nil);
  Check(Form1 is TForm, 'a form');
  Frame := TFrame2.Create(nil);
  Check(Frame is TFrame, 'a frame');
  Frame.Free;
  Form1.Free;
  WriteLn('OK');
end.
