{ Test stub: an empty unit generated ZUV units name. }
unit ZUV.Types3D;
interface
implementation
end.
