unit Unit1;

interface

uses
  System.SysUtils, System.Types, System.UITypes, System.Classes, System.Variants,
  ZUV.HRHTypes, ZUV.HRHCtrlTypes, ZUV.Types, ZUV.Graphics,
  ZUV.HRHControls, ZUV.HRHForms, ZUV.Dialogs;

type
  TFormHRH1 = class(TForm)
  private
    { Private declarations }
  public
    { Public declarations }
  end;

var
  FormHRH1: TFormHRH1;

implementation

{$R *.zuv}

end.
