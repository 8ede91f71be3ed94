{ Test stub of the ZUV library: the forms of the HRH controls. }
unit ZUV.HRHForms;
{$mode delphi}
interface
uses ZUV.Forms;
type
  TForm = ZUV.Forms.TForm;
implementation
end.
