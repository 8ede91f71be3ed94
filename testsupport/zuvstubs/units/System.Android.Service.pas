{ Test stub of the class library's Android service runtime: the two data
  modules a service descends from. }
unit System.Android.Service;
{$mode delphi}
interface
uses Classes;
type
  TAndroidService = class(TComponent);
  TAndroidIntentService = class(TComponent);
implementation
end.
