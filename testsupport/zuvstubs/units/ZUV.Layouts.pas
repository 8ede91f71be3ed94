{ Test stub of the ZUV library: layouts. }
unit ZUV.Layouts;
{$mode delphi}
interface
uses ZUV.Controls;
type
  TLayout = class(TControl);
implementation
end.
