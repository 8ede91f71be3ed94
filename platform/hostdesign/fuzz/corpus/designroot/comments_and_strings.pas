TForm1
{ TForm1 = class(TOld) } s := 'TForm1 = class(X'; TForm1 = class(ZUV.Forms.TForm)
