{ Test stub of the ZUV library: forms (created with their named child
  controls, as reading their form file would), frames, form families and
  the application object. }
unit ZUV.Forms;
{$mode delphi}
interface
uses Classes, ZUV.Controls, ZUV.StdCtrls;
type
  TForm = class(TControl)
  public
    Closed: Boolean;
    constructor Create(AOwner: TComponent); override;
    procedure Close;
  end;
  TFrame = class(TControl);
  TApplication = class
    Terminated: Boolean;
    Families: string;
    procedure Initialize;
    procedure RegisterFormFamily(const Name: string; const Forms: array of TComponentClass);
    procedure Run;
    procedure Terminate;
  end;
var
  Application: TApplication;
implementation
uses ZUV.Layouts;
constructor TForm.Create(AOwner: TComponent);
var
  P: ^TObject;
begin
  inherited Create(AOwner);
  { What reading the form file does for the field the handlers use. }
  P := FieldAddress('ToolbarPopup');
  if P <> nil then P^ := TPopup.Create(Self);
end;
procedure TForm.Close;
begin
  Closed := True;
end;
procedure TApplication.Initialize;
begin
end;
procedure TApplication.RegisterFormFamily(const Name: string; const Forms: array of TComponentClass);
var
  I: Integer;
begin
  for I := Low(Forms) to High(Forms) do
    Families := Families + Name + '=' + Forms[I].ClassName + ';';
end;
procedure TApplication.Run;
begin
  WriteLn('run ', Families);
end;
procedure TApplication.Terminate;
begin
  Terminated := True;
end;
initialization
  Application := TApplication.Create;
finalization
  Application.Free;
end.
