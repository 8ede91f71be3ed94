TForm1
TForm1 = class(TForm) (* never closed
