{ Test stub: an empty unit the generated pages name. }
unit System.Actions;
interface
implementation
end.
