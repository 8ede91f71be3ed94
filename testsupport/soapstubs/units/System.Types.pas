{ The runtime's array types of scalars (stub). }
unit System.Types;

interface

type
  TBooleanDynArray = array of Boolean;
  TByteDynArray = array of Byte;
  TShortIntDynArray = array of ShortInt;
  TSmallIntDynArray = array of SmallInt;
  TWordDynArray = array of Word;
  TIntegerDynArray = array of Integer;
  TCardinalDynArray = array of Cardinal;
  TInt64DynArray = array of Int64;
  TUInt64DynArray = array of UInt64;
  TSingleDynArray = array of Single;
  TDoubleDynArray = array of Double;
  TStringDynArray = array of string;
  TWideStringDynArray = array of WideString;

implementation

end.
