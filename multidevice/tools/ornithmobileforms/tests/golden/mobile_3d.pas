unit Unit1;

interface

uses
  System.SysUtils, System.Types, System.UITypes, System.Classes, System.Variants,
  ZUV.Types, ZUV.Controls, ZUV.Forms3D, ZUV.Types3D, ZUV.Forms, ZUV.Graphics, ZUV.Dialogs;

type
  TForm3D1 = class(TForm3D)
  private
    { Private declarations }
  public
    { Public declarations }
  end;

var
  Form3D1: TForm3D1;

implementation

{$R *.zuv}

end.
