{ Test stub of the Loom library: panels and images. }
unit Loom.ExtCtrls;
{$mode delphi}
interface
uses Classes, Loom.Graphics, Loom.Controls;
type
  TPanel = class(TWinControl);
  TFlowPanel = class(TWinControl);
  TGridPanel = class(TWinControl);
  TImage = class(TControl)
  public
    Canvas: TCanvas;
    Refreshed: Integer;
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure Refresh;
  end;
implementation
constructor TImage.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Canvas := TCanvas.Create;
end;
destructor TImage.Destroy;
begin
  Canvas.Free;
  inherited;
end;
procedure TImage.Refresh;
begin
  Inc(Refreshed);
end;
end.
