{ Test stub of the Loom library: forms and frames (a hook fills a new form's fields, as
  reading its form file would, and runs its OnCreate handler), scroll boxes
  and the application object. }
unit Loom.Forms;
{$mode delphi}
interface
uses Classes, Loom.Controls;
type
  TScrollBox = class(TWinControl);
  TForm = class;
  TFormCreatedHook = procedure(Form: TForm);
  TForm = class(TWinControl)
  public
    constructor Create(AOwner: TComponent); override;
    procedure Show;
    procedure Hide;
    procedure Handler(const Name: string);
  end;
  TFrame = class(TWinControl);
  TApplication = class
    Terminated, UseTilescapeUI, MainFormOnTaskbar: Boolean;
    Title: string;
    procedure Initialize;
    procedure Run;
    procedure Terminate;
  end;
var
  Application: TApplication;
  FormCreatedHook: TFormCreatedHook;
implementation
constructor TForm.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Visible := False;
  if Assigned(FormCreatedHook) then FormCreatedHook(Self);
  Handler('FormCreate');
end;
procedure TForm.Handler(const Name: string);
var
  M: TMethod;
begin
  M.Code := MethodAddress(Name);
  M.Data := Self;
  if M.Code <> nil then TNotifyEvent(M)(Self);
end;
procedure TForm.Show;
begin
  Visible := True;
  Handler('FormShow');
end;
procedure TForm.Hide;
begin
  Visible := False;
end;
procedure TApplication.Initialize;
begin
end;
procedure TApplication.Run;
begin
  WriteLn('run ', Title);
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
