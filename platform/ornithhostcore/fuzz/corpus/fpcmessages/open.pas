{ unterminated System.Classes
(* System.Math
'open System.Types
System.
