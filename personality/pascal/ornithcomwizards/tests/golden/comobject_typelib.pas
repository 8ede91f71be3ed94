unit Obj;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  Windows, ActiveX, Classes, ComObj, Server1_TLB;

type
  TShape = class(TTypedComObject)
  protected
  end;

implementation

uses ComServ;

initialization
  TTypedComObjectFactory.Create(ComServer, TShape, Class_Shape,
    ciMultiInstance, tmFree);
end.
