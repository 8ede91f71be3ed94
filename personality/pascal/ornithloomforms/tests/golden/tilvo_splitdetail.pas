unit SplitItemDetail1;

interface

uses
  Winapi.Windows, Winapi.Messages, System.SysUtils, System.Variants, System.Classes, Loom.Graphics,
  Loom.Controls, Loom.Forms, Loom.Dialogs, Loom.ExtCtrls, Loom.StdCtrls, Loom.ActnList,
  Loom.Touch.GestureMgr, System.Actions;

type
  TDetailForm = class(TForm)
    UpperPanel: TPanel;
    BackImage: TImage;
    TitleLabel: TLabel;
    LowerPanel: TPanel;
    ListBox: TScrollBox;
    ItemImage: TImage;
    ItemTitle: TLabel;
    ItemSubtitle: TLabel;
    Memo1: TMemo;
    Memo2: TMemo;
    Memo3: TMemo;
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
    procedure ItemClick(Sender: TObject);
    function LabelCaption(const LabelName: string): string;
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
  Item: TPanel;
  Grid: TGridPanel;
  Image: TImage;
  Lbl: TLabel;
begin
  for I := 1 to 7 do
  begin
    Item := TPanel.Create(Self);
    Item.Caption := '';
    Item.Parent := ListBox;
    Item.Align := alTop;
    Item.Height := 110;
    Image := TImage.Create(Self);
    Image.Name := 'ItemImage' + IntToStr(I);
    Image.Parent := ListBox;
    Image.SetBounds(5, (I - 1) * 110 + 5, 100, 100);
    Grid := TGridPanel.Create(Self);
    Grid.Parent := Item;
    Grid.SetBounds(110, 0, 300, 110);
    Lbl := TLabel.Create(Self);
    Lbl.Name := 'ItemTitle' + IntToStr(I);
    Lbl.Parent := Grid;
    Lbl.Caption := 'ItemTitle ' + IntToStr(I);
    Lbl := TLabel.Create(Self);
    Lbl.Name := 'ItemSubTitle' + IntToStr(I);
    Lbl.Parent := Grid;
    Lbl.Caption := 'Item subtitle ' + IntToStr(I);
    Lbl := TLabel.Create(Self);
    Lbl.Name := 'ItemDescription' + IntToStr(I);
    Lbl.Parent := Grid;
    Lbl.Caption := 'Item description ' + IntToStr(I) + ': This is a test';
  end;
  for I := 0 to ComponentCount - 1 do
    if Components[I] is TMemo then
    begin
      TMemo(Components[I]).Color := StyleServices.GetStyleColor(scGenericBackground);
      TMemo(Components[I]).Font.Color := StyleServices.GetStyleFontColor(sfButtonTextNormal);
    end;
end;

function TDetailForm.LabelCaption(const LabelName: string): string;
var
  C: TComponent;
begin
  C := FindComponent(LabelName);
  if C is TLabel then
    Result := TLabel(C).Caption
  else
    Result := '';
end;

procedure TDetailForm.FormShow(Sender: TObject);
var
  I, J, K, P: Integer;
  C: TControl;
begin
  AppBarShow(0);
  for I := 0 to ListBox.ControlCount - 1 do
  begin
    C := ListBox.Controls[I];
    if C is TImage then
    begin
      TImage(C).OnClick := ItemClick;
      SplitForm.PickImageColor(TImage(C), clBtnShadow);
    end
    else if C is TPanel then
      for J := 0 to TPanel(C).ControlCount - 1 do
        if TPanel(C).Controls[J] is TGridPanel then
          for K := 0 to TGridPanel(TPanel(C).Controls[J]).ControlCount - 1 do
            if TGridPanel(TPanel(C).Controls[J]).Controls[K] is TLabel then
              TLabel(TGridPanel(TPanel(C).Controls[J]).Controls[K]).OnClick := ItemClick;
  end;
  SplitForm.PickImageColor(ItemImage, clBtnShadow);
  P := Pos('_', SplitForm.SelectedGroup);
  TitleLabel.Caption := 'Title: ' + Copy(SplitForm.SelectedGroup, 1, P - 1);
  ItemTitle.Caption := 'Item Title: ' + Copy(SplitForm.SelectedGroup, P + 1, MaxInt);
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

procedure TDetailForm.ItemClick(Sender: TObject);
var
  Name, N: string;
begin
  Name := TComponent(Sender).Name;
  if Pos('Item', Name) = 0 then
    Exit;
  if Pos('ItemImage', Name) = 1 then
  begin
    N := Copy(Name, Length('ItemImage') + 1, MaxInt);
    ItemTitle.Caption := LabelCaption('ItemTitle' + N);
    ItemSubtitle.Caption := LabelCaption('ItemSubTitle' + N);
  end
  else if Pos('ItemSubTitle', Name) = 1 then
  begin
    N := Copy(Name, Length('ItemSubTitle') + 1, MaxInt);
    ItemSubtitle.Caption := TLabel(Sender).Caption;
    ItemTitle.Caption := LabelCaption('ItemTitle' + N);
  end
  else if Pos('ItemDescription', Name) = 1 then
  begin
    N := Copy(Name, Length('ItemDescription') + 1, MaxInt);
    ItemTitle.Caption := LabelCaption('ItemTitle' + N);
    ItemSubtitle.Caption := LabelCaption('ItemSubTitle' + N);
  end
  else if Pos('ItemTitle', Name) = 1 then
  begin
    N := Copy(Name, Length('ItemTitle') + 1, MaxInt);
    ItemTitle.Caption := TLabel(Sender).Caption;
    ItemSubtitle.Caption := LabelCaption('ItemSubTitle' + N);
  end;
end;

procedure TDetailForm.BackImageClick(Sender: TObject);
begin
  Hide;
  SplitForm.BringToFront;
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
