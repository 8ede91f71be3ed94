{ The SOAP data-module unit a document-style import may name (stub). }
unit SOAPVodav;

interface

implementation

end.
