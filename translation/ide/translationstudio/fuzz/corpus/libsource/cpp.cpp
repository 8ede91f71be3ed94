// Do not edit.

/*Polyx*/ /*OFMFileType*/ /*Unit1.ofm*/
/*Polyx*/ /*RCFileType*/ /*App_ORC.rc*/
