{ Reference peer of the form conversions: runs the class library conversions
  of fpc's classes unit on files.
    fpcforms t2b IN OUT      form text to binary object stream
    fpcforms b2t IN OUT      binary object stream to form text
    fpcforms t2r IN OUT      form text to form resource (16-bit header)
    fpcforms r2t IN OUT      form resource (or text) to form text
    fpcforms batch LIST      LIST holds "mode in out" lines; runs them all
  Exit code 0 on success; 2 and the message on standard error on failure. }
program fpcforms;

{$mode objfpc}{$H+}

uses
  SysUtils, Classes;

function Convert(const Mode, InName, OutName: string): Boolean;
var
  Src, Dst: TMemoryStream;
begin
  Result := True;
  Src := TMemoryStream.Create;
  Dst := TMemoryStream.Create;
  try
    try
      Src.LoadFromFile(InName);
      Src.Position := 0;
      if Mode = 't2b' then
        ObjectTextToBinary(Src, Dst)
      else if Mode = 'b2t' then
        ObjectBinaryToText(Src, Dst)
      else if Mode = 't2r' then
        ObjectTextToResource(Src, Dst)
      else if Mode = 'r2t' then
        ObjectResourceToText(Src, Dst)
      else
        raise Exception.Create('unknown mode ' + Mode);
      Dst.SaveToFile(OutName);
    except
      on E: Exception do
      begin
        WriteLn(StdErr, InName, ': ', E.ClassName, ': ', E.Message);
        Result := False;
      end;
    end;
  finally
    Src.Free;
    Dst.Free;
  end;
end;

var
  L: TStringList;
  I, P1, P2: Integer;
  Line: string;
  Ok: Boolean;
begin
  if ParamCount < 2 then
  begin
    WriteLn(StdErr, 'usage: fpcforms t2b|b2t|t2r|r2t IN OUT | batch LIST');
    Halt(1);
  end;
  if ParamStr(1) = 'batch' then
  begin
    Ok := True;
    L := TStringList.Create;
    try
      L.LoadFromFile(ParamStr(2));
      for I := 0 to L.Count - 1 do
      begin
        Line := L[I];
        if Line = '' then Continue;
        P1 := Pos(' ', Line);
        P2 := Pos(' ', Copy(Line, P1 + 1, MaxInt)) + P1;
        if not Convert(Copy(Line, 1, P1 - 1), Copy(Line, P1 + 1, P2 - P1 - 1), Copy(Line, P2 + 1, MaxInt)) then
          Ok := False;
      end;
    finally
      L.Free;
    end;
    if not Ok then Halt(2);
  end
  else if ParamCount < 3 then
    Halt(1)
  else if not Convert(ParamStr(1), ParamStr(2), ParamStr(3)) then
    Halt(2);
end.
