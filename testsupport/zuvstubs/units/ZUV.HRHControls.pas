{ Test stub: an empty unit generated ZUV units name. }
unit ZUV.HRHControls;
interface
implementation
end.
