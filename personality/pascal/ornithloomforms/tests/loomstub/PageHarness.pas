{ Test harness support: fills a new page's published fields as its form
  file would (the pages' own form files are not read by the stubs) and
  checks conditions. }
unit PageHarness;
{$mode delphi}
interface
uses Classes, Loom.Controls, Loom.Forms;
procedure Check(Condition: Boolean; const What: string);
function Field(Form: TComponent; const Name: string): TComponent;
procedure Add(Form: TForm; const Name: string; ClassType: TComponentClass; const ParentName: string);
procedure Bind(Form: TForm; const ControlName, HandlerName: string);
procedure AddAppBar(Form: TForm; const CloseHandler: string);
implementation
uses SysUtils, Loom.ExtCtrls, Loom.ActnList, Loom.Touch.GestureMgr;
procedure Check(Condition: Boolean; const What: string);
begin
  if not Condition then
  begin
    WriteLn('FAIL ', What);
    Halt(1);
  end;
end;
function Field(Form: TComponent; const Name: string): TComponent;
begin
  Result := Form.FindComponent(Name);
  Check(Result <> nil, 'no component ' + Name);
end;
procedure Add(Form: TForm; const Name: string; ClassType: TComponentClass; const ParentName: string);
var
  Slot: ^TComponent;
  C: TComponent;
begin
  Slot := Form.FieldAddress(Name);
  Check(Slot <> nil, 'no field ' + Name + ' in ' + Form.ClassName);
  C := ClassType.Create(Form);
  C.Name := Name;
  if C is TControl then
    if ParentName = '' then
      TControl(C).Parent := Form
    else
      TControl(C).Parent := Field(Form, ParentName) as TWinControl;
  Slot^ := C;
end;
procedure Bind(Form: TForm; const ControlName, HandlerName: string);
var
  M: TMethod;
begin
  M.Code := Form.MethodAddress(HandlerName);
  M.Data := Form;
  Check(M.Code <> nil, 'no handler ' + HandlerName);
  TControl(Field(Form, ControlName)).OnClick := TNotifyEvent(M);
end;
procedure AddAppBar(Form: TForm; const CloseHandler: string);
begin
  Add(Form, 'AppBar', TPanel, '');
  TControl(Field(Form, 'AppBar')).Visible := False;
  Add(Form, 'CloseImage', TImage, 'AppBar');
  Add(Form, 'ActionList1', TActionList, '');
  Add(Form, 'Action1', TAction, '');
  Add(Form, 'GestureManager1', TGestureManager, '');
  Bind(Form, 'CloseImage', CloseHandler);
  Form.SetBounds(0, 0, 1340, 930);
end;
end.
