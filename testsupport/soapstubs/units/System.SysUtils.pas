{ What generated units use of the class library's utilities (stub). }
unit System.SysUtils;

interface

procedure FreeAndNil(var Obj);

implementation

procedure FreeAndNil(var Obj);
var
  O: TObject;
begin
  O := TObject(Obj);
  Pointer(Obj) := nil;
  O.Free;
end;

end.
