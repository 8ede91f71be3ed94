{ Test stub of the ZUV library: the root of its objects and controls. }
unit ZUV.Controls;
{$mode delphi}
interface
uses Classes;
type
  TZuvObject = class(TComponent);
  TControl = class(TZuvObject)
  public
    Visible: Boolean;
  end;
implementation
end.
