{ Test stub: an empty unit generated ZUV units name. }
unit ZUV.Types;
interface
implementation
end.
