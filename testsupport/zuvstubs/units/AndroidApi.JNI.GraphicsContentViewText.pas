{ Test stub: an empty unit generated Android service units name. }
unit AndroidApi.JNI.GraphicsContentViewText;
interface
implementation
end.
