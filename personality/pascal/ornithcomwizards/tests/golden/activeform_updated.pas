unit AF;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs,
  ActiveX, AxCtrls, Server1_TLB, StdLoom;

type
  TMyForm = class(TActiveForm, IMyForm)
  private
    { Private declarations }
    FEvents: IMyFormEvents;
    procedure ClickEvent(Sender: TObject); register;
  protected
    { Protected declarations }
    procedure DefinePropertyPages(DefinePropertyPage: TDefinePropertyPage); override;
    procedure EventSinkChanged(const EventSink: IUnknown); override;
    function Get_Caption: WideString; safecall;
  public
    { Public declarations }
    procedure Initialize; override;
  end;

implementation

uses ComObj, ComServ;

{$R *.OFM}

{ TMyForm }

procedure TMyForm.DefinePropertyPages(DefinePropertyPage: TDefinePropertyPage);
begin
  { Define property pages here.  Property pages are defined by calling
    DefinePropertyPage with the class id of the page.  For example,
      DefinePropertyPage(Class_MyFormPage); }
end;

procedure TMyForm.EventSinkChanged(const EventSink: IUnknown);
begin
  FEvents := EventSink as IMyFormEvents;
  inherited EventSinkChanged(EventSink);
end;

procedure TMyForm.Initialize;
begin
  OnClick := ClickEvent;
  inherited Initialize;
end;

function TMyForm.Get_Caption: WideString;
begin
  Result := Caption;
end;

procedure TMyForm.ClickEvent(Sender: TObject);
begin
  if FEvents <> nil then FEvents.OnClick;
end;

initialization
  TActiveFormFactory.Create(
    ComServer,
    TActiveFormControl,
    TMyForm,
    Class_MyForm,
    7,
    '{GUID}',
    OLEMISC_SIMPLEFRAME or OLEMISC_ACTSLIKELABEL,
    tmApartment);
end.
