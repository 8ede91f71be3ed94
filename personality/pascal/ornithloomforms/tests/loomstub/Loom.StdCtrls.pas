{ Test stub of the Loom library: labels and memos. }
unit Loom.StdCtrls;
{$mode delphi}
interface
uses Classes, Loom.Controls;
type
  TLabel = class(TControl);
  TMemo = class(TWinControl)
  public
    Lines: TStringList;
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  end;
implementation
constructor TMemo.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Lines := TStringList.Create;
end;
destructor TMemo.Destroy;
begin
  Lines.Free;
  inherited;
end;
end.
