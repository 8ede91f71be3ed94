{ Runs the generated grid application's pages and the blank page over the
  stub library and checks what the pages do. }
program GridHarness;
{$mode delphi}
uses
  Classes, SysUtils, Winapi.Windows, Loom.Graphics, Loom.Controls, Loom.ExtCtrls, Loom.StdCtrls, Loom.Forms,
  PageHarness, GroupedItems1, ItemDetail1, Unit1;

procedure Fill(Form: TForm);
begin
  if Form is TGridForm then
  begin
    AddAppBar(Form, 'CloseImageClick');
    Add(Form, 'TitleLabel', TLabel, '');
    Add(Form, 'ScrollBox1', TScrollBox, '');
  end
  else if Form is TDetailForm then
  begin
    AddAppBar(Form, 'BackImageClick');
    Add(Form, 'HeaderPanel', TPanel, '');
    Add(Form, 'BackImage', TImage, 'HeaderPanel');
    Add(Form, 'TitleLabel', TLabel, 'HeaderPanel');
    Add(Form, 'ItemImage', TImage, '');
    Add(Form, 'ItemTitle', TLabel, '');
    Add(Form, 'Memo1', TMemo, '');
    Add(Form, 'Memo2', TMemo, '');
    Add(Form, 'Memo3', TMemo, '');
    Add(Form, 'Memo4', TMemo, '');
    Bind(Form, 'BackImage', 'BackImageClick');
  end
  else
    AddAppBar(Form, 'CloseImageClick');
end;

procedure Press(Form: TForm; Key: Word);
var
  M: TMethod;
type
  TKeyEvent = procedure(Sender: TObject; var Key: Word; Shift: TShiftState) of object;
begin
  M.Code := Form.MethodAddress('FormKeyDown');
  M.Data := Form;
  Check(M.Code <> nil, 'no FormKeyDown');
  TKeyEvent(M)(Form, Key, []);
end;

var
  AppBar: TControl;
  I, Items: Integer;
  Blank: TForm1;
begin
  FormCreatedHook := Fill;
  GridForm := TGridForm.Create(nil);
  GridForm.Show;
  AppBar := TControl(Field(GridForm, 'AppBar'));
  Check(not AppBar.Visible, 'the bar starts hidden');
  Press(GridForm, VK_ESCAPE);
  Check(AppBar.Visible and AppBar.FrontMost, 'Escape shows the bar');
  Press(GridForm, VK_ESCAPE);
  Check(not AppBar.Visible, 'a second Escape hides it');
  Press(GridForm, VK_ESCAPE);
  Press(GridForm, Ord('A'));
  Check(not AppBar.Visible, 'another key hides it');
  GridForm.Action1Execute(nil);
  Check(AppBar.Visible, 'the action toggles the bar');
  GridForm.Height := 800;
  GridForm.FormResize(nil);
  Check((AppBar.Top = 725) and (AppBar.Height = 75) and (AppBar.Width = 1340), 'the bar lies across the bottom');

  Items := 0;
  for I := 0 to GridForm.ComponentCount - 1 do
    if (GridForm.Components[I] is TPanel) and (Pos('_', GridForm.Components[I].Name) > 0) then
      Inc(Items);
  Check(Items = 10, 'ten items in three groups');
  Check(TControl(Field(GridForm, 'GroupPanel3_5')) <> nil, 'five items in the third group');
  Check(TLabel(TPanel(Field(GridForm, 'GroupPanel1_2')).Controls[1]).Caption = 'Item Title: 2', 'item title');
  Check(TLabel(TPanel(Field(GridForm, 'GroupPanel1_2')).Controls[2]).Caption = 'Item subtitle: 2', 'item subtitle');

  GridForm.ScrollBox1.Height := 600;
  GridForm.ScrollBox1Resize(nil);
  Check(TPanel(Field(GridForm, 'GroupPanel2')).Height = 590, 'groups take the box height less 10');
  Check(TImage(TPanel(Field(GridForm, 'GroupPanel1_1')).Controls[0]).Canvas.Filled = clBtnShadow, 'first image');
  Check(TImage(TPanel(Field(GridForm, 'GroupPanel1_2')).Controls[0]).Canvas.Filled = clInactiveCaption, 'second image');
  Check(TImage(TPanel(Field(GridForm, 'GroupPanel1_3')).Controls[0]).Canvas.Filled = cl3DLight, 'third image');

  Check(DetailForm = nil, 'no detail page before a click');
  TPanel(Field(GridForm, 'GroupPanel1_2')).Controls[0].Click;
  Check(GridForm.SelectedGroup = 'GroupPanel1_2', 'the selected item');
  Check((DetailForm <> nil) and DetailForm.Visible and DetailForm.FrontMost, 'the detail page is shown in front');
  Check(DetailForm.Owner = GridForm, 'owned by the grid page');
  Check(DetailForm.TitleLabel.Caption = 'Title: GroupPanel1', 'detail title: ' + DetailForm.TitleLabel.Caption);
  Check(DetailForm.ItemTitle.Caption = 'Item Title: 2', 'detail item title: ' + DetailForm.ItemTitle.Caption);
  Check(DetailForm.Memo1.Lines.Count = 12, 'six paragraphs, each with an empty line');
  Check(DetailForm.Memo4.Color = $202020, 'memos take the style colours');
  Check(DetailForm.ItemImage.Canvas.Filled = clBtnShadow, 'the item image is painted');
  Check(not TControl(Field(DetailForm, 'AppBar')).Visible, 'showing the detail hides its bar');
  TControl(Field(DetailForm, 'BackImage')).Click;
  Check(not DetailForm.Visible and GridForm.FrontMost, 'back hides the detail page');

  TControl(Field(GridForm, 'CloseImage')).Click;
  Check(Application.Terminated, 'the close image ends the application');

  Blank := TForm1.Create(nil);
  AppBar := TControl(Field(Blank, 'AppBar'));
  Press(Blank, VK_ESCAPE);
  Check(AppBar.Visible, 'Escape shows the blank page bar');
  Press(Blank, VK_ESCAPE);
  Check(not AppBar.Visible, 'and hides it again');
  Blank.Free;
  GridForm.Free;
  WriteLn('OK');
end.
