{ Test stub: an empty unit generated ZUV units name. }
unit ZUV.Dialogs;
interface
implementation
end.
