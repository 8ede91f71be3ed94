{ Test stub: an empty unit the generated pages name. }
unit Loom.Dialogs;
interface
implementation
end.
