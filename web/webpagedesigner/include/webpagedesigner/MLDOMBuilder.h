// The document builder: turns markup text into the document model of
// MLDOM.h.  It scans nothing itself: for one parse it registers with the
// markup parser of its symbol manager and builds nodes from what the parser
// reports.  While building it can check elements and attributes against the
// active schema (GenerateWarnings, each report with its code), record the
// source's formatting as the designer's marker markup (PreserveFormatting)
// and encode or decode the server-side constructs the browser control must
// not see (DOMEncoding).
//
//     TMLDOMBuilder b;
//     b.SetMLSymbolManager(&manager);
//     b.SetGenerateWarnings(true);
//     b.SetOnError([](TMLDOMBuilder*, const QString& Msg, const IPtr<IDOMNode>&) { ... });
//     b.BuildDOM(QStringLiteral("<p>text"), QStringLiteral("page.html"));
//     b.DOM().Root() ...;  b.Errors() & 64 ...
//
// The marker names (all beginning "kest_") and the error codes are listed in
// the package's README.md.
#pragma once

#include "webpagedesigner/Export.h"
#include "webpagedesigner/MLDOM.h"

#include "loom/Component.h"
#include "markupcompletion/MLParser.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;
class TMLDOMBuilder;

enum TMLDOMEncoding { deNone, deEncode, deDecode };

using TMLErrorEvent = std::function<void(TMLDOMBuilder* Sender, const QString& Error, const IPtr<IDOMNode>& Node)>;
using TElementCallbackEvent = std::function<void(TMLDOMBuilder* Sender, const IPtr<IOTAMLMarkupPos>& MLElement,
                                                 TTagType TagType, int OffsetStart, int OffsetEnd, bool& StopParsing)>;

// The error codes of the builder's reports; Errors() is a bit set of them.
enum TMLDOMError : int {
    meDuplicateAttribute = 1,
    meUnsupportedAttribute = 2,
    meUnknownAttributeValue = 4,
    meRunatWithoutID = 8,
    meUnsupportedElement = 16,
    meMissingCloseTag = 64,
    meBadNesting = 128,
    meUnexpectedCloseTag = 512,
    meUnterminatedString = 1024,
    meUnclosedServerScript = 4096,
    meUnclosedComment = 8192,
    meDuplicateID = 16384,
    meNoAttributeValue = 32768,
    meMissingRunat = 65536,
    meDesignerMarkerInPage = 131072,
    meServerBlockInTag = 262144,
};

// Besides the parser's contexts, what BuildDOM returns for a page that
// itself writes a name of the designer's own markers (one holding "kest_")
// while the builder encodes: the load road would take it for one of its
// own, and what the page shows would not come back.  Such a page is not
// designed.
inline constexpr TParserContext kPageWritesDesignerMarkers = TParserContext(1u << 15);
// Likewise for a page with a server block inside a tag, between its
// attributes or as an unquoted value, while the builder encodes: the parser
// ends the tag at the block's "<", and what follows in the tag would not
// come back.  Such a page is not designed either.
inline constexpr TParserContext kPageHasServerBlockInTag = TParserContext(1u << 14);

class WEBPAGEDESIGNER_EXPORT TMLDOMBuilder : public TComponent {
public:
    explicit TMLDOMBuilder(TComponent* AOwner = nullptr);
    ~TMLDOMBuilder() override;

    // Each form answers the parser's context set at the end of the parse (a
    // clean parse: pcNone alone); a null source does nothing and answers 0.
    // All but the producer form rebuild once when the parser asked for a
    // restart (its schema changed), and then send the end-of-parse reports.
    // The producer form rebuilds only when it can make a fresh producer (a
    // producer reading an edit view).  Offset is where the editor forms start
    // reading; the producer form does not use it.
    TParserContext BuildDOM(const IPtr<IMLBufferProducer>& Producer, int Offset = 0);
    TParserContext BuildDOM(const IPtr<IOTAEditView>& AEditView, int Offset = 0);
    TParserContext BuildDOM(const IPtr<IOTASourceEditor>& ASourceEditor, int Offset = 0);
    // The stream's text from its current position, in the encoding its
    // byte-order mark names (UTF-8 without one); a UTF-16 text is read as
    // its UTF-8 form.  The stream is not owned.
    TParserContext BuildDOM(QIODevice* InStream, const QString& Filename);
    TParserContext BuildDOM(const QString& Markup, const QString& Filename);

    // The end-of-parse reports to the OnError receiver, when GenerateWarnings
    // is on; or always to AOnErrors.
    void ReportErrors();
    void ReportErrors(const TMLErrorEvent& AOnErrors);
    void Reset();
    // Hands the built tree over (TMLDOM::TakeTree) and lets go of the nodes
    // the builder holds; its counts and settings stay.
    IPtr<IDOMNode> TakeTree();

    TMLDOM& DOM() { return *FDOM; }
    // The document as the plain writer writes it with its defaults.
    QString Text();
    IPtr<IDOMNode> CurrentNode() const { return FCurrentNode; }
    int Errors() const { return FErrors; }
    // The reports of the running parse, which wait for its end.
    int PendingErrorCount() const { return int(FPending.size()); }
    // The id values met (sorted); null while GenerateWarnings is off.
    const QStringList* IDList() const { return FIDList.get(); }
    // Sorted without case: server-control tag prefixes ("asp" after every
    // reset) and user controls (prefix:name).
    const QStringList& TagPrefixes() const { return FTagPrefixes; }
    const QStringList& UserControls() const { return FUserControls; }

    TMLDOMEncoding DOMEncoding() const { return FDOMEncoding; }
    void SetDOMEncoding(TMLDOMEncoding Value) { FDOMEncoding = Value; }
    int EncodeCount() const { return FEncodeCount; }
    void SetEncodeCount(int Value) { FEncodeCount = Value; }
    bool PreserveFormatting() const { return FPreserveFormatting; }
    void SetPreserveFormatting(bool Value) { FPreserveFormatting = Value; }
    bool DetectOrphanedCloseTags() const { return FDetectOrphanedCloseTags; }
    void SetDetectOrphanedCloseTags(bool Value) { FDetectOrphanedCloseTags = Value; }
    // The schema element the parse starts in (null: the top of a
    // document): text parsed as if it stood inside that element.
    IPtr<IOTAMLTag> StartingTag() const { return FStartingTag; }
    void SetStartingTag(const IPtr<IOTAMLTag>& Value) { FStartingTag = Value; }
    bool AutoNameSpaceDiscovery() const { return FAutoNameSpaceDiscovery; }
    void SetAutoNameSpaceDiscovery(bool Value) { FAutoNameSpaceDiscovery = Value; }
    const TMLErrorEvent& OnError() const { return FOnError; }
    void SetOnError(TMLErrorEvent Value) { FOnError = std::move(Value); }
    const TElementCallbackEvent& OnElementCallback() const { return FOnElementCallback; }
    void SetOnElementCallback(TElementCallbackEvent Value) { FOnElementCallback = std::move(Value); }
    bool GenerateWarnings() const { return FGenerateWarnings; }
    void SetGenerateWarnings(bool Value);
    TMLSymbolManager* MLSymbolManager() const { return FMLSymbolManager; }
    void SetMLSymbolManager(TMLSymbolManager* Value);
    bool StructureOnly() const { return FStructureOnly; }
    // Also switches PreserveFormatting off.
    void SetStructureOnly(bool Value);

    // Adds Code to Errors and hands the message to the OnError receiver.
    void DoError(const QString& Msg, int Code, const IPtr<IDOMNode>& Node);
    virtual void DoError(const TMLErrorEvent& OnError, const QString& Msg, int Code, const IPtr<IDOMNode>& Node);
    // The parser's two callback operations.
    virtual void OnElement(TMLParser* Sender, const IPtr<IOTAMLMarkupPos>& MLElement, TTagType TagType, int OffsetStart,
                           int OffsetEnd, bool& StopParsing);
    void InvalidateElements();

    // The marker encoding of a node and its reverse (each change counts in
    // EncodeCount).
    void EncodeNode(const IPtr<IDOMNode>& Node);
    void DecodeNode(const IPtr<IDOMNode>& Node);
    // URL form encoding of a run of source text.
    static QString EncodeFormattingText(const QByteArray& S);
    // Whether a name is a server control: its prefix before ":" is a
    // registered tag prefix, or the whole name a user control.
    bool IsASPNETTypeTag(const QString& Name) const;

private:
    class Sink;
    friend class Sink;

    TParserContext build(const std::function<IPtr<IMLBufferProducer>()>& MakeProducer);
    void readData(const IPtr<IOTAEditReader>& Reader);
    void encodePlainText(const QString& Text);
    void addWhiteSpaceTag(const IPtr<IDOMNode>& Parent, const QString& Text, bool Encode);
    void addAttributes(const IPtr<IDOMNode>& Node, int OffsetStart, int OffsetEnd);
    // Name as the source writes it at byte S, where the two differ in case
    // only; otherwise Name.
    QString writtenName(const QString& Name, int S) const;
    // An attribute's value in UTF-8 between its quotes; a short ASCII value
    // met lately is the bytes made then, without a new copy.
    QByteArray valueBytes(const QString& Value, char Quote);
    void checkAttribute(const IPtr<IDOMNode>& Node, const IPtr<IDOMNode>& Attr, bool& ServerControl,
                        bool InsideServerControl, bool Duplicate, QStringList& ReportedDuplicates);
    // Whether Node or an ancestor below the root has a prefixed name; and
    // whether an ancestor has.
    bool prefixedFrom(const IPtr<IDOMNode>& Node);
    bool isASPChild(const IPtr<IDOMNode>& Node);
    IPtr<IDOMNode> findParentNode();
    // Whether the schema's Tag may hold an element called Name (through the
    // tags whose opening tag may be left out); each answer is kept for the
    // rest of the build.
    bool holdsChild(const IPtr<IOTAMLTag>& Tag, const QString& Name);
    void isMissingCloseTag(const IPtr<IOTAMLTag>& Tag, const IPtr<IDOMNode>& Node, const QString& Before);
    void checkNesting(const IPtr<IDOMNode>& Node, bool WithUnknown);
    void checkRunat(const IPtr<IDOMNode>& Node);
    void addElementMarkers(const IPtr<IDOMNode>& Node);
    void emptyHolder();
    void pendingWhiteSpace();
    void addPrefix(const QString& Prefix);
    IPtr<IOTAMLTag> schemaTag(const QString& Name) const;
    IPtr<IDOMNode> addMarker(const IPtr<IDOMNode>& Node, const QString& Name, const QString& Value);
    IPtr<IDOMNode> addMarker(const IPtr<IDOMNode>& Node, const QString& Name, const QByteArray& Value);
    // Notes a name of the designer's markers that the page itself writes.
    void notePageMarker(const QString& Name);
    // Marks the page when a server block sits inside a tag (while encoding).
    void noteServerBlockInTag(bool InTag, int Offset);

    void processCommentTag(const IPtr<IOTAMLMarkupPos>& E, int S, int End);
    void processAttribute(const IPtr<IOTAMLMarkupPos>& E, int S, int End);
    void processOpenTag(int S, int End);
    void processCloseTag(int S, int End);
    void processSingleLineTag(int S, int End);
    void processServerScriptTag(const IPtr<IOTAMLMarkupPos>& E, int S, int End);
    void processProcessingInstruction(const IPtr<IOTAMLMarkupPos>& E, int S, int End);
    void processText(const IPtr<IOTAMLMarkupPos>& E, int S, int End);
    void processDocTypeTag(int S, int End);
    void processDirectiveTag(int S, int End);
    void processAspComment(const IPtr<IOTAMLMarkupPos>& E, int S, int End);

    std::unique_ptr<TMLDOM> FDOM;
    // The whole source text (UTF-8) during a build of a stream or an editor.
    QByteArray FData;
    bool FHasData = false;
    IPtr<IDOMNode> FPrevNode;
    IPtr<IOTAMLTag> FPrevTag;
    IPtr<IOTAMLTag> FTag;
    QString FTagName;
    TTagType FTagType = ttOpen;
    IPtr<IDOMNode> FCurrentNode;
    std::unique_ptr<QStringList> FIDList;
    bool FGenerateWarnings = false;
    TMLErrorEvent FOnError;
    TMLSymbolManager* FMLSymbolManager = nullptr;
    IPtr<IDOMNode> FAttributeHolder;
    bool FPreserveFormatting = false;
    TElementCallbackEvent FOnElementCallback;
    TMLDOMEncoding FDOMEncoding = deDecode;
    int FEncodeCount = 0;
    bool FReparse = false;
    bool FStructureOnly = false;
    QStringList FTagPrefixes;
    QStringList FUserControls;
    int FErrors = 0;
    // The first name of the designer's markers the page itself writes
    // (while encoding).
    QString FPageMarker;
    // Where the first server block inside a tag starts, -1 without one.
    int FServerBlockInTagAt = -1;
    bool FDetectOrphanedCloseTags = false;
    bool FAutoNameSpaceDiscovery = false;
    IPtr<IOTAMLTag> FStartingTag;
    IPtr<IOTAMLElementCallback> FSink;
    struct PendingReport {
        QString Msg;
        int Code;
        IPtr<IDOMNode> Node;
    };
    bool FInParse = false;
    QList<PendingReport> FPending;
    // Where the proprietary attributes in the holder end in the source.
    QHash<IDOMNode*, int> FSourceEnds;
    QHash<IDOMNode*, bool> FPrefixed;
    // The attributes being handed from the holder to their element.
    TDOMNodeList FHandedOver;
    // The values valueBytes made lately, by a hash of their text.
    QList<QByteArray> FValueSlots;
    // holdsChild's answers in this build, by tag and name (each holding its
    // tag, so that no answer outlives the tag it is about).
    struct ChildAnswer {
        IPtr<IOTAMLTag> Tag;
        bool Holds = false;
    };
    QHash<std::pair<IOTAMLTag*, QString>, ChildAnswer> FChildAnswers;
};
