{ Test stub: an empty unit generated ZUV units name. }
unit ZUV.StdCtrls;
interface
implementation
end.
