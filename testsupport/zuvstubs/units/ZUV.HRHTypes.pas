{ Test stub: an empty unit generated ZUV units name. }
unit ZUV.HRHTypes;
interface
implementation
end.
