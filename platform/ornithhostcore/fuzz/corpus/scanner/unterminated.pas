{ never closed
 'and a string
(* too