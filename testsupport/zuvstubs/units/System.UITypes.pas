{ Test stub: the virtual key codes generated ZUV units compare with. }
unit System.UITypes;
interface
const
  vkEscape = 27;
implementation
end.
