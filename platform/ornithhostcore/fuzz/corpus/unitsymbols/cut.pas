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
  publ