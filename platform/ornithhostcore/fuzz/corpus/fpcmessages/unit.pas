unit U;
interface
uses
  System.SysUtils, System.Generics.Collections, Winapi.Windows;
{ System.Classes } (* Data.DB *) // System.Math
const S = 'System.Types';
implementation
begin
  X := System.SysUtils.Format('%d', [1]); Y.System.Types := #13; Z := $System;
end.
