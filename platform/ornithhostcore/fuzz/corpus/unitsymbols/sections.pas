unit Sections;
interface
uses A.B, C in 'c.pas';
const
  Max = 10; Names: array[0..1] of string = ('a', 'b');
var
  X, Y: Integer; P: procedure(A: Integer) of object;
type
  TOuter = class(TObject, IFoo)
    F: Integer;
  strict private
    type TInner = class procedure Q; overload; procedure Q(A: Byte); overload; end;
  published
    property Z: Integer read F;
    property W: Integer;
  end;
procedure R; overload;
procedure R(B: Boolean); overload;
implementation
var Local: Integer;
procedure TOuter.TInner.Q; begin end;
procedure R; var V: Integer; begin end;
procedure R(B: Boolean); begin end;
procedure Hidden; begin end;
end.
