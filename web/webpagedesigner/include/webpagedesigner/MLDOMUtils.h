// Walkers over the document model of MLDOM.h: the walker that visits nodes
// in document order and hands each to a virtual handler, a search, the HTML
// walker with its questions about nodes, and the plain markup writer.
//
// A walk keeps its own stack, so documents of any depth are walked without
// recursion.  A node whose handler sets Stop loses its subtree and ends the
// walk of every later node.
//
//     THTMLWriter w(&builder.DOM());
//     QByteArray html = w.GetOutput();      // tag names in lower case, values quoted
#pragma once

#include "webpagedesigner/Export.h"
#include "webpagedesigner/MLDOM.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>

// A set of node kinds (bit 1 << kind).
using TTagTypes = std::uint32_t;
constexpr TTagTypes TagTypes(std::initializer_list<TTagType> Types)
{
    TTagTypes s = 0;
    for (TTagType t : Types) s |= TTagTypes(1u) << t;
    return s;
}

class WEBPAGEDESIGNER_EXPORT TMLDOMWalker {
public:
    explicit TMLDOMWalker(TMLDOM* ADOM) : FDOM(ADOM) {}
    virtual ~TMLDOMWalker() = default;
    TMLDOMWalker(const TMLDOMWalker&) = delete;
    TMLDOMWalker& operator=(const TMLDOMWalker&) = delete;

    // Hooks no walk calls.
    virtual void AfterWalk() {}
    virtual void BeforeWalk() {}
    // After a node and everything below it.
    virtual void AfterWalkNode(const IPtr<IDOMNode>&) {}
    // The node's handling; Stop set skips its subtree and ends the walk.
    // The writers answer the bytes they wrote.
    virtual int HandleNode(const IPtr<IDOMNode>& Node, bool& Stop);
    // The node, then its attributes, then its children; false when the walk
    // is to end.
    virtual bool WalkNode(const IPtr<IDOMNode>& Node);
    // From WalkFrom's children, or from the root's attributes and children.
    virtual void WalkDOM();

    // Depth first, in document order, below StartingNode (the root when
    // null): the first node named NodeText (without case).  The kinds are
    // not consulted.
    bool FindNode(const QString& NodeText, TTagTypes AllowedTagTypes, IPtr<IDOMNode>& Node,
                  const IPtr<IDOMNode>& StartingNode = nullptr);

    TMLDOM* DOM() const { return FDOM; }
    IPtr<IDOMNode> CurrentNode() const { return FCurrentNode; }
    // The node handled next when a writer hands this walker single nodes.
    void SetCurrentNode(const IPtr<IDOMNode>& Value) { FCurrentNode = Value; }
    IPtr<IDOMNode> WalkFrom() const { return FWalkFrom; }
    void SetWalkFrom(const IPtr<IDOMNode>& Value) { FWalkFrom = Value; }
    IPtr<IDOMNode> Root() const { return FWalkFrom ? FWalkFrom : FDOM ? FDOM->Root() : nullptr; }
    // Lets go of every node the walker holds between walks.
    virtual void ForgetNodes()
    {
        FWalkFrom = nullptr;
        FCurrentNode = nullptr;
    }

protected:
    TMLDOM* FDOM;
    IPtr<IDOMNode> FWalkFrom;
    IPtr<IDOMNode> FCurrentNode;
    // Whether WalkNode hands an element's attributes to HandleNode.  A
    // walker whose handling and AfterWalkNode do nothing with attributes
    // passes them by; its current node still ends at the last attribute,
    // as when they are visited.
    bool FVisitAttributes = true;
};

class WEBPAGEDESIGNER_EXPORT TMLDOMSearch : public TMLDOMWalker {
public:
    using TMLDOMWalker::TMLDOMWalker;
    // Every node of the document whose kind is in TagTypes and whose name is
    // AName (without case), in document order.
    QList<IPtr<IDOMNode>> GetNodesByElementName(const QString& AName, TTagTypes TagTypes);
    int HandleNode(const IPtr<IDOMNode>& Node, bool& Stop) override;

private:
    QList<IPtr<IDOMNode>> FList;
    QString FNodeName;
    TTagTypes FTagTypes = 0;
};

class WEBPAGEDESIGNER_EXPORT THTMLDOMWalker : public TMLDOMWalker {
public:
    using TMLDOMWalker::TMLDOMWalker;
    // The schema knows the node's element and lists one of Names among its
    // entities.
    bool IsEntity(const IPtr<IDOMNode>& Node, const QStringList& Names) const;
    // An ancestor below the root has a namespace prefix.
    static bool IsASPChild(const IPtr<IDOMNode>& Node);
    static bool IsPreformattedTag(const IPtr<IDOMNode>& Node);
    // Whether the element's content is raw text up to its own end tag, as an
    // HTML parser reads it (textarea, script, style, title, iframe, xmp,
    // noembed, noframes, noscript): whitespace before that tag is content,
    // and without the tag what follows becomes content.
    static bool IsRawTextTag(const IPtr<IDOMNode>& Node);
    // Null, or every child is text.
    static bool ContainsTextOnly(const IPtr<IDOMNode>& Node);
    static bool IsASPTextOnlyTag(const IPtr<IDOMNode>& Node);
    // The meta element a browser writes to name itself as the generator.
    static bool IsMSHTMLMetaTag(const IPtr<IDOMNode>& Node);
    static bool IsContentModelInline(const IPtr<IDOMNode>& Node);
    static bool IsContentModelFlow(const IPtr<IDOMNode>& Node);
    static bool IsContentModelPCDATA(const IPtr<IDOMNode>& Node);
    static bool IsASPTag(const IPtr<IDOMNode>& Node);
    // The shared lists (sorted; the inline list has 46 entries, LABEL
    // twice).
    static const QStringList& InlineList();
    static const QStringList& FlowList();
};

class WEBPAGEDESIGNER_EXPORT THTMLWriter : public THTMLDOMWalker {
public:
    // An element writes its attributes with its start tag: the walk passes
    // them by.
    explicit THTMLWriter(TMLDOM* ADOM) : THTMLDOMWalker(ADOM) { FVisitAttributes = false; }

    // Writes the document into a new output and answers it; raises
    // "Recursive call to THTMLWriter.Output" when called while it runs.
    virtual QByteArray GetOutput();
    // The whole output of one write, as text.
    QString GetOutputText();
    // The length of the markup the walked nodes came from (their source
    // offsets), 0 when they carry none.
    qsizetype SourceExtent() const;
    // The room the output is given before the walk (it grows beyond it
    // when needed): about the source's length.
    virtual qsizetype OutputEstimate() const;

    TTagCase TagCase() const { return FTagCase; }
    void SetTagCase(TTagCase Value) { FTagCase = Value; }
    TTagCase AttrCase() const { return FAttrCase; }
    void SetAttrCase(TTagCase Value) { FAttrCase = Value; }
    bool QuoteAttrValues() const { return FQuoteAttrValues; }
    void SetQuoteAttrValues(bool Value) { FQuoteAttrValues = Value; }
    IPtr<IDOMNode> LastWrittenNode() const { return FLastWrittenNode; }
    void ForgetNodes() override
    {
        THTMLDOMWalker::ForgetNodes();
        FLastWrittenNode = nullptr;
    }
    // The output being written (a writer that hands nodes to another writer
    // lends it this buffer).
    QByteArray& OutputBytes() { return FOutput; }

    int HandleNode(const IPtr<IDOMNode>& Node, bool& Stop) override;

    // Each write answers the bytes it wrote.
    virtual QString GetAttributeString(const IPtr<IDOMNode>& Attr, bool NoWrap);
    virtual int WriteAttribute(const IPtr<IDOMNode>& Attr, bool NoWrap);
    virtual int WriteAttributes(const IPtr<IDOMNode>& Node, bool NoWrap);
    virtual int WriteDocTypeAttributes(const IPtr<IDOMNode>& Node);
    virtual int WriteEntity(const IPtr<IDOMNode>& Node);
    virtual QString FormatTagName(const IPtr<IDOMNode>& Node);
    virtual QString FormatAttrName(const IPtr<IDOMNode>& Attr);
    virtual QString FormatAttrValue(const IPtr<IDOMNode>& Attr);
    virtual int WriteAspCommentTag(const IPtr<IDOMNode>& Node);
    virtual int WriteCommentTag(const IPtr<IDOMNode>& Node);
    virtual int WriteDirectiveTag(const IPtr<IDOMNode>& Node);
    virtual int WriteDocTypeTag(const IPtr<IDOMNode>& Node);
    virtual int WriteCloseTag(const IPtr<IDOMNode>& Node);
    virtual int WriteOpenTag(const IPtr<IDOMNode>& Node);
    virtual int WriteProcessingInstruction(const IPtr<IDOMNode>& Node);
    virtual int WriteServerScriptTag(const IPtr<IDOMNode>& Node);
    virtual int WriteSingleLineTag(const IPtr<IDOMNode>& Node);
    virtual int WriteTextTag(const IPtr<IDOMNode>& Node);
    virtual int WriteWhiteSpace(const IPtr<IDOMNode>& Node);
    virtual int WriteXMLTag(const IPtr<IDOMNode>& Node);

    // Appends the UTF-8 form of the text; answers its byte count.
    int Write(QStringView S);
    // Appends bytes that are UTF-8 already; answers their count.
    int WriteUtf8(QByteArrayView Bytes);
    // "=" and FormatAttrValue's text (quoted as it says), nothing for an
    // attribute without a value; answers the bytes written.
    int WriteAttrAssignment(const IPtr<IDOMNode>& Attr);
    static bool IsProprietaryAttr(const QString& Name);
    // Marked kest_singleline and without children.
    static bool IsSingleLineNode(const IPtr<IDOMNode>& Node);

protected:
    static QString applyCase(const QString& S, TTagCase Case);
    // The close tag itself, for a caller that has answered already that the
    // opening node is not a single-line one.
    int writeCloseTagText(const IPtr<IDOMNode>& Node);
    // Count blanks (or other one-byte characters) at the output's end.
    void appendRun(qsizetype Count, char C);
    // Room for Count more bytes at the output's end, to be filled.
    char* appendRoom(qsizetype Count);

    bool FInGetOutput = false;
    QByteArray FOutput;
    bool FQuoteAttrValues = true;
    TTagCase FAttrCase = tcLowerCase;
    TTagCase FTagCase = tcLowerCase;
    IPtr<IDOMNode> FLastWrittenNode;
    // Kept between attributes: an attribute's text and value are built in
    // them without an allocation once they have grown.
    QString FAttrText, FAttrValue;
};

// ---- validators and the close-tag fix-up ----------------------------------------

// A server control's id (without quotes) and its element.
struct TNodeIDItem {
    QString ID;
    IPtr<IDOMNode> Node;
};
using TNodeIDItemArray = QList<TNodeIDItem>;

// Whether a page with server controls can be shown in the design view: not
// when a server control is opened and never closed.  Collects the ids of
// the server controls in document order, up to the first such control.
class WEBPAGEDESIGNER_EXPORT TASPNETValidator : public THTMLDOMWalker {
public:
    // The ids of a server control are read with it: the walk passes
    // attributes by.
    explicit TASPNETValidator(TMLDOM* ADOM) : THTMLDOMWalker(ADOM) { FVisitAttributes = false; }
    bool Validate();
    void BeforeWalk() override { FIsValidASPMarkup = true; }
    int HandleNode(const IPtr<IDOMNode>& Node, bool& Stop) override;
    bool IsValidASPMarkup() const { return FIsValidASPMarkup; }
    // Validates first.
    const TNodeIDItemArray& IDList();
    void ForgetNodes() override
    {
        THTMLDOMWalker::ForgetNodes();
        FIDList.clear();
    }

private:
    TNodeIDItemArray FIDList;
    bool FIsValidASPMarkup = true;
};

// An accessibility check that reports nothing.
class WEBPAGEDESIGNER_EXPORT THTMLAccessibilityValidator : public TMLDOMWalker {
public:
    using TMLDOMWalker::TMLDOMWalker;
    int HandleNode(const IPtr<IDOMNode>& Node, bool& Stop) override;
};

// A debugging aid: traces every node but the walk's root to the designer's
// log (debug level of "kx.webpagedesigner"), one line per node: an element
// as "<" and its comment ("!--text-->"), name, "/" and close-tag name or
// text, then ">"; an attribute as name=value.
class WEBPAGEDESIGNER_EXPORT THTMLFormatterEx : public TMLDOMWalker {
public:
    using TMLDOMWalker::TMLDOMWalker;
    int HandleNode(const IPtr<IDOMNode>& Node, bool& Stop) override;
};

// Gives back a close-tag node to every open element that had a close tag in
// the source (kest_closetagfmt) and is not closed.  The elements are
// collected during the walk and the close tags inserted after it, so every
// node is visited.
class WEBPAGEDESIGNER_EXPORT TDOMCloseTagFixup : public TMLDOMWalker {
public:
    using TMLDOMWalker::TMLDOMWalker;
    int HandleNode(const IPtr<IDOMNode>& Node, bool& Stop) override;
    void WalkDOM() override;

private:
    QList<IPtr<IDOMNode>> FPending;
};

// ---- the formatter ----------------------------------------------------------------

enum TIndentType { itSpace, itTab, itUserDefined };
enum TAttrAlignment { aaNone, aaIndented, aaIndentedExtra, aaAligned };

// Lays markup out anew: block elements on lines of their own, indented by
// level, text and long attribute lists wrapped at the margin (0: no
// wrapping), tag and attribute names in the chosen letter case.  Its
// column and levels carry over from output to output.
class WEBPAGEDESIGNER_EXPORT THTMLFormatter : public THTMLWriter {
public:
    explicit THTMLFormatter(TMLDOM* ADOM);

    // Each output asks the schema afresh (once per element name).
    QByteArray GetOutput() override;
    // Indentation makes formatted markup longer than its source.
    qsizetype OutputEstimate() const override { return 2 * SourceExtent(); }
    void ClearSchemaAnswers() const
    {
        FSchemaAnswers.clear();
        FSchemaHeads.fill(-1);
    }
    int HandleNode(const IPtr<IDOMNode>& Node, bool& Stop) override;
    int WriteOpenTag(const IPtr<IDOMNode>& Node) override;
    int WriteCloseTag(const IPtr<IDOMNode>& Node) override;
    int WriteTextTag(const IPtr<IDOMNode>& Node) override;
    int WriteCommentTag(const IPtr<IDOMNode>& Node) override;
    int WriteDocTypeTag(const IPtr<IDOMNode>& Node) override;
    int WriteDocTypeAttributes(const IPtr<IDOMNode>& Node) override;
    int WriteDirectiveTag(const IPtr<IDOMNode>& Node) override;
    QString GetAttributeString(const IPtr<IDOMNode>& Attr, bool NoWrap) override;
    int WriteAttribute(const IPtr<IDOMNode>& Attr, bool NoWrap) override;
    int WriteAttributes(const IPtr<IDOMNode>& Node, bool NoWrap) override;
    QString FormatTagName(const IPtr<IDOMNode>& Node) override;
    QString FormatAttrName(const IPtr<IDOMNode>& Attr) override;

    virtual int WriteIndent(int Level);
    QString IndentString(int Level) const;
    // IndentString into Into, reusing its storage.
    void FillIndent(QString& Into, int Level) const;
    int WriteLineBreak();
    // Whether the schema puts the element in one of the content categories
    // Names (elements it does not know: when no child is text).
    bool RequiresBreak(const IPtr<IDOMNode>& Node, const QStringList& Names) const;
    // The characters after the node's last line break, or Written.
    static int CalcCurrentCol(const IPtr<IDOMNode>& Node, int Written);
    // Text with its whitespace normalised, broken at the break characters
    // so that no line passes Margin (0: no breaks); Col answers the column
    // after the last line and Lines the number of lines.
    static QString WrapText(const QString& Text, const QString& BreakChars, int Margin, int StartCol, QString Indent,
                            bool IndentFirst, bool BreakWithIndent, int& Col, int& Lines);

    int CurrentCol() const { return FCurrentCol; }
    TAttrAlignment AttrAlignment() const { return FAttrAlignment; }
    void SetAttrAlignment(TAttrAlignment Value) { FAttrAlignment = Value; }
    int DefaultLevel() const { return FDefaultLevel; }
    void SetDefaultLevel(int Value) { FDefaultLevel = Value; }
    QString IndentStr() const { return FIndentStr; }
    void SetIndentStr(const QString& Value) { FIndentStr = Value; }
    TIndentType IndentType() const { return FIndentType; }
    void SetIndentType(TIndentType Value) { FIndentType = Value; }
    int IndentSize() const { return FIndentSize; }
    void SetIndentSize(int Value) { FIndentSize = Value; }
    bool WrapAttributes() const { return FWrapAttributes; }
    void SetWrapAttributes(bool Value) { FWrapAttributes = Value; }
    int WrapCol() const { return FWrapCol; }
    void SetWrapCol(int Value) { FWrapCol = Value; }
    bool WrapClosingTag() const { return FWrapClosingTag; }
    void SetWrapClosingTag(bool Value) { FWrapClosingTag = Value; }
    bool WriteProprietaryAttrs() const { return FWriteProprietaryAttrs; }
    void SetWriteProprietaryAttrs(bool Value) { FWriteProprietaryAttrs = Value; }
    bool WriteLineBreaks() const { return FWriteLineBreaks; }
    void SetWriteLineBreaks(bool Value) { FWriteLineBreaks = Value; }

protected:
    IPtr<IOTAMLTag> schemaTag(const IPtr<IDOMNode>& Node) const;

    // What the formatter asks about an element name, found once per name:
    // the schema's answers and the questions the name alone answers.
    struct SchemaAnswer {
        IPtr<IOTAMLTag> Tag;
        bool BlockOrFlow = false;
        bool InlineOrPhrase = false;
        bool Inline = false;       // IsContentModelInline
        bool Flow = false;         // IsContentModelFlow
        bool Preformatted = false; // IsPreformattedTag
        bool ScriptOrStyle = false;
        bool TD = false;
        bool Prefixed = false; // holds a ':'
    };
    const SchemaAnswer& schemaAnswer(IDOMNode* Node) const;
    const SchemaAnswer& schemaAnswer(const IPtr<IDOMNode>& Node) const { return schemaAnswer(Node.get()); }

    // The answers by name, chained by the node's name hash (the entries
    // stay where they are while others are added).
    struct SchemaEntry {
        QString Name;
        SchemaAnswer Answer;
        int Next = -1;
    };
    mutable std::deque<SchemaEntry> FSchemaAnswers;
    // The answer for a node that is not an element, good until the next
    // question.
    mutable SchemaEntry FOtherAnswer;
    mutable std::array<int, 256> FSchemaHeads;
    mutable const void* FSchemaAnswersFrom = nullptr;
    int FCurrentCol = 0;
    int FCurrentLevel = 0;
    int FPreviousLevel = 0;
    QString FIndentStr;
    int FWrapCol = 80;
    TIndentType FIndentType = itSpace;
    TAttrAlignment FAttrAlignment = aaAligned;
    int FIndentSize = 2;
    int FDefaultLevel = 0;
    int FTDHash;
    int FLIHash;
    bool FWrapClosingTag = true;
    bool FWrapAttributes = true;
    bool FWriteProprietaryAttrs = false;
    bool FWriteLineBreaks = true;
    // Where the output ended after a wrapped text that ended in a blank.
    qsizetype FTextBlankEnd = -1;
    // Kept between texts so that wrapping one allocates nothing once they
    // have grown: the normalised text, the break with its indent, the
    // wrapped text and the indent.
    QString FWrapNormal, FWrapBreak, FWrapOut, FWrapIndent;
};

// Formats the content of one element (WalkFrom): the walk raises "WalkFrom
// property must be assigned" without it, and ends after the close tag of an
// element of WalkFrom's name.
class WEBPAGEDESIGNER_EXPORT TTagFormatter : public THTMLFormatter {
public:
    using THTMLFormatter::THTMLFormatter;
    void WalkDOM() override;
    int HandleNode(const IPtr<IDOMNode>& Node, bool& Stop) override;
};

// ---- writing markup back from the browser ---------------------------------------------

// Writes a document that came back from the browser control: replays the
// formatting markers (with DecodeWhitespace), leaves out what the browser
// added (the generator meta element, a tbody the author never wrote, the
// caret marker, whose place becomes CaretPos in bytes), writes the close
// tags the browser dropped, and formats the elements that carry no
// preserved formatting with an internal formatter.  A whitespace marker
// that does not decode to whitespace is dropped and its element formatted.
class WEBPAGEDESIGNER_EXPORT THTMLWriterEx : public THTMLWriter {
public:
    explicit THTMLWriterEx(TMLDOM* ADOM);
    ~THTMLWriterEx() override;

    QByteArray GetOutput() override;
    void ForgetNodes() override;
    int HandleNode(const IPtr<IDOMNode>& Node, bool& Stop) override;
    void AfterWalkNode(const IPtr<IDOMNode>& Node) override;
    QString GetAttributeString(const IPtr<IDOMNode>& Attr, bool NoWrap) override;
    int WriteAttribute(const IPtr<IDOMNode>& Attr, bool NoWrap) override;
    int WriteAttributes(const IPtr<IDOMNode>& Node, bool NoWrap) override;
    int WriteDocTypeAttributes(const IPtr<IDOMNode>& Node) override;
    int WriteEntity(const IPtr<IDOMNode>& Node) override;
    // With DecodeWhitespace, a text's control characters that a reader does
    // not take as white space are written as character references: the
    // browser hands them over bare (a reference in the page becomes the
    // character), and bare they are a parse error that the designer's own
    // reading drops at the start of a line.
    int WriteTextTag(const IPtr<IDOMNode>& Node) override;
    QString FormatTagName(const IPtr<IDOMNode>& Node) override;

    int FormatterHandleNode(const IPtr<IDOMNode>& Node);
    // Writes the whitespace a marker holds and deletes "." markers; false
    // without the marker, without DecodeWhitespace, or when it does not
    // decode to whitespace (the marker is then deleted).
    bool WriteFormatting(const IPtr<IDOMNode>& Node, const QString& MarkerName);
    // Gives back the dropped close tags as nodes (TDOMCloseTagFixup).
    void FixupDOM();

    int CaretPos() const { return FCaretPos; }
    bool DecodeWhitespace() const { return FDecodeWhiteSpace; }
    void SetDecodeWhitespace(bool Value) { FDecodeWhiteSpace = Value; }
    int IndentSize() const;
    void SetIndentSize(int Value);
    int WrapCol() const { return FWrapCol; }
    void SetWrapCol(int Value) { FWrapCol = Value; }

protected:
    int handleElement(const IPtr<IDOMNode>& Node, bool& Stop);
    int handleClose(const IPtr<IDOMNode>& Node, bool& Stop);
    int handleSingleLine(const IPtr<IDOMNode>& Node, bool& Stop);
    // The attribute names an element's record has written (without case):
    // true when Name is new.
    bool markWritten(const QString& Name);
    bool wasWritten(const QString& Name) const;

    bool FHasAttrInfo = false;
    // The names written, kept from element to element.
    QList<QString> FWrittenNames;
    QSet<QString> FWrittenSet;
    bool FDecodeWhiteSpace = false;
    std::unique_ptr<THTMLFormatter> FHTMLFormatter;
    int FCurrentCol = 0;
    int FWrapCol = 80;
    int FCaretPos = 0;
};

// Writes the inner markup of table cells rebuilt by the tag editor: close
// tags are formatted, and a tbody's close tag is written only when the
// author wrote the tbody.
class WEBPAGEDESIGNER_EXPORT THTMLTagEditorWriter : public THTMLWriterEx {
public:
    using THTMLWriterEx::THTMLWriterEx;
    int HandleNode(const IPtr<IDOMNode>& Node, bool& Stop) override;
    TMLDOM* ReplacementDOM() const { return FReplacementDOM; }
    void SetReplacementDOM(TMLDOM* Value) { FReplacementDOM = Value; }
    int NodeIndex() const { return FNodeIndex; }
    void SetNodeIndex(int Value) { FNodeIndex = Value; }

private:
    TMLDOM* FReplacementDOM = nullptr;
    int FNodeIndex = 0;
    QSet<IDOMNode*> FAuthorTBodies;
};
