{ Test stub of the Loom library: controls with a parent, bounds, visibility,
  a click event and the front-most flag; windowed controls with children. }
unit Loom.Controls;
{$mode delphi}
interface
uses Classes, Loom.Graphics;
type
  TAlign = (alNone, alTop, alBottom, alLeft, alRight, alClient);
  TWinControl = class;
  TControl = class(TComponent)
  private
    FParent: TWinControl;
    procedure SetParent(Value: TWinControl);
  public
    Left, Top, Width, Height: Integer;
    Visible: Boolean;
    Align: TAlign;
    Caption: string;
    Color: TColor;
    Font: TFont;
    OnClick: TNotifyEvent;
    FrontMost: Boolean;
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer);
    procedure BringToFront;
    procedure Click;
    property Parent: TWinControl read FParent write SetParent;
  end;
  TWinControl = class(TControl)
  private
    FControls: TList;
    function GetControl(Index: Integer): TControl;
    function GetControlCount: Integer;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    function ClientWidth: Integer;
    function ClientHeight: Integer;
    property Controls[Index: Integer]: TControl read GetControl;
    property ControlCount: Integer read GetControlCount;
  end;
implementation
constructor TControl.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Font := TFont.Create;
  Visible := True;
end;
destructor TControl.Destroy;
begin
  Parent := nil;
  Font.Free;
  inherited;
end;
procedure TControl.SetParent(Value: TWinControl);
begin
  if FParent <> nil then FParent.FControls.Remove(Self);
  FParent := Value;
  if FParent <> nil then FParent.FControls.Add(Self);
end;
procedure TControl.SetBounds(ALeft, ATop, AWidth, AHeight: Integer);
begin
  Left := ALeft;
  Top := ATop;
  Width := AWidth;
  Height := AHeight;
end;
procedure TControl.BringToFront;
begin
  FrontMost := True;
end;
procedure TControl.Click;
begin
  if Assigned(OnClick) then OnClick(Self);
end;
constructor TWinControl.Create(AOwner: TComponent);
begin
  FControls := TList.Create;
  inherited Create(AOwner);
end;
destructor TWinControl.Destroy;
begin
  while FControls.Count > 0 do TControl(FControls[0]).Parent := nil;
  inherited;
  FControls.Free;
end;
function TWinControl.GetControl(Index: Integer): TControl;
begin
  Result := TControl(FControls[Index]);
end;
function TWinControl.GetControlCount: Integer;
begin
  Result := FControls.Count;
end;
function TWinControl.ClientWidth: Integer;
begin
  Result := Width;
end;
function TWinControl.ClientHeight: Integer;
begin
  Result := Height;
end;
end.
