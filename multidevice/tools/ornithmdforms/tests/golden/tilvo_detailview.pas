unit DetailView1;

interface

uses
  System.SysUtils, System.Types, System.UITypes, System.Classes,
  ZUV.Types, ZUV.Controls, ZUV.Forms, ZUV.StdCtrls, ZUV.Layouts;

type
  TDetailViewForm = class(TForm)
    HeaderLayout: TLayout;
    TitleLabel: TLabel;
    ToolbarPopup: TPopup;
    CloseButton: TButton;
    procedure FormKeyUp(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: TShiftState);
    procedure CloseButtonClick(Sender: TObject);
  private
    { Private declarations }
  public
    { Public declarations }
  end;

var
  DetailViewForm: TDetailViewForm;

implementation

{$R *.zuv}

procedure TDetailViewForm.FormKeyUp(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: TShiftState);
begin
  if Key = vkEscape then
    Close;
end;

procedure TDetailViewForm.CloseButtonClick(Sender: TObject);
begin
  Close;
end;

end.
