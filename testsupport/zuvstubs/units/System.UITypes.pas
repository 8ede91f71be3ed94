{ Test stub: an empty unit generated ZUV units name. }
unit System.UITypes;
interface
implementation
end.
