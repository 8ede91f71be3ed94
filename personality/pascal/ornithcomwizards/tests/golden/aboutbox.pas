unit About1;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs,
  StdCtrls, ExtCtrls;

type
  TButtonXAboutBox = class(TForm)
    CtlImage: TSpeedButton;
    NameLbl: TLabel;
    OkBtn: TButton;
    CopyrightLbl: TLabel;
    DescLbl: TLabel;
  end;

procedure ShowButtonXAboutBox;

implementation

{$R *.OFM}

procedure ShowButtonXAboutBox;
begin
  with TButtonXAboutBox.Create(nil) do
    try
      ShowModal;
    finally
      Free;
    end;
end;

end.
