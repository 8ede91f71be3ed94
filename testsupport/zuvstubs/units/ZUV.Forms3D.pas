{ Test stub of the ZUV library: the 3D form. }
unit ZUV.Forms3D;
{$mode delphi}
interface
uses ZUV.Forms;
type
  TForm3D = class(TForm);
implementation
end.
