{ Test stub: an empty unit generated ZUV units name. }
unit ZUV.Graphics;
interface
implementation
end.
