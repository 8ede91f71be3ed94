{ Test stub: an empty unit generated ZUV units name. }
unit System.Types;
interface
implementation
end.
