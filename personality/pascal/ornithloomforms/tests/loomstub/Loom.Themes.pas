{ Test stub of the Loom library: the active style's colours. }
unit Loom.Themes;
{$mode delphi}
interface
uses Loom.Graphics;
type
  TStyleColor = (scGenericBackground);
  TStyleFont = (sfButtonTextNormal);
  TStyleServices = class
    function GetStyleColor(Color: TStyleColor): TColor;
    function GetStyleFontColor(Font: TStyleFont): TColor;
  end;
function StyleServices: TStyleServices;
implementation
var
  Services: TStyleServices;
function TStyleServices.GetStyleColor(Color: TStyleColor): TColor;
begin
  Result := $202020;
end;
function TStyleServices.GetStyleFontColor(Font: TStyleFont): TColor;
begin
  Result := $F0F0F0;
end;
function StyleServices: TStyleServices;
begin
  Result := Services;
end;
initialization
  Services := TStyleServices.Create;
finalization
  Services.Free;
end.
