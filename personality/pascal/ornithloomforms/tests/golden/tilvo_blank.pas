unit Unit1;

interface

uses
  Winapi.Windows, Winapi.Messages, System.SysUtils, System.Variants, System.Classes, Loom.Graphics,
  Loom.Controls, Loom.Forms, Loom.Dialogs, Loom.ExtCtrls, Loom.StdCtrls, Loom.ActnList,
  Loom.Touch.GestureMgr, System.Actions;

type
  TForm1 = class(TForm)
    AppBar: TPanel;
    CloseImage: TImage;
    ActionList1: TActionList;
    Action1: TAction;
    GestureManager1: TGestureManager;
    procedure CloseImageClick(Sender: TObject);
    procedure FormResize(Sender: TObject);
    procedure FormKeyDown(Sender: TObject; var Key: Word; Shift: TShiftState);
    procedure FormGesture(Sender: TObject; const EventInfo: TGestureEventInfo; var Handled: Boolean);
    procedure Action1Execute(Sender: TObject);
  private
    procedure AppBarShow(Mode: Integer);
  end;

var
  Form1: TForm1;

implementation

{$R *.ofm}

const
  AppBarHeight = 75;

procedure TForm1.CloseImageClick(Sender: TObject);
begin
  Application.Terminate;
end;

procedure TForm1.AppBarShow(Mode: Integer);
begin
  if Mode = -1 then
    Mode := Ord(not AppBar.Visible);
  if Mode = 0 then
    AppBar.Visible := False
  else
  begin
    AppBar.Visible := True;
    AppBar.BringToFront;
  end;
end;

procedure TForm1.Action1Execute(Sender: TObject);
begin
  AppBarShow(-1);
end;

procedure TForm1.FormGesture(Sender: TObject; const EventInfo: TGestureEventInfo; var Handled: Boolean);
begin
  AppBarShow(0);
end;

procedure TForm1.FormKeyDown(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  if Key = VK_ESCAPE then
    AppBarShow(-1)
  else
    AppBarShow(0);
end;

procedure TForm1.FormResize(Sender: TObject);
begin
  AppBar.Left := 0;
  AppBar.Width := ClientWidth;
  AppBar.Height := AppBarHeight;
  AppBar.Top := ClientHeight - AppBarHeight;
  CloseImage.Left := AppBar.Width - CloseImage.Width - 10;
end;

end.
