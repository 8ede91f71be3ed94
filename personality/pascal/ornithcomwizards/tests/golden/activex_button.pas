unit ButtonImpl;

interface

uses
  ComObj, AxCtrls, StdCtrls, Server1_TLB, StdLoom;

type
  TButtonX = class(TActiveXControl, IButtonX)
  private
    FOrnithControl: TButton;
    procedure ClickEvent(Sender: TObject); register;
    procedure KeyPressEvent(Sender: TObject; var Key: Char); register;
  protected
    procedure InitializeControl; override;
    function Get_Caption: WideString; safecall;
    function Get_Color: OLE_COLOR; safecall;
    procedure Set_Color(Value: OLE_COLOR); safecall;
    function Get_Alignment: TxAlignment; safecall;
    procedure Set_Alignment(Value: TxAlignment); safecall;
    function Get_Kind: TxKind; safecall;
    procedure AlignTo(How: TxAlignment); safecall;
    function Placement: TxAlignment; safecall;
    procedure Click; safecall;
    function Measure(Width: Integer): Integer; safecall;
    procedure AboutBox; safecall;
  end;

implementation

procedure TButtonX.InitializeControl;
begin
  FOrnithControl.OnClick := ClickEvent;
  FOrnithControl.OnKeyPress := KeyPressEvent;
  FOrnithControl := Control as TButton;
end;

function TButtonX.Get_Caption: WideString;
begin
  Result := FOrnithControl.Caption;
end;

function TButtonX.Get_Color: OLE_COLOR;
begin
  Result := OLE_COLOR(FOrnithControl.Color);
end;

procedure TButtonX.Set_Color(Value: OLE_COLOR);
begin
  FOrnithControl.Color := TColor(Value);
end;

function TButtonX.Get_Alignment: TxAlignment;
begin
  Result := Ord(FOrnithControl.Alignment);
end;

procedure TButtonX.Set_Alignment(Value: TxAlignment);
begin
  FOrnithControl.Alignment := TAlignment(Value);
end;

function TButtonX.Get_Kind: TxKind;
begin

end;

procedure TButtonX.AlignTo(How: TxAlignment);
begin
  FOrnithControl.AlignTo(TAlignment(How));
end;

function TButtonX.Placement: TxAlignment;
begin
 Result := TxAlignment(FOrnithControl.Placement);
end;

procedure TButtonX.Click;
begin
  FOrnithControl.Click;
end;

function TButtonX.Measure(Width: Integer): Integer;
begin
  Result := FOrnithControl.Measure(Width);
end;

procedure TButtonX.AboutBox;
begin
  ShowButtonXAbout;
end;

procedure TButtonX.ClickEvent(Sender: TObject);
begin
  if FEvents <> nil then FEvents.OnClick;
end;

procedure TButtonX.KeyPressEvent(Sender: TObject; var Key: Char);
var
  TempKey: Smallint;
begin
  TempKey := Smallint(Key);
  if FEvents <> nil then FEvents.OnKeyPress(TempKey);
  Key := Char(TempKey);
end;

end.
