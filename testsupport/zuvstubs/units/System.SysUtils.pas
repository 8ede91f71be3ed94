{ Test stub: the class library's SysUtils under its dotted name. }
unit System.SysUtils;
{$mode delphi}
interface
implementation
end.
