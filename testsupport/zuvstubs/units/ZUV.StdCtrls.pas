{ Test stub of the ZUV library: labels, buttons and pop-ups. }
unit ZUV.StdCtrls;
{$mode delphi}
interface
uses ZUV.Controls;
type
  TLabel = class(TControl);
  TButton = class(TControl);
  TPopup = class(TControl)
  public
    IsOpen: Boolean;
  end;
implementation
end.
