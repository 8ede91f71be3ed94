unit Shapes.Core;
{$mode delphi}
interface
uses System.SysUtils, Classes, Extra in 'extra''s.pas';
type
  TShapeKind = (skNone, skRound);
  TShape = class;
  TShapeClass = class of TShape;
  EShape = class(Exception);
  IDrawable = interface(IInterface)
    ['{8C4A0B61-5D2E-4C8A-9B1D-3E6F7A8B9C0D}']
    procedure Draw(Canvas: TObject);
  end;
  TShape = class(TPersistent, IDrawable)
  strict private
    FSize, FScale: Integer;
    class var FCount: Integer;
  protected
    type
      TInner = record
        X, Y: Double;
      end;
    procedure Draw(Canvas: TObject); virtual; abstract;
  public
    constructor Create(const ASize: Integer; var B: string; Scale: Double = 1.5); overload;
    class function Count: Integer; static;
    function Area(A, B: Integer): array of Double;
    property Size: Integer read FSize write FSize default 0;
    property Items[Index: Integer]: string read GetItem; default;
  end;
  TPoint = record
    case Integer of
      0: (X, Y: Integer);
      1: (V: array[0..1] of Integer);
  end;
  TProc = procedure(A: Integer); cdecl;

procedure Global(X: Integer);

implementation

uses Math;

constructor TShape.Create(const ASize: Integer; var B: string; Scale: Double);
  procedure Local;
  begin
  end;
var
  I: Integer;
begin
  try
    case ASize of
      0: Exit;
    end;
  finally
  end;
end;

class function TShape.Count: Integer;
begin
  Result := FCount;
end;

function TShape.Area(A, B: Integer): array of Double;
asm
  nop
end;

procedure Global(X: Integer);
begin
  repeat until True;
end;

initialization
  Global(1);
end.
