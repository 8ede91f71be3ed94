unit [!UnitName];
[!if=(GenerateHeaderComment)]
{
  Test cases of [!NameOfUnitUnderTest], written for [!TestFramework].
}
[!endif]

interface

uses
  KxUnit.Framework;

implementation

initialization
  [!RegisterCode]
end.
