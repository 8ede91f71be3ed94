unit Obj;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  Windows, ActiveX, Classes, ComObj;

type
  TShape = class(TComObject, IShape, IPersist)
  protected
  end;

const
  Class_Shape: TGUID = '{GUID}';

implementation

uses ComServ;

initialization
  TComObjectFactory.Create(ComServer, TShape, Class_Shape,
    'Shape', 'It''s a "shape"'#13#10'second line', ciMultiInstance, tmApartment);
end.
