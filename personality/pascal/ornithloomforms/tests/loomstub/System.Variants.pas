{ Test stub: an empty unit the generated pages name. }
unit System.Variants;
interface
implementation
end.
