unit Unit1;

interface

uses
  System.SysUtils, System.Types, System.UITypes, System.Classes, System.Variants,
  ZUV.Types, ZUV.Graphics, ZUV.Controls, ZUV.Forms, ZUV.Dialogs, ZUV.StdCtrls;

type
  TFrame1 = class(TFrame)
  private
    { Private declarations }
  public
    { Public declarations }
  end;

implementation

{$R *.zuv}

end.
