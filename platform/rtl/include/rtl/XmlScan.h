// One pass over an XML document without building it: the elements, their
// attributes and the text nodes exactly as Document::load (rtl/XmlDom.h)
// would keep them, for readers of large files that need only some of it.
//
// The scan takes the common road only.  Whatever it leaves to the document
// model (text that is not well-formed, entity declarations or references,
// declarations in an internal subset, a document too large) makes it answer
// false; the caller then loads the document, which gives the same result or
// the same message as ever.
#pragma once

#include "rtl/Export.h"
#include "rtl/XmlDom.h"

#include <QByteArray>

#include <string>

namespace kx::xml {

class RTL_EXPORT ScanHandler {
public:
    struct Attribute {
        // Null for a name without a prefix.
        const char* prefix;
        const char* name;
        // The value as the document model gives it (UTF-8, not terminated).
        const char* value;
        int size;
    };
    virtual ~ScanHandler() = default;
    // A start tag; `prefix` is null for a name without one.  The pointers
    // live until the call returns.
    virtual void startElement(const char* prefix, const char* name, const Attribute* attributes, int count) = 0;
    virtual void endElement() = 0;
    // One text node as the document keeps it: adjacent character data in
    // one piece, white space alone only below xml:space="preserve".
    virtual void text(const char* s, int size) = 0;
    // A CDATA section, a comment or a processing instruction (they end a
    // text node).
    virtual void otherNode() {}
    // Called before startElement when the element declares a namespace or
    // is in one (attributes in a namespace need a declaration too).
    virtual void namespaced() {}
    // Asked after each event: true ends the scan, which then answers false.
    virtual bool failed() const { return false; }
};

// A piece of a scanned document (elements, attributes, text) kept to be
// made into nodes later.
class RTL_EXPORT Fragment {
public:
    void startElement(const char* prefix, const char* name, const ScanHandler::Attribute* attributes, int count);
    void endElement();
    void text(const char* s, int size);
    bool isEmpty() const { return ops_.empty(); }
    // The piece as nodes of `doc`, outside its tree; null when empty.
    Node build(const Document& doc) const;

private:
    std::string ops_;
};

// True when every node of the document was reported; false when the
// document is left to the document model (see above) or the handler failed.
// The handler must not throw.
RTL_EXPORT bool scan(const QByteArray& data, ScanHandler& handler);

// The hand-written scanner of plain documents (UTF-8 without a BOM other
// than UTF-8's, elements, attributes without line breaks or tabs, text,
// the predefined entities and character references, a document type
// declaration without an internal subset).  Done: every event was
// reported exactly as scan() reports it.  Failed: the handler failed.
// Unusual: the document holds something else or is not well-formed; the
// handler may have seen some of its events, so the caller starts a fresh
// handler on scan(), which decides.
enum class PlainScan { Done, Failed, Unusual };
RTL_EXPORT PlainScan scanPlain(const QByteArray& data, ScanHandler& handler);

// Handlers of a document scanned in pieces (scanPlainPieces).
class RTL_EXPORT PieceHandlers {
public:
    virtual ~PieceHandlers() = default;
    // The handler of piece `index`.  Piece 0's is asked for first; the
    // others once piece 0 is done, in order and on the calling thread, so
    // that they can start from the state piece 0's handler ended in.  The
    // handlers of pieces 1 and on are then called on threads of their own,
    // each by one thread at a time.  Asked again for an index, the handler
    // starts that piece afresh: what the earlier handlers of that index and
    // of higher ones saw no longer counts.
    virtual ScanHandler& piece(int index) = 0;
};

// scanPlain with the document cut into pieces that are scanned side by
// side on the thread pool.  Cuts stand before the start tags named `cut`
// (no prefix) that are children of the element holding the first of them,
// at least `minPiece` bytes apart.  The handlers see, piece after piece,
// exactly the events scanPlain would report to one handler: piece 0's
// handler everything before the first cut, each other piece's handler the
// elements from its cut to the next, the last one's also what follows them
// (the end tags of the elements still open, and so on).  Where the cuts do
// not fall that way, or the document is too small to cut, the rest is
// scanned in one piece.  The result is scanPlain's; `pieces`, when given,
// receives the number of pieces whose handlers count.
RTL_EXPORT PlainScan scanPlainPieces(const QByteArray& data, const char* cut, qsizetype minPiece,
                                     PieceHandlers& handlers, int* pieces = nullptr);

// Off, every scan answers false (scanPlain Unusual) at once and readers take the document's
// road: the fuzz harnesses compare the two roads with it.  On by default.
RTL_EXPORT void setScanEnabled(bool enabled);

} // namespace kx::xml
