{ Test stub: an empty unit generated ZUV units name. }
unit ZUV.HRHCtrlTypes;
interface
implementation
end.
