unit GroupedItems1;

interface

uses
  Winapi.Windows, Winapi.Messages, System.SysUtils, System.Variants, System.Classes, Loom.Graphics,
  Loom.Controls, Loom.Forms, Loom.Dialogs, Loom.ExtCtrls, Loom.StdCtrls, Loom.ActnList,
  Loom.Touch.GestureMgr, System.Actions;

type
  TGridForm = class(TForm)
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
    FGroups: array[1..3] of TPanel;
    FImages: array[0..9] of TImage;
    procedure AppBarShow(Mode: Integer);
    procedure ItemImageClick(Sender: TObject);
    procedure MakeGroups;
  public
    SelectedGroup: string;
    procedure PickImageColor(Image: TImage; Colour: TColor);
  end;

var
  GridForm: TGridForm;

implementation

uses
  ItemDetail1;

{$R *.ofm}

const
  AppBarHeight = 75;
  ItemCounts: array[1..3] of Integer = (3, 2, 5);

procedure TGridForm.MakeGroups;
var
  G, I, N: Integer;
  Group, Item: TPanel;
  Flow: TFlowPanel;
  Image: TImage;
  Lbl: TLabel;
begin
  N := 0;
  for G := 1 to 3 do
  begin
    Group := TPanel.Create(Self);
    Group.Name := 'GroupPanel' + IntToStr(G);
    Group.Caption := '';
    Group.Parent := ScrollBox1;
    Group.Align := alLeft;
    Group.Width := 420;
    FGroups[G] := Group;
    Lbl := TLabel.Create(Self);
    Lbl.Parent := Group;
    Lbl.Align := alTop;
    Lbl.Caption := 'Group Title: ' + IntToStr(G);
    Flow := TFlowPanel.Create(Self);
    Flow.Parent := Group;
    Flow.Align := alClient;
    for I := 1 to ItemCounts[G] do
    begin
      Item := TPanel.Create(Self);
      Item.Name := 'GroupPanel' + IntToStr(G) + '_' + IntToStr(I);
      Item.Caption := '';
      Item.Parent := Flow;
      Item.Width := 400;
      Item.Height := 120;
      Image := TImage.Create(Self);
      Image.Parent := Item;
      Image.SetBounds(5, 5, 110, 110);
      Image.OnClick := ItemImageClick;
      FImages[N] := Image;
      Inc(N);
      Lbl := TLabel.Create(Self);
      Lbl.Parent := Item;
      Lbl.SetBounds(125, 10, 270, 30);
      Lbl.Caption := 'Item Title: ' + IntToStr(I);
      Lbl := TLabel.Create(Self);
      Lbl.Parent := Item;
      Lbl.SetBounds(125, 45, 270, 30);
      Lbl.Caption := 'Item subtitle: ' + IntToStr(I);
    end;
  end;
end;

procedure TGridForm.FormCreate(Sender: TObject);
begin
  MakeGroups;
end;

procedure TGridForm.FormShow(Sender: TObject);
begin
  AppBarShow(0);
end;

procedure TGridForm.CloseImageClick(Sender: TObject);
begin
  Application.Terminate;
end;

procedure TGridForm.PickImageColor(Image: TImage; Colour: TColor);
begin
  Image.Canvas.Brush.Style := bsSolid;
  Image.Canvas.Brush.Color := Colour;
  Image.Canvas.FillRect(Rect(0, 0, Image.Width, Image.Height));
  Image.Refresh;
end;

procedure TGridForm.ScrollBox1Resize(Sender: TObject);
const
  Colours: array[0..2] of TColor = (clBtnShadow, clInactiveCaption, cl3DLight);
var
  G, I: Integer;
begin
  for G := 1 to 3 do
    if FGroups[G] <> nil then
      FGroups[G].Height := ScrollBox1.ClientHeight - 10;
  for I := 0 to 9 do
    if FImages[I] <> nil then
      PickImageColor(FImages[I], Colours[I mod 3]);
end;

procedure TGridForm.ItemImageClick(Sender: TObject);
begin
  SelectedGroup := TImage(Sender).Parent.Name;
  if DetailForm = nil then
    DetailForm := TDetailForm.Create(Self);
  DetailForm.Show;
  DetailForm.BringToFront;
end;

procedure TGridForm.AppBarShow(Mode: Integer);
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

procedure TGridForm.Action1Execute(Sender: TObject);
begin
  AppBarShow(-1);
end;

procedure TGridForm.FormGesture(Sender: TObject; const EventInfo: TGestureEventInfo; var Handled: Boolean);
begin
  AppBarShow(0);
end;

procedure TGridForm.FormKeyDown(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  if Key = VK_ESCAPE then
    AppBarShow(-1)
  else
    AppBarShow(0);
end;

procedure TGridForm.FormResize(Sender: TObject);
begin
  AppBar.Left := 0;
  AppBar.Width := AppBar.Parent.ClientWidth;
  AppBar.Height := AppBarHeight;
  AppBar.Top := AppBar.Parent.ClientHeight - AppBarHeight;
  CloseImage.Left := AppBar.Width - CloseImage.Width - 10;
end;

end.
