{ Test stub: an empty unit the generated pages name. }
unit Winapi.Messages;
interface
implementation
end.
