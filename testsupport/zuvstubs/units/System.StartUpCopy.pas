{ Test stub: an empty unit generated ZUV units name. }
unit System.StartUpCopy;
interface
implementation
end.
