{ Uses a generated ZUV form unit (Unit1, form Form1) and frame unit (Unit2,
  frame Frame2) over the stub library. }
program ZuvFrameHarness;
{$mode delphi}
uses
  ZUV.Forms, Unit1, Unit2;
var
  Frame: TFrame2;
begin
  Form1 := TForm1.Create(nil);
  if not (Form1 is TForm) then begin WriteLn('not a form'); Halt(1); end;
  Frame := TFrame2.Create(nil);
  if not (Frame is TFrame) then begin WriteLn('not a frame'); Halt(1); end;
  Frame.Free;
  Form1.Free;
  WriteLn('OK');
end.
