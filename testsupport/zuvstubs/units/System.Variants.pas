{ Test stub: an empty unit generated ZUV units name. }
unit System.Variants;
interface
implementation
end.
