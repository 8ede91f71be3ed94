{ Test stub of the ZUV library: forms, frames and the application object. }
unit ZUV.Forms;
{$mode delphi}
interface
uses Classes, ZUV.Controls;
type
  TForm = class(TControl);
  TFrame = class(TControl);
  TApplication = class
    procedure Initialize;
    procedure Run;
  end;
var
  Application: TApplication;
implementation
procedure TApplication.Initialize;
begin
end;
procedure TApplication.Run;
begin
  WriteLn('run');
end;
initialization
  Application := TApplication.Create;
finalization
  Application.Free;
end.
