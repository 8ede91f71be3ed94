unit PropPage;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses SysUtils, Windows, Messages, Classes, Graphics, Controls, StdCtrls,
  ExtCtrls, Forms, ComServ, ComObj, StdLoom, AxCtrls;

type
  TColorPage = class(TPropertyPage)
  private
    { Private declarations }
  protected
    { Protected declarations }
  public
    { Public declarations }
    procedure UpdatePropertyPage; override;
    procedure UpdateObject; override;
  end;

const
  Class_ColorPage: TGUID = '{GUID}';

implementation

{$R *.OFM}

procedure TColorPage.UpdatePropertyPage;
begin
  { Update your controls from OleObject }
end;

procedure TColorPage.UpdateObject;
begin
  { Update OleObject from your controls }
end;

initialization
  TActiveXPropertyPageFactory.Create(
    ComServer,
    TColorPage,
    Class_ColorPage);
end.
