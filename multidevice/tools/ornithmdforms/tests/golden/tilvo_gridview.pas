unit GridView1;

interface

uses
  System.SysUtils, System.Types, System.UITypes, System.Classes,
  ZUV.Types, ZUV.Controls, ZUV.Forms, ZUV.StdCtrls, ZUV.Layouts;

type
  TGridViewForm = class(TForm)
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
  GridViewForm: TGridViewForm;

implementation

{$R *.zuv}

procedure TGridViewForm.FormKeyUp(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: TShiftState);
begin
  if Key = vkEscape then
    ToolbarPopup.IsOpen := not ToolbarPopup.IsOpen;
end;

procedure TGridViewForm.CloseButtonClick(Sender: TObject);
begin
  Application.Terminate;
end;

end.
