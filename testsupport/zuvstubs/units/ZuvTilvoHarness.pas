{ Drives the generated tile-style grid-view form (unit GridView1) and
  detail-view form (unit DetailView1) over the stub library: Escape toggles
  the grid form's toolbar and closes the detail form; the grid form's Close
  button ends the application. }
program ZuvTilvoHarness;
{$mode delphi}
uses
  ZUV.Forms, GridView1, DetailView1;
var
  Key: Word;
  KeyChar: Char;
procedure Check(Ok: Boolean; const What: string);
begin
  if not Ok then begin WriteLn('failed: ', What); Halt(1); end;
end;
begin
  GridViewForm := TGridViewForm.Create(nil);
  DetailViewForm := TDetailViewForm.Create(nil);
  Key := 27; KeyChar := #0;
  GridViewForm.FormKeyUp(nil, Key, KeyChar, []);
  Check(GridViewForm.ToolbarPopup.IsOpen, 'Escape opens the toolbar');
  GridViewForm.FormKeyUp(nil, Key, KeyChar, []);
  Check(not GridViewForm.ToolbarPopup.IsOpen, 'Escape closes it again');
  DetailViewForm.FormKeyUp(nil, Key, KeyChar, []);
  Check(DetailViewForm.Closed, 'Escape closes the detail form');
  GridViewForm.CloseButtonClick(nil);
  Check(Application.Terminated, 'Close ends the application');
  WriteLn('OK');
end.
