program [!ProjectName];
{ A test project of the KxUnit framework. }
{$IFDEF CONSOLE_TESTRUNNER}
{$APPTYPE CONSOLE}
{$ENDIF}

uses
  KxUnit.Runner;

begin
  KxUnit.Runner.Run('[!TestRunner]', '[!TestFramework]');
end.
