// The markup parser: a forgiving single-pass scanner of HTML, XHTML, XSL,
// WML, server-page and XML markup.  It reads the UTF-8 text of a buffer
// producer, looks element and attribute names up in its symbol manager's
// schema and reports each construct that ends before the caret to the
// registered callbacks.  While scanning it records where the caret stands:
// the current tag and its attributes, the attribute being typed, the open
// tags before the caret and in the whole text, and the lexical context.
//
// The scan keeps what the producer delivers in one contiguous buffer, so a
// run of text, a comment or a value that spans fills is decoded from UTF-8
// as a whole.  The caret, on its own line, is compared through the view's
// byte offsets when the producer reads a view (a position at the very end
// of the text counts as before a caret there), else by column.  Nothing in
// the scan recurses: nesting of any depth lives in the two tag stacks.
//
//     TMLParser& p = *symbolManager.Parser();
//     p.AddCallback(myCallback);
//     p.Parse(TOTAEditPos{32767, 2147483647}, producer, nullptr);   // the whole text
//     p.RemoveCallback(myCallback);
#pragma once

#include "markupcompletion/MLParserTags.h"
#include "markupcompletion/MLParserUtils.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

enum TMLParserState { mlpsNone, mlpsParsing };

// An open tag on one of the parser's stacks (newest first).
struct MARKUPCOMPLETION_EXPORT TTagEntry {
    IPtr<IOTAMLTag> Tag;
    int LineNum = 0;
    bool PotentiallyClosed = false;
    QList<TTagAttributeValue> AttrList;
    int OffsetEnd = 0;
    int OffsetStart = 0;
    TTagEntry* Prev = nullptr;
    TTagEntry* Next = nullptr; // the entry below
};

// A doubly linked stack of tag entries, newest first.
struct MARKUPCOMPLETION_EXPORT TTagStack {
    TTagEntry* Top = nullptr;
    bool IsEmpty() const { return Top == nullptr; }
    int Count() const;
    void Push(TTagEntry* E);
    void Unlink(TTagEntry* E);
};

// An editor position of the auto-close stack (16-bit column, line).
struct TEdPosEntry {
    TOTAEditPos EdPos;
    TEdPosEntry* Next = nullptr;
};

class MARKUPCOMPLETION_EXPORT TMLParser {
public:
    explicit TMLParser(TMLSymbolManager* SymbolManager);
    ~TMLParser();
    TMLParser(const TMLParser&) = delete;
    TMLParser& operator=(const TMLParser&) = delete;

    // The caret of a parse of the whole text.
    static constexpr TOTAEditPos WholeText{32767, 2147483647};

    // Scans the producer's text; StartEditPos is the caret.  CurrentTag is
    // the element inside which the text begins (null for a whole document).
    // A callback or the producer that raises ends the parse; the exception
    // goes on to the caller and the parser is ready for the next parse.
    void Parse(const TOTAEditPos& StartEditPos, const IPtr<IMLBufferProducer>& Reader,
               const IPtr<IOTAMLTag>& CurrentTag);
    // Parses with the caret at column 0, line 0 (nothing is reported), then
    // sets the symbol manager's schema from the doctype found.
    void BootStrapDTD(const IPtr<IMLBufferProducer>& Reader);
    // Parses with no callback registered (the re-parse after a schema
    // change); the callbacks are back afterwards.
    void ParseAlone(const TOTAEditPos& StartEditPos, const IPtr<IMLBufferProducer>& Reader);
    // Adds the object's IOTAMLElementCallback face unless already there; an
    // object without it is ignored.
    void AddCallback(IInterface* ACallback);
    void RemoveCallback(IInterface* ACallback);
    void CallbacksInvalidate();
    IPtr<IOTAMLTag> FindTag(const QString& Name);

    bool GetInAttribute() const { return bool(FCurrentAttribute); }
    bool GetInDocType() const { return FDocTypeCount > 0 && FDocTypeCount % 2 == 0; }
    int GetCurrentCol() const { return FCurrentColumn; }
    int GetContextPos() const { return FContextPos.isEmpty() ? -1 : FContextPos.last(); }
    int GetCurrentTagAttrCount() const;
    IPtr<IOTAMLTagAttribute> GetCurrentTagAttrs(int Index) const;
    QString GetCurrentTagAttrName(int Index) const;
    QString GetCurrentTagAttrValue(int Index) const;
    QString GetCurrentTagAttrValueByName(const QString& Name) const;
    // The Index-th attribute of the current tag as met (duplicates each on
    // their own); null out of range.
    const TTagAttributeValue* GetCurrentTagAttrEntry(int Index) const;
    char GetCurrentTagAttrStrType(const QString& Name) const;
    char GetCurrentTagAttrStrTypeEnd(const QString& Name) const;
    int GetCurrentTagAttrOffsetStart(const QString& Name) const;
    int GetCurrentTagAttrOffsetEnd(const QString& Name) const;
    int GetCurrentTagAttrValueOffsetStart(const QString& Name) const;
    void ClearAutoCloseTagPosStack();
    TMLParserState GetParserState() const { return FParserState; }
    bool InContext(TParserContexts C) const { return (FParserContext & ParserContext(C)) != 0; }
    TMLSymbolManager* SymbolManager() const { return FSymbolManager; }

    // What completion and the document builder read.
    TParserContext FParserContext = ParserContext(pcNone);
    // Tag and attribute names read as a browser reads them: an attribute
    // name starts with any character but a blank, "/", ">" or "=" (a "<"
    // too) and runs to one of those, a quote or "<" inside it part of it; a
    // tag name that starts with a letter runs to a blank, a form feed, "/"
    // or ">", whatever else it holds (a "<", a NUL, "=", ...) part of it,
    // unless it holds a quote.  A server block ("<%") still ends either.  The
    // page designer parses so, to build the tree its browser control shows;
    // completion keeps the string rule.
    bool FBrowserAttrNames = false;
    // Content read as a browser and its server read it: the content of
    // iframe, xmp, noembed and noframes elements raw text up to the
    // element's end tag, a title's as a text area's, an xsl:template's as
    // any element's; a processing instruction ended by the first ">", "</"
    // before a mark text to the next ">", "<%-" a server block and a server
    // comment ended by its "--%>" (completion keeps reading markup there,
    // quoted strings and "?>" in instructions, "<%-" as text and nested
    // server comments).  The page designer parses so.
    bool FBrowserRawText = false;
    TEdPosEntry* FAutoCloseTagStack = nullptr;
    IPtr<IOTAMLTag> FCurrentTag;
    TTagStack FCurTagStack;  // open tags before the caret
    TTagStack FFullTagStack; // open tags of the whole text
    QString FTagBuffer;
    TOTAEditPos FCurrentAttributePos;
    QString FXSLOutputType;
    bool FInTag = false;
    // Also read by completion.
    IPtr<IOTAMLTagAttribute> FCurrentAttribute;
    IPtr<IOTAMLTag> FPrevCurrentTag;
    IPtr<IOTAMLTag> FNextOuterTag;
    QString FDocType;
    bool FInScript = false;
    bool FInStyle = false;
    bool FInTextArea = false;
    bool FInClosingTag = false;
    bool FInTagName = false;
    bool FXMLDoc = false;
    int FLineNumber = 1;
    // Inside Parse, its closing steps included.
    bool FInParse = false;

private:
    class Scan;
    friend class Scan;

    TTagEntry* NewEntry(const IPtr<IOTAMLTag>& Tag);
    void DisposeEntry(TTagEntry* E);
    void ClearStack(TTagStack& S);
    const TTagAttributeValue* FindCurrentAttr(const QString& Name) const;
    void Callback(const IPtr<IOTAMLMarkupPos>& Element, TTagType TagType, int OffsetStart, int OffsetEnd);
    void Finish(const IPtr<IOTAMLTag>& CurrentTag);

    QList<IPtr<IOTAMLElementCallback>> FCallbacks;
    IPtr<IMLBufferProducer> FReader;
    IPtr<IMLBufferProducerInternal> FReader2;
    bool FInDocType = false;
    bool FInXSLTemplate = false;
    TOTAEditPos FStartEditPos;
    TMLParserState FParserState = mlpsNone;
    std::vector<std::unique_ptr<TTagEntry>> FEntries; // every entry made; the pool lists the free ones
    std::vector<TTagEntry*> FTagEntryPool;
    int FDocTypeHash;
    int FXSLTemplateHash;
    char FAttrStrType = 0;
    char FAttrStrTypeEnd = 0;
    TMLSymbolManager* FSymbolManager;
    bool FStopParsing = false;
    int FDocTypeCount = 0;
    int FCurrentColumn = -1;
    QList<int> FContextPos;
    QString FAttrBuffer;
    bool FUnbalancedTags = false;
    QList<TTagAttributeValue>* FCurTagAttrList = nullptr;
    QList<TTagAttributeValue> FNoAttrs;
    IPtr<IOTAMLTag> FFixupTag; // the tag the last parse's fix-ups were put on
};
