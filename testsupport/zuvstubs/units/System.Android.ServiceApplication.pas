{ Test stub of the class library's Android service application object. }
unit System.Android.ServiceApplication;
{$mode delphi}
interface
type
  TServiceApplication = class
    procedure Initialize;
    procedure Run;
  end;
var
  Application: TServiceApplication;
implementation
procedure TServiceApplication.Initialize;
begin
end;
procedure TServiceApplication.Run;
begin
  WriteLn('service run');
end;
initialization
  Application := TServiceApplication.Create;
end.
