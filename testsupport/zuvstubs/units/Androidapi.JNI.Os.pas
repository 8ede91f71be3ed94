{ Test stub: an empty unit generated Android service units name. }
unit Androidapi.JNI.Os;
interface
implementation
end.
