{ Test stub of the Loom library: colours, brushes, fonts and canvases. }
unit Loom.Graphics;
{$mode delphi}
interface
uses Winapi.Windows;
type
  TColor = Integer;
  TBrushStyle = (bsSolid, bsClear);
  TBrush = class
    Color: TColor;
    Style: TBrushStyle;
  end;
  TFont = class
    Color: TColor;
  end;
  TCanvas = class
    Brush: TBrush;
    Filled: TColor;
    constructor Create;
    destructor Destroy; override;
    procedure FillRect(const R: TRect);
  end;
const
  clBtnFace = -16777201;
  clBtnShadow = -16777200;
  clInactiveCaption = -16777213;
  cl3DLight = -16777194;
  clNone = $1FFFFFFF;
implementation
constructor TCanvas.Create;
begin
  Brush := TBrush.Create;
  Filled := clNone;
end;
destructor TCanvas.Destroy;
begin
  Brush.Free;
  inherited;
end;
procedure TCanvas.FillRect(const R: TRect);
begin
  Filled := Brush.Color;
end;
end.
