unit ItemDetail1;

interface

uses
  Winapi.Windows, Winapi.Messages, System.SysUtils, System.Variants, System.Classes, Loom.Graphics,
  Loom.Controls, Loom.Forms, Loom.Dialogs, Loom.ExtCtrls, Loom.StdCtrls, Loom.ActnList,
  Loom.Touch.GestureMgr, System.Actions;

type
  TDetailForm = class(TForm)
    HeaderPanel: TPanel;
    BackImage: TImage;
    TitleLabel: TLabel;
    ItemImage: TImage;
    ItemTitle: TLabel;
    Memo1: TMemo;
    Memo2: TMemo;
    Memo3: TMemo;
    Memo4: TMemo;
    AppBar: TPanel;
    CloseImage: TImage;
    ActionList1: TActionList;
    Action1: TAction;
    GestureManager1: TGestureManager;
    procedure FormCreate(Sender: TObject);
    procedure FormShow(Sender: TObject);
    procedure FormResize(Sender: TObject);
    procedure FormKeyDown(Sender: TObject; var Key: Word; Shift: TShiftState);
    procedure FormGesture(Sender: TObject; const EventInfo: TGestureEventInfo; var Handled: Boolean);
    procedure Action1Execute(Sender: TObject);
    procedure BackImageClick(Sender: TObject);
  private
    procedure AppBarShow(Mode: Integer);
  end;

var
  DetailForm: TDetailForm = nil;

implementation

uses
  Loom.Themes, GroupedItems1;

{$R *.ofm}

const
  AppBarHeight = 75;
  Placeholder = 'Every page of this application is a full-screen window with an application bar. ' +
    'Press Escape to show or hide the bar, or swipe upwards.';

procedure TDetailForm.FormCreate(Sender: TObject);
var
  I: Integer;
begin
  for I := 0 to ComponentCount - 1 do
    if Components[I] is TMemo then
    begin
      TMemo(Components[I]).Color := StyleServices.GetStyleColor(scGenericBackground);
      TMemo(Components[I]).Font.Color := StyleServices.GetStyleFontColor(sfButtonTextNormal);
    end;
  GridForm.PickImageColor(ItemImage, clBtnShadow);
end;

procedure TDetailForm.FormShow(Sender: TObject);
var
  I, K, P: Integer;
begin
  AppBarShow(0);
  P := Pos('_', GridForm.SelectedGroup);
  TitleLabel.Caption := 'Title: ' + Copy(GridForm.SelectedGroup, 1, P - 1);
  ItemTitle.Caption := 'Item Title: ' + Copy(GridForm.SelectedGroup, P + 1, MaxInt);
  for I := 0 to ComponentCount - 1 do
    if Components[I] is TMemo then
    begin
      TMemo(Components[I]).Lines.Clear;
      for K := 1 to 6 do
      begin
        TMemo(Components[I]).Lines.Add(Placeholder);
        TMemo(Components[I]).Lines.Add('');
      end;
    end;
end;

procedure TDetailForm.BackImageClick(Sender: TObject);
begin
  Hide;
  GridForm.BringToFront;
end;

procedure TDetailForm.AppBarShow(Mode: Integer);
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

procedure TDetailForm.Action1Execute(Sender: TObject);
begin
  AppBarShow(-1);
end;

procedure TDetailForm.FormGesture(Sender: TObject; const EventInfo: TGestureEventInfo; var Handled: Boolean);
begin
  AppBarShow(0);
end;

procedure TDetailForm.FormKeyDown(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  if Key = VK_ESCAPE then
    AppBarShow(-1)
  else
    AppBarShow(0);
end;

procedure TDetailForm.FormResize(Sender: TObject);
begin
  AppBar.Left := 0;
  AppBar.Width := AppBar.Parent.ClientWidth;
  AppBar.Height := AppBarHeight;
  AppBar.Top := AppBar.Parent.ClientHeight - AppBarHeight;
  CloseImage.Left := AppBar.Width - CloseImage.Width - 10;
end;

end.
