{ Runs the generated split application's pages over the stub library and
  checks what the pages do. }
program SplitHarness;
{$mode delphi}
uses
  Classes, SysUtils, Winapi.Windows, Loom.Graphics, Loom.Controls, Loom.ExtCtrls, Loom.StdCtrls, Loom.Forms,
  PageHarness, GroupedItems1, SplitItemDetail1;

procedure Fill(Form: TForm);
begin
  if Form is TSplitForm then
  begin
    AddAppBar(Form, 'CloseImageClick');
    Add(Form, 'TitleLabel', TLabel, '');
    Add(Form, 'ScrollBox1', TScrollBox, '');
  end
  else
  begin
    AddAppBar(Form, 'BackImageClick');
    Add(Form, 'UpperPanel', TPanel, '');
    Add(Form, 'BackImage', TImage, 'UpperPanel');
    Add(Form, 'TitleLabel', TLabel, 'UpperPanel');
    Add(Form, 'LowerPanel', TPanel, '');
    Add(Form, 'ListBox', TScrollBox, 'LowerPanel');
    Add(Form, 'ItemImage', TImage, 'LowerPanel');
    Add(Form, 'ItemTitle', TLabel, 'LowerPanel');
    Add(Form, 'ItemSubtitle', TLabel, 'LowerPanel');
    Add(Form, 'Memo1', TMemo, 'LowerPanel');
    Add(Form, 'Memo2', TMemo, 'LowerPanel');
    Add(Form, 'Memo3', TMemo, 'LowerPanel');
    Bind(Form, 'BackImage', 'BackImageClick');
  end;
end;

var
  D: TDetailForm;
begin
  FormCreatedHook := Fill;
  SplitForm := TSplitForm.Create(nil);
  SplitForm.Show;
  Check(TLabel(TPanel(Field(SplitForm, 'GroupPanel1_4')).Controls[1]).Caption = 'Group Title: 4', 'group title');
  Check(TLabel(TPanel(Field(SplitForm, 'GroupPanel1_4')).Controls[2]).Caption = 'Group subtitle: 4', 'group subtitle');
  SplitForm.ScrollBox1Resize(nil);
  Check(TImage(TPanel(Field(SplitForm, 'GroupPanel1_4')).Controls[0]).Canvas.Filled = clBtnShadow, 'fourth image');
  Check(TImage(TPanel(Field(SplitForm, 'GroupPanel1_3')).Controls[0]).Canvas.Filled = cl3DLight, 'third image');
  TPanel(Field(SplitForm, 'GroupPanel1_3')).Controls[0].Click;
  D := DetailForm;
  Check((D <> nil) and D.Visible, 'the detail page is shown');
  Check(D.TitleLabel.Caption = 'Title: GroupPanel1', 'title: ' + D.TitleLabel.Caption);
  Check(D.ItemTitle.Caption = 'Item Title: 3', 'item title: ' + D.ItemTitle.Caption);
  Check(D.Memo3.Lines.Count = 12, 'placeholder paragraphs');
  Check(TImage(Field(D, 'ItemImage7')).Canvas.Filled = clBtnShadow, 'list images painted');

  TControl(Field(D, 'ItemImage5')).Click;
  Check((D.ItemTitle.Caption = 'ItemTitle 5') and (D.ItemSubtitle.Caption = 'Item subtitle 5'), 'image click');
  TControl(Field(D, 'ItemSubTitle2')).Click;
  Check((D.ItemTitle.Caption = 'ItemTitle 2') and (D.ItemSubtitle.Caption = 'Item subtitle 2'), 'subtitle click');
  TControl(Field(D, 'ItemDescription4')).Click;
  Check((D.ItemTitle.Caption = 'ItemTitle 4') and (D.ItemSubtitle.Caption = 'Item subtitle 4'), 'description click');
  TControl(Field(D, 'ItemTitle6')).Click;
  Check((D.ItemTitle.Caption = 'ItemTitle 6') and (D.ItemSubtitle.Caption = 'Item subtitle 6'), 'title click');
  Check(TLabel(Field(D, 'ItemDescription1')).Caption = 'Item description 1: This is a test', 'description text');

  TControl(Field(D, 'CloseImage')).Click;
  Check(not D.Visible and SplitForm.FrontMost, 'close hides the detail page');
  SplitForm.Free;
  WriteLn('OK');
end.
