TForm1
unit Unit1;
interface
type
  TForm1 = class(TForm)
  end;
