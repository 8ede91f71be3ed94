unit GroupedItems1;

interface

uses
  Winapi.Windows, Winapi.Messages, System.SysUtils, System.Variants, System.Classes, Loom.Graphics,
  Loom.Controls, Loom.Forms, Loom.Dialogs, Loom.ExtCtrls, Loom.StdCtrls, Loom.ActnList,
  Loom.Touch.GestureMgr, System.Actions;

type
  TSplitForm = class(TForm)
    TitleLabel: TLabel;
    ScrollBox1: TScrollBox;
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
    procedure CloseImageClick(Sender: TObject);
    procedure ScrollBox1Resize(Sender: TObject);
  private
    FImages: array[1..5] of TImage;
    procedure AppBarShow(Mode: Integer);
    procedure ItemImageClick(Sender: TObject);
  public
    SelectedGroup: string;
    procedure PickImageColor(Image: TImage; Colour: TColor);
  end;

var
  SplitForm: TSplitForm;

implementation

uses
  SplitItemDetail1;

{$R *.ofm}

const
  AppBarHeight = 75;

procedure TSplitForm.FormCreate(Sender: TObject);
var
  I: Integer;
  Item: TPanel;
  Lbl: TLabel;
begin
  for I := 1 to 5 do
  begin
    Item := TPanel.Create(Self);
    Item.Name := 'GroupPanel1_' + IntToStr(I);
    Item.Caption := '';
    Item.Parent := ScrollBox1;
    Item.Align := alTop;
    Item.Height := 130;
    FImages[I] := TImage.Create(Self);
    FImages[I].Parent := Item;
    FImages[I].SetBounds(5, 5, 120, 120);
    FImages[I].OnClick := ItemImageClick;
    Lbl := TLabel.Create(Self);
    Lbl.Parent := Item;
    Lbl.SetBounds(135, 10, 300, 30);
    Lbl.Caption := 'Group Title: ' + IntToStr(I);
    Lbl := TLabel.Create(Self);
    Lbl.Parent := Item;
    Lbl.SetBounds(135, 45, 300, 30);
    Lbl.Caption := 'Group subtitle: ' + IntToStr(I);
  end;
end;

procedure TSplitForm.FormShow(Sender: TObject);
begin
  AppBarShow(0);
end;

procedure TSplitForm.CloseImageClick(Sender: TObject);
begin
  Application.Terminate;
end;

procedure TSplitForm.PickImageColor(Image: TImage; Colour: TColor);
begin
  Image.Canvas.Brush.Style := bsSolid;
  Image.Canvas.Brush.Color := Colour;
  Image.Canvas.FillRect(Rect(0, 0, Image.Width, Image.Height));
  Image.Refresh;
end;

procedure TSplitForm.ScrollBox1Resize(Sender: TObject);
const
  Colours: array[1..5] of TColor = (clBtnShadow, clInactiveCaption, cl3DLight, clBtnShadow, clBtnShadow);
var
  I: Integer;
begin
  for I := 1 to 5 do
    if FImages[I] <> nil then
      PickImageColor(FImages[I], Colours[I]);
end;

procedure TSplitForm.ItemImageClick(Sender: TObject);
begin
  SelectedGroup := TImage(Sender).Parent.Name;
  if DetailForm = nil then
    DetailForm := TDetailForm.Create(Self);
  DetailForm.Show;
  DetailForm.BringToFront;
end;

procedure TSplitForm.AppBarShow(Mode: Integer);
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

procedure TSplitForm.Action1Execute(Sender: TObject);
begin
  AppBarShow(-1);
end;

procedure TSplitForm.FormGesture(Sender: TObject; const EventInfo: TGestureEventInfo; var Handled: Boolean);
begin
  AppBarShow(0);
end;

procedure TSplitForm.FormKeyDown(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  if Key = VK_ESCAPE then
    AppBarShow(-1)
  else
    AppBarShow(0);
end;

procedure TSplitForm.FormResize(Sender: TObject);
begin
  AppBar.Left := 0;
  AppBar.Width := AppBar.Parent.ClientWidth;
  AppBar.Height := AppBarHeight;
  AppBar.Top := AppBar.Parent.ClientHeight - AppBarHeight;
  CloseImage.Left := AppBar.Width - CloseImage.Width - 10;
end;

end.
